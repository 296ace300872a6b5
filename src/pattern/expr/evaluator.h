// Runs a compiled Program. The scratch registers keep their strings between
// runs, so evaluating the same program again allocates only when a text grows
// beyond what it held before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pattern/expr/program.h"

namespace lgx::expr {

// Loop iterations and statements one run may execute before it is stopped as
// a program that does not end.
inline constexpr uint64_t kDefaultStepLimit = 10'000'000;
// A text a run computes or reads costs one more step for every so many bytes:
// a loop that copies long texts (a variable grown on each pass and read back)
// does work in proportion to their length, not to its statements.
inline constexpr size_t kTextBytesPerStep = 4 * 1024;

class Evaluator {
public:
    explicit Evaluator(ScriptHost& host) : host_(host) {}

    void SetStepLimit(uint64_t limit) { stepLimit_ = limit; }

    // Runs the program. Errors of the interpreter come as ScriptError with the
    // offset of the failing node; exceptions of the host pass through unchanged.
    void Run(const Program& p);

    // Evaluates one expression node into out (used by Run; public for tests).
    void Eval(int32_t idx, Value& out);

private:
    enum class Flow { Normal, Break, Continue, Exit };

    Flow Exec(int32_t idx);
    Flow ExecCase(const Node& n);
    // Evaluates the condition node into c and takes it as a Boolean; a value
    // that is not one fails at the condition's offset.
    bool Condition(int32_t idx, Value& c);
    void Step(const Node& n, uint64_t cost = 1);
    // Charges a text value by its length (kTextBytesPerStep).
    void ChargeText(const Value& v, const Node& n) {
        if (v.isText() && v.text().size() >= kTextBytesPerStep) Step(n, v.text().size() / kTextBytesPerStep);
    }

    ScriptHost& host_;
    const Program* p_ = nullptr;
    std::vector<Value> regs_;
    uint64_t steps_ = 0;
    uint64_t stepLimit_ = kDefaultStepLimit;
};

}  // namespace lgx::expr
