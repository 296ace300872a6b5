/*
 * Walks the node tree of a compiled program and carries it out directly. Run prepares the
 * registers and the step count and hands the root to Exec, which performs statements and calls
 * Eval for the values they need. Eval recurses through operands and writes its answer into a Value
 * supplied by the caller. Variables are reached through the host by slot number, while
 * intermediate values live in registers whose numbers the nodes carry. Break, Continue and Exit
 * travel upwards as Flow results, not as exceptions.
 */
#include "pattern/expr/evaluator.h"

#include <span>
#include <string>

#include "infra/format.h"
#include "pattern/expr/script_error.h"
#include "pattern/expr/variant_ops.h"

namespace lgx::expr {

void Evaluator::Run(const Program& p) {
    // The registers grow only here, before execution starts, so the references into regs_ held by
    // Eval and Exec stay valid during the run.
    if (regs_.size() < static_cast<size_t>(p.registers)) regs_.resize(p.registers);
    p_ = &p;
    steps_ = 0;
    Exec(p.root);
}

void Evaluator::Step(const Node& n, uint64_t cost) {
    steps_ += cost;
    // The test follows the addition, so a run may use exactly stepLimit_ steps and fails on the
    // next one.
    if (steps_ > stepLimit_)
        throw ScriptError("Превышен предел в " + std::to_string(stepLimit_) +
                              " шагов выполнения: программа, возможно, не завершается",
                          n.offset, false);
}

void Evaluator::Eval(int32_t idx, Value& out) {
    const Program& p = *p_;
    const Node& n = p.nodes[idx];
    try {
        switch (n.kind) {
            case NodeKind::Const:
                out = p.constants[n.a];
                return;
            case NodeKind::Var:
                host_.ReadVariable(n.a, out);
                ChargeText(out, n);
                return;
            case NodeKind::Call: {
                // Arguments lie in consecutive registers so that the function can take them as one
                // span. Calls nested in an argument need registers of their own, or a later
                // argument would overwrite an earlier one.
                Value* args = regs_.data() + n.reg;
                for (uint32_t i = 0; i < n.count; ++i) Eval(p.list[n.first + i], args[i]);
                try {
                    n.fn->fn(host_, std::span<Value>(args, n.count), out);
                } catch (const EConvertError& e) {
                    // Conversion and overflow errors from a function know no position, so they get
                    // that of the call.
                    throw ScriptError(e.what(), n.offset, false);
                } catch (const EOverflowError& e) {
                    throw ScriptError(e.what(), n.offset, false);
                }
                ChargeText(out, n);
                return;
            }
            case NodeKind::Neg:
                Eval(n.a, out);
                Negate(out);
                return;
            case NodeKind::Not:
                Eval(n.a, out);
                LogicalNot(out);
                return;
            // Folds the operands from left to right into out with a single scratch register: 10 -
            // 3 - 2 gives 7, then 5. ops is indexed like list, and each operand after the first
            // finds the operator before it at its own index.
            case NodeKind::Chain: {
                Eval(p.list[n.first], out);
                Value& tmp = regs_[n.reg];
                for (uint32_t i = 1; i < n.count; ++i) {
                    Eval(p.list[n.first + i], tmp);
                    ApplyBinary(p.ops[n.first + i], out, tmp);
                }
                // Charged once for the finished text: 10000 bytes cost two steps.
                ChargeText(out, n);
                return;
            }
            // A set is a 64-bit mask, so [1, 3] gives 2 + 8 = 10. Repeated elements change
            // nothing, and element 63 makes the resulting integer negative.
            case NodeKind::SetCtor: {
                uint64_t mask = 0;
                Value& tmp = regs_[n.reg];
                for (uint32_t i = 0; i < n.count; ++i) {
                    Eval(p.list[n.first + i], tmp);
                    int64_t e = ToInt64(tmp);
                    // Must precede the shift, which is undefined for a negative count or one above
                    // 63.
                    if (e < 0 || e > 63) throw ScriptRuntimeError("Элемент множества вне диапазона 0..63");
                    mask |= uint64_t{1} << e;
                }
                out = Value(static_cast<int64_t>(mask));
                return;
            }
            default:
                throw ScriptRuntimeError("Ожидается выражение");
        }
    } catch (const ScriptRuntimeError& e) {
        // Each level of the recursion has this handler, so the error takes the offset of the
        // innermost node whose operation failed.
        throw ScriptError(e.what(), n.offset, false);
    }
}

bool Evaluator::Condition(int32_t idx, Value& c) {
    Eval(idx, c);
    try {
        return ToBoolean(c);
    } catch (const ScriptRuntimeError& e) {
        throw ScriptError(e.what(), p_->nodes[idx].offset, false);
    }
}

Evaluator::Flow Evaluator::Exec(int32_t idx) {
    // A negative index is an absent statement, such as an If without an else branch, and costs no
    // step.
    if (idx < 0) return Flow::Normal;
    const Program& p = *p_;
    const Node& n = p.nodes[idx];
    Step(n);
    switch (n.kind) {
        case NodeKind::Assign: {
            Value& v = regs_[n.reg];
            // The value is complete in the register before the write, so an assignment that uses
            // its own variable reads the old value.
            Eval(n.b, v);
            try {
                host_.WriteVariable(n.a, v);
            } catch (const ScriptRuntimeError& e) {
                throw ScriptError(e.what(), n.offset, false);
            }
            return Flow::Normal;
        }
        case NodeKind::CallStmt:
            Eval(n.a, regs_[n.reg]);
            return Flow::Normal;
        case NodeKind::If: {
            Value& c = regs_[n.reg];
            const bool cond = Condition(n.a, c);
            return Exec(cond ? n.b : n.c);
        }
        case NodeKind::Block:
            for (uint32_t i = 0; i < n.count; ++i) {
                Flow f = Exec(p.list[n.first + i]);
                // The rest of the block is skipped, and the enclosing loop decides: it consumes
                // Break and Continue and passes Exit on.
                if (f != Flow::Normal) return f;
            }
            return Flow::Normal;
        case NodeKind::While:
        case NodeKind::Repeat: {
            bool isWhile = n.kind == NodeKind::While;
            Value& c = regs_[n.reg];
            for (;;) {
                if (isWhile) {
                    const bool cond = Condition(n.a, c);
                    if (!cond) break;
                    Flow f = Exec(n.b);
                    if (f == Flow::Break) break;
                    if (f == Flow::Exit) return f;
                } else {
                    Flow f = Flow::Normal;
                    // Continue ends the statement list too, but then reaches the condition below,
                    // as a normal pass does.
                    for (uint32_t i = 0; i < n.count && f == Flow::Normal; ++i) f = Exec(p.list[n.first + i]);
                    if (f == Flow::Break) break;
                    if (f == Flow::Exit) return f;
                    const bool cond = Condition(n.a, c);
                    if (cond) break;
                }
                // Charges the pass itself; an absent body costs nothing, so an endless empty loop
                // would otherwise not reach the limit.
                Step(n);
            }
            return Flow::Normal;
        }
        case NodeKind::For: {
            Value& from = regs_[n.reg];
            Value& to = regs_[n.reg + 1];
            // Both bounds are evaluated once, before the first pass, so changes made by the body
            // do not move them.
            Eval(n.b, from);
            Eval(n.c, to);
            int64_t i, last;
            try {
                i = ToInt64(from);
                last = ToInt64(to);
            } catch (const ScriptRuntimeError& e) {
                throw ScriptError(e.what(), n.offset, false);
            }
            int64_t dir = n.flag ? -1 : 1;
            // A range that is empty in its direction, such as 3 up to 1, runs no pass and leaves
            // the variable unwritten.
            if (n.flag ? i < last : i > last) return Flow::Normal;
            for (;;) {
                // The count is kept in i and written out on each pass, so a body that assigns the
                // variable does not alter the number of passes.
                host_.WriteVariable(n.a, Value(i));
                Flow f = Exec(n.d);
                if (f == Flow::Break) break;
                if (f == Flow::Exit) return f;
                // Tested before stepping, so a loop that ends at the largest or smallest 64-bit
                // value does not overflow i.
                if (i == last) break;
                i += dir;
                Step(n);
            }
            return Flow::Normal;
        }
        case NodeKind::Case:
            return ExecCase(n);
        case NodeKind::Break: return Flow::Break;
        case NodeKind::Continue: return Flow::Continue;
        case NodeKind::Exit: return Flow::Exit;
        default:
            throw ScriptError("Ожидается оператор", n.offset, false);
    }
}

// The selector is evaluated once. Labels are evaluated only as they are reached, and the first
// match runs its branch and ends the search.
Evaluator::Flow Evaluator::ExecCase(const Node& n) {
    const Program& p = *p_;
    Value& sel = regs_[n.reg];
    Eval(n.a, sel);
    for (uint32_t b = 0; b < n.count; ++b) {
        const Node& br = p.nodes[p.list[n.first + b]];
        for (uint32_t l = 0; l < br.count; ++l) {
            const Node& label = p.nodes[p.list[br.first + l]];
            bool match;
            try {
                if (label.kind == NodeKind::Range) {
                    // ApplyBinary overwrites its left operand, so the bounds stand on the left and
                    // the selector survives for later labels. With selector 5 and range 3..7 the
                    // tests are 3 <= 5 and 7 >= 5.
                    Value& lo = regs_[label.reg];
                    Value& hi = regs_[label.reg + 1];
                    Eval(label.a, lo);
                    Eval(label.b, hi);
                    ApplyBinary(BinOp::Le, lo, sel);
                    ApplyBinary(BinOp::Ge, hi, sel);
                    match = lo.boolean() && hi.boolean();
                } else {
                    Value& v = regs_[br.reg];
                    Eval(p.list[br.first + l], v);
                    match = VariantEquals(sel, v);
                }
            } catch (const ScriptRuntimeError& e) {
                throw ScriptError(e.what(), label.offset, false);
            }
            if (match) return Exec(br.a);
        }
    }
    // The else part, which may be absent.
    return Exec(n.b);
}

}  // namespace lgx::expr
