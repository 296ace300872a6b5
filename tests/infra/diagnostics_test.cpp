// The diagnostics sink's data problems: a collecting sink counts the records
// of each kind and keeps the first three; one that stops raises the first.
#include <gtest/gtest.h>

#include "infra/diagnostics.h"

namespace lgx {
namespace {

TRecordSample Doc(int n) { return {"ДокНом " + std::to_string(n), std::to_string(n * 100), ""}; }

TEST(DiagnosticsRecords, CollectingSinkCountsEachKindWithItsFirstThreeRecords) {
    TDiagnostics all(TDiagnostics::TMode::Collect);
    for (int n = 1; n <= 5; ++n) all.ReportRecord({"Приход (OBJID 0)", "SUM", 0, 0, "не помещается"}, Doc(n));
    // The same kind from another object's record counts with it; another field is another kind.
    all.ReportRecord({"Возврат (OBJID 1)", "SUM", 0, 0, "не помещается"}, Doc(6));
    all.ReportRecord({"Возврат (OBJID 1)", "NAME", 0, 0, "не помещается"}, Doc(7));
    ASSERT_EQ(all.Problems().size(), 2u);
    const TProblem& sum = all.Problems()[0];
    EXPECT_EQ(sum.Object, "Приход (OBJID 0)");
    EXPECT_EQ(sum.Records, 6);
    ASSERT_EQ(sum.Samples.size(), TDiagnostics::kMaxSamples);
    EXPECT_EQ(sum.Samples[2].Record, "ДокНом 3");
    EXPECT_EQ(sum.Samples[2].Value, "300");
    EXPECT_EQ(all.Problems()[1].Field, "NAME");
    EXPECT_EQ(all.Problems()[1].Records, 1);
}

// An expression that does not compile fails every record: the pattern's
// problem names it once, the records do not count again; a problem found
// twice (one text in two places) is kept once.
TEST(DiagnosticsRecords, PatternProblemIsNotCountedAgainPerRecord) {
    TDiagnostics all(TDiagnostics::TMode::Collect);
    all.Report({"Приход (OBJID 0)", "Документы", 1, 7, "Неизвестный идентификатор"});
    all.Report({"Возврат (OBJID 1)", "Документы", 1, 7, "Неизвестный идентификатор"});
    all.ReportRecord({"Приход (OBJID 0)", "Документы", 0, 0, "Неизвестный идентификатор"}, Doc(1));
    ASSERT_EQ(all.Problems().size(), 1u);
    EXPECT_EQ(all.Problems()[0].Records, 0);
    EXPECT_TRUE(all.Holds("Неизвестный идентификатор"));
    EXPECT_FALSE(all.Holds("другое"));
}

TEST(DiagnosticsRecords, StopAtFirstRaisesTheRecordsProblem) {
    TDiagnostics first;
    try {
        first.ReportRecord({"Приход (OBJID 0)", "SUM", 0, 0, "не помещается"}, Doc(1));
        FAIL() << "no error";
    } catch (const ELgxError& e) {
        EXPECT_STREQ(e.what(), "не помещается");
    }
    EXPECT_FALSE(first.HasProblems());
}

}  // namespace
}  // namespace lgx
