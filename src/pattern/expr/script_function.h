// A function a script may call: a native implementation with its argument count
// and the texts under which it is registered (signature, category, description).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "infra/value.h"

namespace lgx::expr {

class ScriptHost;

// Arguments arrive converted to nothing: every function converts what it needs.
// The result is written into out, whose previous content may be reused.
using NativeFunction = void (*)(ScriptHost& host, std::span<Value> args, Value& out);

struct ScriptFunction {
    std::string_view name;         // as written; looked up without regard to case
    int minArgs = 0;
    int maxArgs = 0;
    NativeFunction fn = nullptr;
    std::string_view signature;    // Pascal declaration, for display
    std::string_view category;
    std::string_view description;
};

// What the interpreter needs from its owner while a program runs.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    // Value of a registered variable (the variable callback).
    virtual void ReadVariable(int slot, Value& out) = 0;
    // Assignment to a registered variable, converted to its declared type.
    virtual void WriteVariable(int slot, const Value& v) = 0;
    // Now as a local date and time.
    virtual DateTime CurrentDateTime() = 0;
    // Goods property from the host database (GetPropVal).
    virtual std::string GetPropVal(int64_t medId, int64_t propId) = 0;
};

// Compile-time lookup of names; keys are upper-cased with UpperText.
class SymbolTable {
public:
    virtual ~SymbolTable() = default;
    // Slot of a registered variable, or -1.
    virtual int FindVariable(std::string_view upperName) const = 0;
    virtual const ScriptFunction* FindFunction(std::string_view upperName) const = 0;
};

}  // namespace lgx::expr
