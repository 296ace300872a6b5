// TdmBuhBalmor (code 12) exported by the program for department 905
// (hostdb/fixture_doc_sums_a.sql) and read back by dbfread and dbf.
#include <gtest/gtest.h>

#include "customers/customer_run.h"

namespace lgx::test {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Exports the member for one department through the inherited Export, reads the table back with
// ReadDbf and compares it record by record with a list of expected values. ExpectFields looks at
// the fields a case names and leaves the others untested. A case is matched to a record by
// position, so the order of the records is part of the check. A missing field ends the check of
// that record before the iterator is used, while a wrong value is reported and the next field is
// still compared.
void ExpectFields(const std::map<std::string, std::string>& row, const Fields& expected, size_t index) {
    for (const auto& [field, value] : expected) {
        auto it = row.find(field);
        ASSERT_NE(it, row.end()) << "record " << index + 1 << ": no field " << field;
        EXPECT_EQ(it->second, value) << "record " << index + 1 << ", field " << field;
    }
}

class BuhBalmorTest : public CustomerRunTest {};

TEST_F(BuhBalmorTest, GroupsReceiptsByPaymentKindWithTheMixedPaymentTotalsOnTheFirstRecord) {
    const std::string status = Export(12, "905");
    const std::string file = out() + "01032024_31032024.dbf";
    // An assertion, because everything below reads the file named here; on failure the run's log
    // is printed with it.
    ASSERT_EQ(status, "Выполнено (" + file + ")") << LogText();
    EXPECT_EQ(Files(out()), std::vector<std::string>{"01032024_31032024.dbf"});
    // The page must be the one the table is written in, or the Cyrillic texts below would not
    // compare equal.
    const DbfRead t = ReadDbf(file, "cp866");
    ASSERT_TRUE(t.error.empty()) << t.error;
    EXPECT_EQ(t.version, 0x03);
    // Asserted before the indexing: with 28 fields, fields[27] is the last one.
    ASSERT_EQ(t.fields.size(), 28u);  // DOC_ID is not copied
    EXPECT_EQ(t.fields[0], "DOCTYPE:N:4:0");
    EXPECT_EQ(t.fields[19], "SPRICE:N:18:4");
    EXPECT_EQ(t.fields[27], "BNALSUM:N:15:2");

    // The reader gives "None" for a blank number or date and "" for blank text, as the last record
    // shows with CNTRINN and CNTRNAME. In the first record 30 at 35 is 1050, and the VAT inside it
    // is 1050 * 10 / 110 = 95.45. The discounted record takes VAT after the discount: (105 - 5) *
    // 10 / 110 = 9.09.
    const std::vector<Fields> expected = {
        {{"DOCTYPE", "1"}, {"DOCNUM", "ПС-1"}, {"DOCDATE", "2024-03-01"}, {"DOCENUM", "Ф-925"},
         {"INVNUM", "СФ-925"}, {"CNTRINN", "7705000925"}, {"CNTRKPP", "770501925"},
         {"CNTRNAME", "ООО \"Сумма-Фарм\""}, {"DOGNUM", "ДП-925"}, {"SKLAD", "Аптека Сумм"},
         {"TOVAR", "Бинт стерильный 7х14"}, {"STRANA", "Россия"}, {"NDS", "10"}, {"QTTY", "30"},
         {"SPRICE", "20"}, {"RPRICE", "35"}, {"SSUM", "600"}, {"SNDS", "60"}, {"RSUM", "1050"},
         {"SNDSR", "95.45"}, {"DSCSUM", "0"}, {"NALSUM", "None"}, {"BNALSUM", "None"}},
        {{"DOCTYPE", "1"}, {"TOVAR", "Парацетамол табл. 500мг №20"}, {"QTTY", "20"}},
        {{"DOCTYPE", "1"}, {"TOVAR", "Тонометр механический"}, {"GTD", "10130010/150124/0000925"}, {"NDS", "20"}},
        {{"DOCTYPE", "11"}, {"DOCNUM", "В-925"}, {"QTTY", "1"}, {"SSUM", "50"}},
        {{"DOCTYPE", "16"}, {"DOCNUM", "ОТ-925"}, {"DOGNUM", "ДО-5/24"}, {"DOGDATE", "2024-01-15"},
         {"CNTRKPP", "None"}, {"QTTY", "2"}, {"RSUM", "3000"}, {"DSCSUM", "400"}},
        // Mixed payments of shift 1: 900253, 900254 and the return 900256, one record per lot;
        // cash 650 + 20 - 35, card 900 + 15 on the first record only.
        {{"DOCTYPE", "97"}, {"DOCNUM", "1"}, {"DOCDATE", "2024-03-04"}, {"ZKKM", "00109059051"},
         {"TOVAR", "Бинт стерильный 7х14"}, {"QTTY", "2"}, {"RSUM", "70"}, {"NALSUM", "635"}, {"BNALSUM", "915"}},
        {{"DOCTYPE", "97"}, {"DOCNUM", "1"}, {"TOVAR", "Парацетамол табл. 500мг №20"}, {"QTTY", "1"},
         {"RSUM", "80"}, {"NALSUM", "0"}, {"BNALSUM", "0"}},
        {{"DOCTYPE", "97"}, {"DOCNUM", "1"}, {"TOVAR", "Тонометр механический"}, {"QTTY", "1"}, {"RSUM", "1500"},
         {"NALSUM", "0"}, {"BNALSUM", "0"}},
        // Shift 2: the advance part is in neither field.
        {{"DOCTYPE", "97"}, {"DOCNUM", "2"}, {"TOVAR", "Тонометр механический"}, {"NALSUM", "500"},
         {"BNALSUM", "0"}},
        // Cash: the sale 900251 less its return 900255; the discounted sale of shift 3.
        {{"DOCTYPE", "98"}, {"DOCNUM", "1"}, {"TOVAR", "Парацетамол табл. 500мг №20"}, {"QTTY", "1"},
         {"SSUM", "50"}, {"RSUM", "80"}, {"NALSUM", "None"}, {"BNALSUM", "None"}},
        {{"DOCTYPE", "98"}, {"DOCNUM", "3"}, {"TOVAR", "Бинт стерильный 7х14"}, {"QTTY", "3"}, {"RSUM", "105"},
         {"DSCSUM", "5"}, {"SNDSR", "9.09"}},
        {{"DOCTYPE", "99"}, {"DOCNUM", "1"}, {"TOVAR", "Тонометр механический"}, {"QTTY", "1"}, {"NALSUM", "None"}},
        // Write-offs by subtype: 312 only, 301 and 313 are left out.
        {{"DOCTYPE", "312"}, {"DOCNUM", "С-925-1"}, {"TOVAR", "Бинт стерильный 7х14"}, {"CNTRINN", "None"},
         {"CNTRNAME", ""}},
    };
    // Equal sizes are needed before the loop uses one index for both lists; this also catches an
    // extra record.
    ASSERT_EQ(t.rows.size(), expected.size());
    // An ASSERT inside ExpectFields returns from that helper alone, so the later records are still
    // compared.
    for (size_t i = 0; i < expected.size(); ++i) ExpectFields(t.rows[i], expected[i], i);
}

}  // namespace
}  // namespace lgx::test
