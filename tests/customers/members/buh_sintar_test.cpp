// TdmBuhSintar (code 13) exported by the program from the generated host
// database (department 906 of hostdb/fixture_doc_sums_b.sql) and read back
// by dbfread and dbf.
#include <gtest/gtest.h>

#include "customers/customer_run.h"
#include "customers/dbf_copy_exporter.h"
#include "customers/exporter_registry.h"
#include "customers/doc_sums_expect.h"
#include "customers/member_call.h"

namespace lgx::test {
namespace {

class BuhSintarTest : public CustomerRunTest {};

// Document records carry the document-sum query's totals and no line values;
// line records carry the line and IBAROLD.
FieldValues Doc(const std::string& type, const std::string& num, const std::string& date, const std::string& ssum,
                const std::string& snds, const std::string& rsum, const std::string& sndsr, const std::string& dsc,
                const std::string& cash, const std::string& card, const std::string& advance) {
    return {{"DOCTYPE", type}, {"DOCNUM", num},   {"DOCDATE", date},  {"PRODID", "None"}, {"COUNT", "None"},
            {"IBAR", ""},      {"IBAROLD", ""},   {"SSUM", ssum},     {"SNDS", snds},     {"RSUM", rsum},
            {"SNDSR", sndsr},  {"DSCSUM", dsc},   {"NALSUM", cash},   {"BNALSUM", card},  {"AVNSSUM", advance}};
}
FieldValues Line(const std::string& type, const std::string& num, const std::string& prod, const std::string& count,
                 const std::string& ssum, const std::string& snds, const std::string& rsum, const std::string& sndsr,
                 const std::string& dsc, const std::string& ibar, const std::string& ibarOld) {
    return {{"DOCTYPE", type}, {"DOCNUM", num},   {"PRODID", prod},    {"COUNT", count},    {"SSUM", ssum},
            {"SNDS", snds},    {"RSUM", rsum},    {"SNDSR", sndsr},    {"DSCSUM", dsc},     {"IBAR", ibar},
            {"IBAROLD", ibarOld}, {"NALSUM", "None"}, {"BNALSUM", "None"}, {"AVNSSUM", "None"}};
}

TEST_F(BuhSintarTest, WritesDocumentRecordsWithTotalsAndLineRecordsWithTheRepricedLot) {
    const DateTime before = Now();
    const std::string status = Export(13, "906");
    const std::string file = TodaysFile(out(), "yyyymmdd", before, Now());
    ASSERT_EQ(status, "Выполнено (" + file + ")") << LogText();
    EXPECT_NE(LogText().find("  Выгружено 13 записей"), std::string::npos) << "the result counts query rows";
    const DbfRead t = ReadDbf(file, "cp866");
    ASSERT_TRUE(t.error.empty()) << t.error;
    EXPECT_EQ(t.version, 0x03);
    ASSERT_EQ(t.fields.size(), 40u);
    EXPECT_EQ(t.fields[0], "DOCTYPE:N:9:0");
    EXPECT_EQ(t.fields[33], "IBAROLD:C:13:0");

    ExpectRecords(t, {
        // Supplier receipt: line records only; the lots were not repriced from any.
        Line("1", "П-906", "90030", "10", "500", "50", "800", "72.73", "0", "990050", ""),
        Line("1", "П-906", "90031", "10", "200", "40", "300", "50", "0", "990051", ""),
        Line("1", "П-906", "90033", "5", "150", "15", "225", "20.45", "0", "990054", ""),
        // A sale receipt of two lines: three records; 990052 was repriced from 990050.
        Doc("97", "1", "2024-03-06", "120", "14", "210", "20.45", "10", "100", "100", "0"),
        Line("97", "1", "90030", "2", "100", "10", "180", "15.45", "10", "990052", "990050"),
        Line("97", "1", "90031", "1", "20", "4", "30", "5", "0", "990051", ""),
        // Without a payment record the totals of the lines stay, the payments are blank.
        Doc("97", "2", "2024-03-06", "20", "4", "30", "5", "0", "None", "None", "None"),
        Line("97", "2", "90031", "1", "20", "4", "30", "5", "0", "990051", ""),
        Doc("98", "1", "2024-03-07", "50", "5", "90", "7.73", "5", "85", "0", "0"),
        Line("98", "1", "90030", "1", "50", "5", "90", "7.73", "5", "990052", "990050"),
        // Advance deposit and return: the document record only.
        Doc("95", "2", "2024-03-07", "0", "0", "1000", "0", "0", "0", "1000", "0"),
        Doc("96", "1", "2024-03-08", "0", "0", "1000", "0", "0", "1000", "0", "0"),
        // Correction return.
        Doc("99", "К-906", "2024-03-09", "20", "4", "30", "5", "0", "None", "None", "None"),
        Line("99", "К-906", "90031", "1", "20", "4", "30", "5", "0", "990051", ""),
        Line("11", "В-906", "90031", "1", "20", "4", "30", "5", "0", "990051", ""),
        Line("16", "ОП-906", "90031", "2", "40", "8", "60", "10", "0", "990051", ""),
        // The write-off of a partial inventory (319) and the annulled sale are left out.
        Line("20", "С-906", "90031", "1", "20", "4", "30", "5", "0", "990051", ""),
    });
    if (t.rows.size() != 17) return;
    ExpectRecord(t.rows[0], {{"DOCDATE", "2024-03-01"}, {"INVNUM", "СФ-906"}, {"INVDATE", "2024-02-28"},
                             {"DOCENUM", "Ф-906"}, {"CNTRINN", "5401000906"}, {"CNTRKPP", "540101001"},
                             {"CNTRNAME", "ООО \"Сибфарм\""}, {"DOGNUM", "ДП-906"}, {"DOGDATE", "2023-06-01"},
                             {"SKLAD", "Аптека Образец"}, {"NDS", "10"}, {"PRODNAME", "Нурофен таб. 200мг №10"},
                             {"SNUM", "N-906"}, {"SXP", "2026-06-30"}, {"MANUFACT", "АО \"Эталонфарм\""},
                             {"BARCODE", "4600000903001"}, {"ISGV", "1"}, {"HAS_TAGS", "1"}, {"VPRICE", "48"},
                             {"REGPRICE", "85"}, {"GTIN", "04600000903001"}, {"SERT_NUM", "РОСС RU.9060"},
                             {"ZKKM", ""}},
                 "supplier receipt line");
    ExpectRecord(t.rows[3], {{"ZKKM", "00109000906"}, {"SKLAD", "Аптека Образец"}, {"NDS", "None"},
                             {"PRODNAME", ""}, {"SNUM", ""}, {"SXP", "None"}, {"BARCODE", ""}},
                 "receipt's document record");
    ExpectRecord(t.rows[15], {{"CONTRNUM", "Д-920"}, {"CONTRDT", "2024-01-15"},
                              {"DOCENUM", "СФО-906"}, {"CNTRNAME", "ООО \"Клиника Здоровье\""},
                              {"CNTRINN", "5402000906"}},
                 "wholesale line");

}

TEST_F(BuhSintarTest, AFailingDocumentSumQueryStopsTheExport) {
    // The receipt's purchase sum no longer fits the total's type.
    Exec("update DOCITEM set SSUM = -50000000000000000 where DOC_ID = 900303");
    const DateTime before = Now();
    const std::string status = Export(13, "906");
    EXPECT_NE(status.find("Ошибка :"), std::string::npos) << status;
    EXPECT_NE(status.find("overflow"), std::string::npos) << status;
    EXPECT_FALSE(std::filesystem::exists(TodaysFile(out(), "yyyymmdd", before, Now())));
}

// The progress callback is called once per query row, after its records,
// with the query's row count, the row's number and the step "100"; the
// member's 17 records of department 906 come from 13 rows.
TEST_F(BuhSintarTest, ReportsProgressPerQueryRow) {
    std::vector<std::string> calls;
    MemberCall call(db_);
    call.onProgress = [&](int total, int position, const std::string& step) {
        calls.push_back(std::to_string(total) + " " + std::to_string(position) + " " + step);
    };
    std::unique_ptr<TCustomerExporter> member = FindCustomerExporter(13)->Create();
    std::string fileName;
    fs::create_directories(out());
    EXPECT_EQ(call.Run(*member, "906", out(), fileName), "  Выгружено 13 записей");
    std::vector<std::string> expected;
    for (int row = 1; row <= 13; ++row) expected.push_back("13 " + std::to_string(row) + " 100");
    EXPECT_EQ(calls, expected);
    const DbfRead t = ReadDbf(fileName, "cp866");
    ASSERT_TRUE(t.error.empty()) << t.error;
    EXPECT_EQ(t.rows.size(), 17u);
}

}  // namespace
}  // namespace lgx::test
