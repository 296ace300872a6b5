// Compiles a program text of the script dialect into a Program. Names resolve
// against the symbol table at compile time, so an unknown identifier or a wrong
// argument count is a compile error with its position.
#pragma once

#include <string>

#include "pattern/expr/program.h"

namespace lgx::expr {

// Deepest nesting of expressions and statements a program may have.
inline constexpr int kMaxNesting = 200;

// Throws ScriptError (compile-time) on the first error.
Program Compile(std::string text, const SymbolTable& symbols);

}  // namespace lgx::expr
