// Compiles a program text of the script dialect into a Program. Names resolve
// against the symbol table at compile time, so an unknown identifier or a wrong
// argument count is a compile error with its position.
#pragma once

#include <optional>
#include <string>

#include "infra/diagnostics.h"
#include "pattern/expr/program.h"
#include "pattern/expr/script_error.h"

namespace lgx::expr {

// Deepest nesting of expressions and statements a program may have.
inline constexpr int kMaxNesting = 200;

// Throws ScriptError (compile-time) on the first error.
Program Compile(std::string text, const SymbolTable& symbols);

// Reports every compile error to diag, with its line and column in text.
// StopAtFirst raises the first as ScriptError (as Compile above). Collect
// goes on after a statement that fails, from the ';' or the 'end' that ends
// it, so one pass finds the errors of every statement; a malformed token
// ends the pass. None when an error was reported.
std::optional<Program> Compile(std::string text, const SymbolTable& symbols, TDiagnostics& diag);

// The problem a compile error of text is: its message at its line and column.
TProblem ProblemOf(const std::string& text, const ScriptError& e);

}  // namespace lgx::expr
