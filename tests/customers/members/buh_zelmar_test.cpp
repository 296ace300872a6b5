// TdmBuhZelmar (code 18) exported by the program from the generated host
// database (department 906 of hostdb/fixture_doc_sums_b.sql) and read back
// by dbfread and dbf.
#include <gtest/gtest.h>

#include "customers/customer_run.h"
#include "customers/doc_sums_expect.h"

namespace lgx::test {
namespace {

class BuhZelmarTest : public CustomerRunTest {};

// Values are compared as the text the reader returns, so an empty number is expected as "None",
// which is distinct from "0". Cash, card and advance come last, in that order.
FieldValues Rec(const std::string& type, const std::string& num, const std::string& prod, const std::string& count,
                const std::string& ssum, const std::string& rsum, const std::string& sndsr, const std::string& cash,
                const std::string& card, const std::string& advance) {
    return {{"DOCTYPE", type}, {"DOCNUM", num},   {"PRODID", prod},  {"COUNT", count},    {"SSUM", ssum},
            {"RSUM", rsum},    {"SNDSR", sndsr},  {"NALSUM", cash},  {"BNALSUM", card},   {"AVNSSUM", advance}};
}

TEST_F(BuhZelmarTest, ReceiptRowsCarryTheirPaymentTotals) {
    // The clock is read on both sides of the export because the file is named by the day, and a
    // run across midnight may carry either date.
    const DateTime before = Now();
    const std::string status = Export(18, "906");
    const std::string file = TodaysFile(out(), "yyyyddmm", before, Now());
    ASSERT_EQ(status, "Выполнено (" + file + ")") << LogText();
    const DbfRead t = ReadDbf(file, "cp866");
    ASSERT_TRUE(t.error.empty()) << t.error;
    EXPECT_EQ(t.version, 0x03);
    ASSERT_EQ(t.fields.size(), 25u);
    EXPECT_EQ(t.fields[0], "DOCTYPE:N:2:0");

    // Payment sums belong to the receipt and repeat on each of its rows: receipt 1 of type 97
    // shows 100 and 100 twice, so adding up the column would count them double. SNDSR follows the
    // sum paid, not RSUM: 7.73 is 10/110 of the 85 in cash, where RSUM is 90.
    ExpectRecords(t, {
        Rec("1", "П-906", "90030", "10", "500", "800", "72.73", "None", "None", "None"),
        Rec("1", "П-906", "90031", "10", "200", "300", "50", "None", "None", "None"),
        Rec("1", "П-906", "90033", "5", "150", "225", "20.45", "None", "None", "None"),
        Rec("97", "1", "90030", "2", "100", "180", "15.45", "100", "100", "0"),
        Rec("97", "1", "90031", "1", "20", "30", "5", "100", "100", "0"),
        Rec("97", "2", "90031", "1", "20", "30", "5", "None", "None", "None"),  // no payment record
        Rec("98", "1", "90030", "1", "50", "90", "7.73", "85", "0", "0"),
        Rec("95", "2", "90032", "1", "0", "1000", "0", "0", "1000", "0"),
        Rec("96", "1", "90032", "1", "0", "1000", "0", "1000", "0", "0"),
        Rec("99", "К-906", "90031", "1", "20", "30", "5", "None", "None", "None"),
        Rec("11", "В-906", "90031", "1", "20", "30", "5", "None", "None", "None"),
        Rec("16", "ОП-906", "90031", "2", "40", "60", "10", "None", "None", "None"),
        Rec("20", "С-906", "90031", "1", "20", "30", "5", "None", "None", "None"),
    });
    // A fatal assertion inside a helper ends only the helper, so a wrong row count must stop the
    // test here before row 11 is indexed.
    if (t.rows.size() != 13) return;
    // Row 11 is the type 16 line. Its SNDS of 8 is 20% on top of SSUM 40, while SNDSR 10 is the
    // 20/120 contained in RSUM 60.
    ExpectRecord(t.rows[11], {{"DOGNUM", "Д-920"}, {"DOGDATE", "2024-01-15"}, {"DOCENUM", "СФО-906"},
                              {"CNTRNAME", "ООО \"Клиника Здоровье\""}, {"CNTRKPP", "540201001"},
                              {"MANUFACT", "АО \"Эталонфарм\""}, {"NDS", "20"}, {"SNDS", "8"}},
                 "wholesale line");
}

}  // namespace
}  // namespace lgx::test
