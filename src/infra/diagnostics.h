// Where the checks of a pattern (the document and its sections, the
// expressions, the writers' field definitions) report what they find.
//
// A sink stops at the first problem or collects them all:
//  - StopAtFirst (the export): the first report raises the failure, the same
//    exception with the same text as a check that raises by itself, so an
//    export ends at the first fault of its pattern;
//  - Collect (a check of a whole pattern): every problem is kept and the
//    check goes on with the next item, so one pass lists them all.
//
//   TDiagnostics all(TDiagnostics::TMode::Collect);
//   ReadDbfFieldDefs(fileOps, level, all);
//   for (const TProblem& p : all.Problems()) ...;
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "infra/errors.h"

namespace lgx {

// One problem: what it is in, where, and the text its failure carries.
struct TProblem {
    std::string Object;  // the pattern element, export object or expression
    std::string Field;   // the field or attribute; empty when none
    int Line = 0;        // 1-based position in the object's text; 0 when it has none
    int Column = 0;
    std::string Message;
};

class TDiagnostics {
public:
    enum class TMode { StopAtFirst, Collect };

    explicit TDiagnostics(TMode mode = TMode::StopAtFirst) : mode_(mode) {}
    TDiagnostics(const TDiagnostics&) = delete;
    TDiagnostics& operator=(const TDiagnostics&) = delete;

    TMode Mode() const { return mode_; }
    bool Collecting() const { return mode_ == TMode::Collect; }

    // Reports a problem found by a check. StopAtFirst raises it as
    // E(problem.Message); Collect keeps it and returns.
    template <class E = ELgxError>
    void Report(TProblem problem) {
        if (!Collecting()) throw E(problem.Message);
        problems_.push_back(std::move(problem));
    }
    // The same for a failure caught in a handler: StopAtFirst rethrows it
    // unchanged (its class and text); Collect keeps the problem and returns.
    // Call only inside a catch block.
    void ReportCaught(TProblem problem) {
        if (!Collecting()) throw;
        problems_.push_back(std::move(problem));
    }

    const std::vector<TProblem>& Problems() const { return problems_; }
    bool HasProblems() const { return !problems_.empty(); }

private:
    TMode mode_;
    std::vector<TProblem> problems_;
};

}  // namespace lgx
