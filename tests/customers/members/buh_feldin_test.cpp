// TdmBuhFeldin (code 15) exported by the program for department 905
// (hostdb/fixture_doc_sums_a.sql) and read back by dbfread and dbf.
#include <gtest/gtest.h>

#include "customers/customer_run.h"
#include "infra/clock.h"
#include "infra/format.h"

namespace lgx::test {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Checks the member first against literal values for one small department, then by arithmetic over
// a month of a larger chain, where writing out the records would be impractical. ExpectFields
// compares the fields named by a case with the record at the same position and stops at a field
// that is missing. For the chain, Cents turns the money texts into integers, so sums are compared
// exactly, and the records are gathered by shift. The number of shifts is then confirmed by a
// separate query on the host tables.
void ExpectFields(const std::map<std::string, std::string>& row, const Fields& expected, size_t index) {
    for (const auto& [field, value] : expected) {
        auto it = row.find(field);
        ASSERT_NE(it, row.end()) << "record " << index + 1 << ": no field " << field;
        EXPECT_EQ(it->second, value) << "record " << index + 1 << ", field " << field;
    }
}

class BuhFeldinTest : public CustomerRunTest {};

TEST_F(BuhFeldinTest, WritesTypedLinesAndShiftTotalsLeavingNullNumbersBlank) {
    // A line without a VAT rate: its number field stays blank, not 0.
    Exec("update DOCITEM set NDS = null where DOC_ID = 900262");
    // Read before and after the run, because the file name takes its date from a moment between
    // the two.
    const DateTime before = Now();
    const std::string status = Export(15, "905");
    const DateTime after = Now();
    // Named after today; the day may turn while the run goes.
    std::string name = FormatDateTime("yyyymmdd", before) + ".dbf";
    // The later date is tried only if the folder does not hold the earlier name; if neither fits,
    // the next check shows what is there.
    if (Files(out()) != std::vector<std::string>{name}) name = FormatDateTime("yyyymmdd", after) + ".dbf";
    EXPECT_EQ(Files(out()), std::vector<std::string>{name});
    const std::string file = out() + name;
    ASSERT_EQ(status, "Выполнено (" + file + ")") << LogText();
    const DbfRead t = ReadDbf(file, "cp866");
    ASSERT_TRUE(t.error.empty()) << t.error;
    EXPECT_EQ(t.version, 0x03);
    // Asserted before the fields are indexed.
    ASSERT_EQ(t.fields.size(), 31u);
    EXPECT_EQ(t.fields[0], "DOCID:N:15:0");
    EXPECT_EQ(t.fields[21], "NDS:N:5:2");

    // "None" is a blank number or date and "" a blank text. Document 900262 shows "None" for the
    // rate set to null above, while 900264 keeps its 10. The payment totals belong to the shift
    // and repeat on its records, so adding them over the records would count them several times.
    // In shift 9027, 3 at the retail price of 35 make 105, less the discount of 5, which is the
    // 100 paid in cash.
    const std::vector<Fields> expected = {
        {{"DOCID", "900250"}, {"DOCTYPE", "1"}, {"DTNAME", "Приход от поставщика"}, {"DOCNUM", "ПС-1"},
         {"DOCDATE", "2024-03-01"}, {"SFNUM", "Ф-925"}, {"INVDATE", "2024-02-28"}, {"INVNUM", "СФ-925"},
         {"CNTRINN", "7705000925"}, {"CNTRKPP", "770501925"}, {"CNTRNAME", "ООО \"Сумма-Фарм\""},
         {"SKLAD", "Аптека Сумм"}, {"SKLAD2", ""}, {"ZKKM", ""}, {"SPISTYPE", ""}, {"CODE", "90026"},
         {"TOVAR", "Бинт стерильный 7х14"}, {"PROIZV", "АО \"Эталонфарм\""}, {"COUNTRY", "Россия"},
         {"BARCODE", "4600000925002"}, {"ISGV", "0"}, {"NDS", "10"}, {"QTTY", "30"}, {"SSUM", "600"},
         {"SNDS", "60"}, {"RSUM", "1050"}, {"RNDS", "95.45"}, {"DSCSUM", "0"}, {"AVNSSUM", "None"},
         {"NALSUM", "None"}, {"BNALSUM", "None"}},
        {{"DOCID", "900250"}, {"CODE", "90025"}, {"ISGV", "1"}, {"QTTY", "20"}},
        {{"DOCID", "900250"}, {"CODE", "90027"}, {"BARCODE", ""}, {"NDS", "20"}, {"QTTY", "4"}},
        {{"DOCID", "900266"}, {"DOCTYPE", "11"}, {"DTNAME", "Возврат поставщику"}, {"QTTY", "1"}},
        {{"DOCID", "900265"}, {"DOCTYPE", "16"}, {"DTNAME", "Оптовый отпуск"}, {"SFNUM", "ОФ-925"},
         {"CNTRINN", "690200009026"}, {"CNTRKPP", "None"}, {"CNTRNAME", "ИП Клиентов К.К."}, {"QTTY", "2"},
         {"RSUM", "3000"}, {"DSCSUM", "400"}},
        // Write-offs but 313; no partner: blank text and blank numbers.
        {{"DOCID", "900262"}, {"DOCTYPE", "20"}, {"DTNAME", "Списание товара"}, {"SPISTYPE", "Истёк срок годности"},
         {"CNTRINN", "None"}, {"CNTRNAME", ""}, {"SFNUM", ""}, {"INVDATE", "None"}, {"NDS", "None"},
         {"QTTY", "1"}, {"SSUM", "20"}},
        {{"DOCID", "900264"}, {"DOCTYPE", "20"}, {"SPISTYPE", "Бой, порча"}, {"NDS", "10"}},
        // Shifts: DOCID the shift, its net payments on every record.
        {{"DOCID", "9025"}, {"DOCTYPE", "40"}, {"DTNAME", "Продажа покупателю"}, {"DOCNUM", "1"},
         {"DOCDATE", "2024-03-04"}, {"ZKKM", "00109059051"}, {"CODE", "90026"}, {"QTTY", "2"}, {"RSUM", "70"},
         {"AVNSSUM", "100"}, {"NALSUM", "715"}, {"BNALSUM", "2415"}},
        {{"DOCID", "9025"}, {"CODE", "90025"}, {"QTTY", "2"}, {"AVNSSUM", "100"}, {"NALSUM", "715"},
         {"BNALSUM", "2415"}},
        {{"DOCID", "9025"}, {"CODE", "90027"}, {"QTTY", "2"}, {"AVNSSUM", "100"}, {"NALSUM", "715"},
         {"BNALSUM", "2415"}},
        {{"DOCID", "9026"}, {"CODE", "90027"}, {"QTTY", "1"}, {"AVNSSUM", "1000"}, {"NALSUM", "500"},
         {"BNALSUM", "0"}},
        {{"DOCID", "9027"}, {"CODE", "90026"}, {"QTTY", "3"}, {"DSCSUM", "5"}, {"AVNSSUM", "0"}, {"NALSUM", "100"},
         {"BNALSUM", "0"}},
    };
    // The loop indexes the rows by the expected list, so the sizes must agree first.
    ASSERT_EQ(t.rows.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) ExpectFields(t.rows[i], expected[i], i);
}

// Money text of the readers ("715", "6.36", "-5.4") in cents.
int64_t Cents(const std::string& text) {
    // Without a point, find gives npos and substr takes the whole text, so "715" has an empty
    // fraction.
    const size_t dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    std::string frac = dot == std::string::npos ? "" : text.substr(dot + 1);
    // Pads or cuts on the right: "4" becomes "40", so "-5.4" gives -5 * 100 - 40 = -540.
    frac.resize(2, '0');
    // The sign is read from the text because the whole part can lose it: "-0.50" has the whole
    // part -0, which is 0, and still has to give -50.
    const bool negative = !text.empty() && text[0] == '-';
    // stoll throws on text without a number, such as the reader's "None", so callers pass filled
    // fields only.
    const int64_t w = std::stoll(whole);
    const int64_t f = std::stoll(frac);
    return w * 100 + (negative ? -f : f);
}

// Over a month of the generated chain: every shift's payment totals, on
// every one of its records, are the retail sums of its records less the
// discounts, and every shift that sold or took back goods is there.
TEST_F(BuhFeldinTest, ShiftTotalsMatchTheShiftsRecordsOnTheGeneratedChain) {
    const std::string status = Export(15, "1,2");
    // rfind from position 0 finds the text only at the very start, which makes this a prefix
    // check.
    ASSERT_EQ(status.rfind("Выполнено (", 0), 0u) << status;
    // The single file is taken under whatever name it has, so a change of day during the run does
    // not matter here.
    ASSERT_EQ(Files(out()).size(), 1u);
    const DbfRead t = ReadDbf(out() + Files(out())[0], "cp866");
    ASSERT_TRUE(t.error.empty()) << t.error;
    std::map<std::string, int64_t> rowSums, totals;
    for (const auto& r : t.rows) {
        // Document records have blank payment totals, which Cents cannot convert; they are skipped
        // before it is called.
        if (r.at("DOCTYPE") != "40") continue;
        const std::string shift = r.at("DOCID");
        rowSums[shift] += Cents(r.at("RSUM")) - Cents(r.at("DSCSUM"));
        const int64_t total = Cents(r.at("AVNSSUM")) + Cents(r.at("NALSUM")) + Cents(r.at("BNALSUM"));
        // emplace stores the total of the shift's first record and leaves it alone afterwards, so
        // each later record is compared with the first.
        auto [it, added] = totals.emplace(shift, total);
        EXPECT_EQ(it->second, total) << "shift " << shift << ": records with different totals";
    }
    // Both maps got their keys in the same loop, so the lookup by [] finds an entry and does not
    // create a zero.
    for (const auto& [shift, sum] : rowSums) EXPECT_EQ(totals[shift], sum) << "shift " << shift;
    // Counts the shifts from the receipts themselves, independently of the export. A receipt
    // referred to by a subtype 41 document in status 2 does not count, so a shift with no other
    // receipts must be missing from the table as well.
    const auto shifts = Select(
        "select count(distinct BL.SMEN_ID) from DOCS D join BILLS BL on BL.DOC_ID = D.DOC_ID "
        "where D.DEP_ID in (1, 2) and D.DOCDATE between '2024-03-01' and '2024-03-31' and D.DOCTYPE = 40 "
        "and D.SUBTYPE in (40, 42) and D.STATUS = 2 and not exists (select 1 from DOCS A where A.REF_ID = D.DOC_ID "
        "and A.DOCTYPE = 40 and A.SUBTYPE = 41 and A.STATUS = 2)");
    ASSERT_EQ(shifts.size(), 1u);
    // Guards against an empty pass: with no shift records the loops above would compare nothing.
    EXPECT_GT(rowSums.size(), 10u);
    EXPECT_EQ(std::to_string(rowSums.size()), shifts[0]);
}

}  // namespace
}  // namespace lgx::test
