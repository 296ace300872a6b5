// TdmBuhHembra (code 17) exported by the program from the generated host
// database (department 906 of hostdb/fixture_doc_sums_b.sql) and read back
// by dbfread and dbf.
#include <gtest/gtest.h>

#include "customers/customer_run.h"
#include "customers/doc_sums_expect.h"

namespace lgx::test {
namespace {

class BuhHembraTest : public CustomerRunTest {};

FieldValues Rec(const std::string& type, const std::string& num, const std::string& code, const std::string& qtty,
                const std::string& sum, const std::string& nds, const std::string& rate, const std::string& cash,
                const std::string& card, const std::string& advance) {
    return {{"DOCTYPE", type}, {"DOCNUM", num}, {"CODE", code},       {"QTTY", qtty},       {"SUM", sum},
            {"NDSSUM", nds},   {"NDS", rate},   {"NALSUM", cash},     {"BNALSUM", card},    {"AVNSSUM", advance}};
}

TEST_F(BuhHembraTest, EveryLineOfAReceiptCarriesItsPaymentTotals) {
    const DateTime before = Now();
    const std::string status = Export(17, "906");
    const std::string file = TodaysFile(out(), "ddmmyyyy", before, Now());
    ASSERT_EQ(status, "Выполнено (" + file + ")") << LogText();
    const DbfRead t = ReadDbf(file, "cp866");
    ASSERT_TRUE(t.error.empty()) << t.error;
    EXPECT_EQ(t.version, 0x03);
    ASSERT_EQ(t.fields.size(), 24u);
    EXPECT_EQ(t.fields[17], "SUM:N:15:2");

    ExpectRecords(t, {
        // Supplier receipt: purchase sums with VAT, no payments.
        Rec("1", "П-906", "90030", "10", "550", "50", "10", "None", "None", "None"),
        Rec("1", "П-906", "90031", "10", "240", "40", "20", "None", "None", "None"),
        Rec("1", "П-906", "90033", "5", "165", "15", "10", "None", "None", "None"),
        // A receipt of two lines: the same three totals on both.
        Rec("3", "1", "90030", "2", "170", "15.45", "10", "100", "100", "0"),
        Rec("3", "1", "90031", "1", "30", "5", "20", "100", "100", "0"),
        // No payment record: blank totals.
        Rec("3", "2", "90031", "1", "30", "5", "20", "None", "None", "None"),
        Rec("4", "1", "90030", "1", "85", "7.73", "10", "85", "0", "0"),
        // Every return receipt, a refund to the card too.
        Rec("4", "3", "90031", "1", "30", "5", "20", "0", "30", "0"),
        Rec("2", "В-906", "90031", "1", "24", "4", "20", "None", "None", "None"),
        // The annulled sale of 11.03 is left out.
    });
    if (t.rows.size() != 9) return;
    ExpectRecord(t.rows[0], {{"DOCDATE", "2024-03-01"}, {"INVNUM", "СФ-906"}, {"INVDATE", "2024-02-28"},
                             {"DOCENUM", "Ф-906"}, {"CNTRINN", "5401000906"}, {"CNTRKPP", "540101001"},
                             {"CNTRNAME", "ООО \"Сибфарм\""}, {"DOGNUM", "ДП-906"}, {"DOGDATE", "2023-06-01"},
                             {"SKLAD", "Аптека Образец"}, {"TOVAR", "Нурофен таб. 200мг №10"},
                             {"PROIZV", "АО \"Эталонфарм\""}, {"ZKKM", ""}},
                 "supplier receipt line");
    ExpectRecord(t.rows[3], {{"DOCDATE", "2024-03-06"}, {"ZKKM", "00109000906"}, {"CNTRNAME", ""}}, "receipt line");
}

}  // namespace
}  // namespace lgx::test
