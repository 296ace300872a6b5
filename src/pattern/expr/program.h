// The compiled form of a script: a compact tree kept in one array. Nodes refer to
// their children by index; operand lists live in a shared index array. Every
// node knows the first scratch register its evaluation may use, so running a
// program needs no allocation beyond the strings the values themselves hold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "infra/value.h"
#include "pattern/expr/script_function.h"

namespace lgx::expr {

enum class NodeKind : uint8_t {
    // expressions
    Const,     // a = constant index
    Var,       // a = variable slot
    Call,      // fn; list = arguments
    Neg,       // a = operand
    Not,       // a = operand
    Chain,     // list = operands, ops = operators between them (left to right)
    SetCtor,   // list = elements; value is a bit mask
    Range,     // a..b inside a case label
    // statements
    Assign,    // a = slot, b = expression
    CallStmt,  // a = call expression
    If,        // a = condition, b = then, c = else (-1)
    Block,     // list = statements
    While,     // a = condition, b = body
    Repeat,    // list = body, a = condition
    For,       // a = slot, b = from, c = to, d = body, flag = downto
    Case,      // a = selector, list = branches, b = else block (-1)
    CaseBranch,  // list = labels, a = statement
    Break,
    Continue,
    Exit,
};

enum class BinOp : uint8_t {
    Add, Sub, Or, Xor,
    Mul, Div, IntDiv, Mod, And, Shl, Shr,
    Eq, Ne, Lt, Gt, Le, Ge, In,
};

struct Node {
    NodeKind kind{};
    bool flag = false;
    uint16_t reg = 0;        // first scratch register
    uint32_t offset = 0;     // byte offset in the program text, for error positions
    int32_t a = -1, b = -1, c = -1, d = -1;
    uint32_t first = 0, count = 0;   // range in Program::list (and Program::ops for Chain)
    const ScriptFunction* fn = nullptr;
};

struct Program {
    std::string text;              // the program text, for error positions
    std::vector<Node> nodes;
    std::vector<int32_t> list;
    std::vector<BinOp> ops;        // parallel to list; used by Chain nodes
    std::vector<Value> constants;
    int32_t root = -1;             // the main block
    int registers = 0;             // scratch registers the evaluation needs
};

}  // namespace lgx::expr
