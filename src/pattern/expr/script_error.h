// Errors of the script interpreter. A compile error and an error the running
// program raises both carry the byte offset in the program text where they
// happened; the caller turns it into line:column. Both are ELgxError, as every
// exception of the program, so a handler of ELgxError catches them too.
#pragma once

#include <cstddef>
#include <string>

#include "infra/errors.h"

namespace lgx::expr {

class ScriptError : public ELgxError {
public:
    ScriptError(std::string message, size_t offset, bool compileTime)
        : ELgxError(message), message_(std::move(message)), offset_(offset), compile_(compileTime) {}

    const std::string& Message() const { return message_; }
    size_t Offset() const { return offset_; }
    bool IsCompileError() const { return compile_; }

private:
    std::string message_;
    size_t offset_;
    bool compile_;
};

// An error raised inside a script function or operator, before its position is
// known; the evaluator adds the position of the call.
class ScriptRuntimeError : public ELgxError {
public:
    using ELgxError::ELgxError;
};

// Line and column (both from 1, columns in characters) of a byte offset.
struct TextPosition {
    int line = 1;
    int column = 1;
};
TextPosition PositionOf(const std::string& text, size_t offset);

// The character at a 1-based line and column of text; empty beyond the line.
std::string CharAt(const std::string& text, TextPosition pos);

}  // namespace lgx::expr
