// TdmBuhQuoral (code 16): one record per goods line, only non-null values.
#include <gtest/gtest.h>

#include "customers/customer_run.h"
#include "infra/clock.h"
#include "infra/format.h"

namespace lgx::test {
namespace {

// Exports department 900 for the same ten days twice, once without settings and once with a
// register excluded, and reads each dbf back as cp866. The first run fixes the full list of lines
// and tells blank values from zeros; the second shows which of those lines the exclusion takes
// away. Both find the output by a file name made from the current date.
class BuhQuoralTest : public CustomerRunTest {};

TEST_F(BuhQuoralTest, WritesLinesAndLeavesNullValuesBlank) {
    // The export names its file after the current day, so the name is taken on both sides of the
    // run; if midnight passes in between, the file may carry either date.
    const std::string before = FormatDateTime("yyyymmdd", Today()) + ".dbf";
    const std::string status = Export(16, "900", "", "01.03.2024", "10.03.2024");
    const std::string after = FormatDateTime("yyyymmdd", Today()) + ".dbf";
    const std::string file = out() + (fs::exists(out() + before) ? before : after);
    ASSERT_EQ(status, "Выполнено (" + file + ")") << LogText();
    const DbfRead t = ReadDbf(file, "cp866");
    ASSERT_TRUE(t.error.empty()) << t.error;
    std::vector<std::string> types;
    for (const auto& r : t.rows) types.push_back(r.at("DOCID") + ":" + r.at("DOCTYPE"));
    // Later checks index into this list: row 5 is the second line of 900004 and row 9 is the
    // transfer 900011.
    EXPECT_EQ(types, (std::vector<std::string>{"900001:1", "900001:1", "900002:40", "900003:40", "900004:40",
                                               "900004:40", "900007:42", "900008:20", "900010:40", "900011:13",
                                               "900013:95", "900014:40", "900014:40"}));
    // A receipt line has no payment and no register: the fields stay blank, numbers too.
    ExpectFields(t.rows[0],
                 {{"DOCNUM", "П-1"}, {"INVNUM", "СФ-101"}, {"CNTRINN", "7701000001"}, {"CNTRKPP", "770101001"},
                  {"DOGNUM", "ДП-17/2023"}, {"DOGDATE", "2023-01-10"}, {"SKLAD", "Аптека Эталон"}, {"NDS", "10"},
                  {"PRODID", "90001"}, {"SNUM", "S-0101"}, {"SXP", "2026-12-31"}, {"COUNT", "10"}, {"SSUM", "400"},
                  {"SNDS", "40"}, {"RSUM", "600"}, {"SNDSR", "54.55"}, {"IID", "990001"}, {"NALSUM", "None"},
                  {"BNALSUM", "None"}, {"AVNSSUM", "None"}, {"ZKKM", ""}, {"CONTRNUM", ""}},
                 "receipt line");
    // The advance here is a written 0, while the receipt line above has None: a zero value and a
    // null one must stay distinguishable.
    ExpectFields(t.rows[5], {{"NALSUM", "100"}, {"BNALSUM", "50"}, {"AVNSSUM", "0"}, {"ZKKM", "00109000900"}},
                 "mixed payment line");
    ExpectFields(t.rows[9], {{"SKLAD2", "Склад Эталон"}, {"COUNT", "1"}}, "transfer");
}

TEST_F(BuhQuoralTest, ExcludedRegistersDropOnlyTheirReceipts) {
    const std::string before = FormatDateTime("yyyymmdd", Today()) + ".dbf";
    Export(16, "900", "<ИсключитьККМ>900</ИсключитьККМ>", "01.03.2024", "10.03.2024");
    const std::string after = FormatDateTime("yyyymmdd", Today()) + ".dbf";
    const DbfRead t = ReadDbf(out() + (fs::exists(out() + before) ? before : after), "cp866");
    // The status is not compared in this test, so a failed export shows up here as a read error,
    // with the log beside it.
    ASSERT_TRUE(t.error.empty()) << t.error << LogText();
    std::vector<std::string> docs;
    for (const auto& r : t.rows) docs.push_back(r.at("DOCID"));
    // Of the 13 lines in the test above, the nine of types 40, 42 and 95 are gone; the receipt,
    // 900008 and the transfer stay.
    EXPECT_EQ(docs, (std::vector<std::string>{"900001", "900001", "900008", "900011"}));
}

}  // namespace
}  // namespace lgx::test
