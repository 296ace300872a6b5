// TdmKestral (code 10) exported by the program for department 905
// (hostdb/fixture_doc_sums_a.sql) and read back by dbfread and dbf.
#include <gtest/gtest.h>

#include "customers/customer_run.h"

namespace lgx::test {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

void ExpectFields(const std::map<std::string, std::string>& row, const Fields& expected, size_t index) {
    for (const auto& [field, value] : expected) {
        auto it = row.find(field);
        ASSERT_NE(it, row.end()) << "record " << index + 1 << ": no field " << field;
        EXPECT_EQ(it->second, value) << "record " << index + 1 << ", field " << field;
    }
}

class KestralTest : public CustomerRunTest {};

TEST_F(KestralTest, WritesGoodsLinesAndShiftRowsWithTheShiftsPayments) {
    const std::string status = Export(10, "905");
    const std::string file = out() + "01032024_31032024.dbf";
    ASSERT_EQ(status, "Выполнено (" + file + ")") << LogText();
    EXPECT_EQ(Files(out()), std::vector<std::string>{"01032024_31032024.dbf"});
    const DbfRead t = ReadDbf(file, "cp866");
    ASSERT_TRUE(t.error.empty()) << t.error;
    EXPECT_EQ(t.version, 0x03);
    ASSERT_EQ(t.fields.size(), 31u);
    EXPECT_EQ(t.fields[0], "DOCTYPE:N:4:0");
    EXPECT_EQ(t.fields[17], "SDOCR:N:15:2");
    EXPECT_EQ(t.fields[30], "ZKKM:C:30:0");

    // In order of type, date, document (or shift) and goods name. The open
    // receipt 900267 is in none.
    const std::vector<Fields> expected = {
        {{"DOCTYPE", "1"}, {"DOCNUM", "ПС-1"}, {"DOCDATE", "2024-03-01"}, {"DOCENUM", "Ф-925"},
         {"INVDATE", "2024-02-28"}, {"INVNUM", "СФ-925"}, {"CNTRINN", "7705000925"}, {"CNTRKPP", "770501925"},
         {"CONTRNAME", "ООО \"Сумма-Фарм\""}, {"DOGNUM", "ДП-925"}, {"DOGDATE", "2023-11-01"},
         {"SKLAD", "Аптека Сумм"}, {"SKLAD2", ""}, {"MEDNAME", "Бинт стерильный 7х14"}, {"MED_ID", "90026"},
         {"QTTY", "30"}, {"SSUM", "600"}, {"RSUM", "1050"}, {"SNDSSUM", "60"}, {"NDSSUM", "95.45"}, {"NDS", "10"},
         {"PRICESALE", "35"}, {"SDOCR", "None"}, {"SDOCE", "None"}, {"SDOCA", "None"}, {"ZKKM", ""}},
        {{"DOCTYPE", "1"}, {"MEDNAME", "Парацетамол табл. 500мг №20"}, {"QTTY", "20"}, {"SSUM", "1000"},
         {"RSUM", "1600"}, {"NDSSUM", "145.45"}, {"VALIDDATE", "2027-06-30"}, {"SERTNUM", "РОСС RU.0925"},
         {"VNDNAME", "АО \"Эталонфарм\""}, {"CNTRNAME", "Россия"}},
        {{"DOCTYPE", "1"}, {"MEDNAME", "Тонометр механический"}, {"QTTY", "4"}, {"SSUM", "4000"}, {"RSUM", "6000"},
         {"SNDSSUM", "800"}, {"NDSSUM", "1000"}, {"GTD", "10130010/150124/0000925"}, {"NDS", "20"}},
        {{"DOCTYPE", "11"}, {"DOCNUM", "В-925"}, {"MEDNAME", "Парацетамол табл. 500мг №20"}, {"QTTY", "1"},
         {"SSUM", "50"}, {"RSUM", "80"}, {"NDSSUM", "7.27"}},
        {{"DOCTYPE", "16"}, {"DOCNUM", "ОТ-925"}, {"DOCENUM", "ОФ-925"}, {"CNTRINN", "690200009026"},
         {"CNTRKPP", "None"}, {"CONTRNAME", "ИП Клиентов К.К."}, {"DOGNUM", "ДО-5/24"}, {"DOGDATE", "2024-01-15"},
         {"QTTY", "2"}, {"SSUM", "2000"}, {"RSUM", "3000"}, {"NDSSUM", "433.33"}},
        {{"DOCTYPE", "20"}, {"DOCNUM", "С-925-1"}, {"MEDNAME", "Бинт стерильный 7х14"}, {"CNTRINN", "None"},
         {"CONTRNAME", ""}, {"QTTY", "1"}, {"SSUM", "20"}},
        {{"DOCTYPE", "20"}, {"DOCNUM", "С-925-2"}, {"MEDNAME", "Парацетамол табл. 500мг №20"}},
        {{"DOCTYPE", "20"}, {"DOCNUM", "С-925-3"}, {"MEDNAME", "Бинт стерильный 7х14"}},
        // Shift 1 of 04.03: sales less returns per lot; the shift's net payments on every row.
        {{"DOCTYPE", "98"}, {"DOCNUM", "1"}, {"DOCDATE", "2024-03-04"}, {"MEDNAME", "Бинт стерильный 7х14"},
         {"QTTY", "2"}, {"SSUM", "40"}, {"RSUM", "70"}, {"SNDSSUM", "4"}, {"NDSSUM", "6.36"},
         {"ZKKM", "00109059051"}, {"SDOCR", "715"}, {"SDOCE", "2415"}, {"SDOCA", "100"}},
        {{"DOCTYPE", "98"}, {"DOCNUM", "1"}, {"MEDNAME", "Парацетамол табл. 500мг №20"}, {"QTTY", "2"},
         {"SSUM", "100"}, {"RSUM", "160"}, {"SDOCR", "715"}, {"SDOCE", "2415"}, {"SDOCA", "100"}},
        {{"DOCTYPE", "98"}, {"DOCNUM", "1"}, {"MEDNAME", "Тонометр механический"}, {"QTTY", "2"}, {"SSUM", "2000"},
         {"RSUM", "3000"}, {"NDSSUM", "500"}, {"SDOCR", "715"}, {"SDOCE", "2415"}, {"SDOCA", "100"}},
        // Shift 2: the advance payment; the gift card sold and the annulled sale count nowhere.
        {{"DOCTYPE", "98"}, {"DOCNUM", "2"}, {"DOCDATE", "2024-03-05"}, {"MEDNAME", "Тонометр механический"},
         {"QTTY", "1"}, {"RSUM", "1500"}, {"SDOCR", "500"}, {"SDOCE", "0"}, {"SDOCA", "1000"}},
        {{"DOCTYPE", "98"}, {"DOCNUM", "3"}, {"MEDNAME", "Бинт стерильный 7х14"}, {"QTTY", "3"}, {"RSUM", "105"},
         {"NDSSUM", "9.09"}, {"SDOCR", "100"}, {"SDOCE", "0"}, {"SDOCA", "0"}},
    };
    ASSERT_EQ(t.rows.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) ExpectFields(t.rows[i], expected[i], i);
}

// The file is named by the period the query was run for, and the period
// bounds the rows and the shift totals alike.
TEST_F(KestralTest, NamesTheFileByThePeriodAndKeepsToIt) {
    const std::string status = Export(10, "905", "", "05.03.2024", "06.03.2024");
    const std::string file = out() + "05032024_06032024.dbf";
    ASSERT_EQ(status, "Выполнено (" + file + ")") << LogText();
    const DbfRead t = ReadDbf(file, "cp866");
    ASSERT_TRUE(t.error.empty()) << t.error;
    ASSERT_EQ(t.rows.size(), 2u);
    ExpectFields(t.rows[0], {{"DOCNUM", "2"}, {"SDOCR", "500"}, {"SDOCA", "1000"}}, 0);
    ExpectFields(t.rows[1], {{"DOCNUM", "3"}, {"SDOCR", "100"}, {"SDOCA", "0"}}, 1);
}

// The pattern's register and goods-kind filters reach both queries.
TEST_F(KestralTest, KeepsToTheRegisterAndGoodsKindFilters) {
    struct Case {
        const char* params;
        size_t records;
        size_t shiftRecords;
    };
    const std::vector<Case> cases = {
        {"<ИсключитьККМ>9051</ИсключитьККМ>", 8, 0},
        {"<ИсключитьККМ>900</ИсключитьККМ><ВидТовара>900</ВидТовара>", 13, 5},
        {"<ВидТовара>1</ВидТовара>", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        fs::remove_all(out());
        const std::string status = Export(10, "905", c.params);
        if (c.records == 0) {
            // No file: the status names none, the log tells why.
            EXPECT_EQ(status, "Выполнено ()");
            EXPECT_NE(LogText().find("  Нет данных для выгрузки"), std::string::npos);
            EXPECT_TRUE(Files(out()).empty());
            continue;
        }
        const DbfRead t = ReadDbf(out() + "01032024_31032024.dbf", "cp866");
        ASSERT_TRUE(t.error.empty()) << t.error << status;
        EXPECT_EQ(t.rows.size(), c.records);
        const auto shifts = t.Where("DOCTYPE", "98");
        EXPECT_EQ(shifts.size(), c.shiftRecords);
        if (!shifts.empty()) ExpectFields(shifts[0], {{"SDOCR", "715"}, {"SDOCE", "2415"}, {"SDOCA", "100"}}, 0);
    }
}

// An inventory's lines are its differences: the shortage negative, the
// surplus positive (900009 of department 900: 990001 recorded 8 counted 7,
// 990002 recorded 2 counted 3).
TEST_F(KestralTest, CountsAnInventoryByItsDifferences) {
    const std::string status = Export(10, "900", "", "05.03.2024", "05.03.2024");
    const std::string file = out() + "05032024_05032024.dbf";
    ASSERT_EQ(status, "Выполнено (" + file + ")") << LogText();
    const DbfRead t = ReadDbf(file, "cp866");
    ASSERT_TRUE(t.error.empty()) << t.error;
    ASSERT_EQ(t.rows.size(), 2u);
    ExpectFields(t.rows[0],
                 {{"DOCTYPE", "19"}, {"DOCNUM", "И-1"}, {"MEDNAME", "Аскорбинка драже 50мг №200"}, {"QTTY", "-1"},
                  {"SSUM", "-40"}, {"SNDSSUM", "-4"}, {"RSUM", "-60"}, {"NDSSUM", "-5.45"}, {"SKLAD", "Аптека Эталон"}},
                 0);
    ExpectFields(t.rows[1],
                 {{"DOCTYPE", "19"}, {"MEDNAME", "Термометр цифровой"}, {"QTTY", "1"}, {"SSUM", "100"},
                  {"SNDSSUM", "20"}, {"RSUM", "150"}, {"NDSSUM", "25"}},
                 1);
}

// Failures stop the export with their message behind "Ошибка :" and leave
// nothing in the output folder.
TEST_F(KestralTest, AFailureWritesNoFile) {
    struct Case {
        const char* name;
        const char* change;
        const char* undo;
        std::vector<const char*> inStatus;
    };
    const std::vector<Case> cases = {
        // The shift's cash total overflows while the document sums are fetched.
        {"document sums", "update BILLS set CACHE_PAY = 60000000000000000 where DOC_ID in (900251, 900253)",
         "update BILLS set CACHE_PAY = iif(DOC_ID = 900251, 160, 650) where DOC_ID in (900251, 900253)",
         {"Ошибка :", "overflow"}},
        // An INN of 13 digits does not fit CNTRINN N(12).
        {"wide number", "update PARTNERS set INN = '1234567890123' where PARTNER_ID = 9025",
         "update PARTNERS set INN = '7705000925' where PARTNER_ID = 9025", {"Ошибка :", "CNTRINN", "1234567890123"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec(c.change);
        const std::string status = Export(10, "905");
        for (const char* part : c.inStatus) EXPECT_NE(status.find(part), std::string::npos) << status;
        EXPECT_TRUE(Files(out()).empty());
        Exec(c.undo);
    }
    // Undone, the same run succeeds: the failures came from the changed data.
    EXPECT_EQ(Export(10, "905"), "Выполнено (" + out() + "01032024_31032024.dbf)");
}

}  // namespace
}  // namespace lgx::test
