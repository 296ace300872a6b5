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
//
// A problem of the data (a value that does not fit its field) is reported per
// record with ReportRecord: a collecting sink counts the records of each kind
// of problem (field and message) and keeps the first three of them; the kind
// names the object of its first record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "infra/errors.h"

namespace lgx {

// One record that shows a problem of the data.
struct TRecordSample {
    std::string Record;  // which record: document number and date
    std::string Value;   // the value the record gave; empty when none
    std::string Detail;  // the reason for this record when it says more than the message
};

// One problem: what it is in, where, and the text its failure carries.
struct TProblem {
    std::string Object;  // the pattern element, export object or expression
    std::string Field;   // the field or attribute; empty when none
    int Line = 0;        // 1-based position in the object's text; 0 when it has none
    int Column = 0;
    std::string Message;
    // A problem of the data: the records that show it (0: a problem of the
    // pattern itself) and the first kMaxSamples of them.
    int64_t Records = 0;
    std::vector<TRecordSample> Samples = {};
};

class TDiagnostics {
public:
    enum class TMode { StopAtFirst, Collect };

    // The records a collecting sink keeps of each kind of data problem.
    static constexpr size_t kMaxSamples = 3;

    explicit TDiagnostics(TMode mode = TMode::StopAtFirst) : mode_(mode) {}
    TDiagnostics(const TDiagnostics&) = delete;
    TDiagnostics& operator=(const TDiagnostics&) = delete;

    TMode Mode() const { return mode_; }
    bool Collecting() const { return mode_ == TMode::Collect; }

    // Reports a problem found by a check. StopAtFirst raises it as
    // E(problem.Message); Collect keeps it and returns.
    // A problem found again (the same message: one text in two places) is
    // kept once.
    template <class E = ELgxError>
    void Report(TProblem problem) {
        if (!Collecting()) throw E(problem.Message);
        Keep(std::move(problem));
    }
    // The same for a failure caught in a handler: StopAtFirst rethrows it
    // unchanged (its class and text); Collect keeps the problem and returns.
    // Call only inside a catch block.
    void ReportCaught(TProblem problem) {
        if (!Collecting()) throw;
        Keep(std::move(problem));
    }

    // A problem of one record (kind: field and message, and the record's
    // object; sample: the record). StopAtFirst raises E(kind.Message); Collect counts the record
    // under its kind. A record whose message is already a problem of the
    // pattern (an expression that does not compile fails every record) is not
    // counted again.
    template <class E = ELgxError>
    void ReportRecord(TProblem kind, TRecordSample sample) {
        if (!Collecting()) throw E(kind.Message);
        Count(std::move(kind), std::move(sample));
    }
    // The same inside a catch block: StopAtFirst rethrows the failure unchanged.
    void ReportRecordCaught(TProblem kind, TRecordSample sample) {
        if (!Collecting()) throw;
        Count(std::move(kind), std::move(sample));
    }

    const std::vector<TProblem>& Problems() const { return problems_; }
    bool HasProblems() const { return !problems_.empty(); }
    // Whether a problem with this message has been collected.
    bool Holds(std::string_view message) const {
        for (const TProblem& p : problems_)
            if (p.Message == message) return true;
        return false;
    }

private:
    void Keep(TProblem problem) {
        if (!Holds(problem.Message)) problems_.push_back(std::move(problem));
    }
    void Count(TProblem kind, TRecordSample sample) {
        for (TProblem& p : problems_) {
            if (p.Message != kind.Message) continue;
            if (p.Records == 0) return;  // the pattern's problem names it
            if (p.Field != kind.Field) continue;
            ++p.Records;
            if (p.Samples.size() < kMaxSamples) p.Samples.push_back(std::move(sample));
            return;
        }
        kind.Records = 1;
        kind.Samples.push_back(std::move(sample));
        problems_.push_back(std::move(kind));
    }

    TMode mode_;
    std::vector<TProblem> problems_;
};

}  // namespace lgx
