// TdmNemsar (code 21) exported by the program from the generated host
// database (departments 907 and 908 of hostdb/fixture_xml_csv.sql) and read
// back by Python's csv module with the cp1251 codec.
#include <gtest/gtest.h>

#include <sstream>

#include "customers/customer_run.h"
#include "customers/exporter_registry.h"
#include "infra/clock.h"
#include "customers/member_call.h"

namespace lgx::test {
namespace {

struct CsvRead {
    size_t lineFeeds = 0, crlf = 0;
    std::vector<std::string> lines;  // fields joined by ";" again, as the reader split them
    std::vector<size_t> widths;      // fields per line
    std::string error;
};

CsvRead ReadCsv(const std::string& path) {
    const std::string script = std::string(LGX_SOURCE_DIR) + "/tests/customers/read_csv.py";
    int code = 0;
    const std::string out = CommandOutput("/usr/bin/python3 '" + script + "' '" + path + "' 2>&1", &code);
    CsvRead r;
    if (code != 0) {
        r.error = out;
        return r;
    }
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("#lines ", 0) == 0) {
            std::istringstream n(line.substr(7));
            n >> r.lineFeeds >> r.crlf;
            continue;
        }
        size_t fields = 1;
        for (char& c : line)
            if (c == '\x1f') c = ';', ++fields;
        r.lines.push_back(line);
        r.widths.push_back(fields);
    }
    return r;
}

std::string Today(const char* format) { return FormatDateTime(format, Now()); }

class NemsarTest : public CustomerRunTest {};

TEST_F(NemsarTest, WritesDocumentAndTableLinesPerKind) {
    const std::string status = Export(21, "907,908");
    const std::string name = Today("yymmdd") + ".csv";
    const std::string file = out() + name;
    ASSERT_EQ(status, "Выполнено (" + file + ")") << LogText();
    EXPECT_NE(LogText().find("  Выгружено 11 записей"), std::string::npos);
    EXPECT_EQ(Files(out()), std::vector<std::string>{name});
    // Built in the temporary folder, then copied.
    EXPECT_TRUE(fs::exists(TempFolder() + name));

    const CsvRead csv = ReadCsv(file);
    ASSERT_TRUE(csv.error.empty()) << csv.error;
    EXPECT_EQ(csv.lineFeeds, 20u);
    EXPECT_EQ(csv.crlf, 20u);
    // Sorted by kind, then document; a ";" inside a name is a blank, so every
    // line of a kind has its kind's number of fields.
    const std::vector<std::string> expected = {
        "ДК;ПТ;01.03.2024;Аптека Гремикс;ООО «ЮгФарм»;6200009035;ПТ-350;",
        "ТЧ;Парацетамол табл. 500мг №10;10%;уп;10.000;50.00;10;30.00",
        "ТЧ;Бинт  стерильный 7х14;20%;уп;20.000;30.00;20;80.00",
        "ДК;ПТ;01.03.2024;Аптека Гремикс;ООО «ЮгФарм»;6200009035;ПТ-352;",
        "ТЧ;Шприц 5мл;20%;уп;10.000;20.00;20;30.00",
        "ДК;ВТ;11.03.2024;Аптека Гремикс;ООО «ЮгФарм»;6200009035;ВТ-363;",
        "ТЧ;Бинт  стерильный 7х14;20%;уп;-2.000;30.00;20;-8.00",
        "ДК;СП;01.03.2024;Аптека Гремикс;Аптека Заречная;ПР-360;",
        "ТЧ;Шприц 5мл;20%;уп;-3.000;",
        // Payment kind 8: the document's non-cash and cash sums.
        "ДК;РД;02.03.2024;Аптека Гремикс;30.00;40.00",
        "ТЧ;Парацетамол табл. 500мг №10;10%;уп;1.000;50.00;",
        "ТЧ;Шприц 5мл;20%;уп;1.000;20.00;",
        // Cash (98) of each department, then card (99) by day.
        "ДК;РН;02.03.2024;Аптека Гремикс;",
        "ТЧ;Парацетамол табл. 500мг №10;10%;уп;1.000;50.00;",
        "ДК;РН;02.03.2024;Аптека Заречная;",
        "ТЧ;Шприц 5мл;20%;уп;1.000;20.00;",
        "ДК;РК;02.03.2024;Аптека Гремикс;",
        "ТЧ;Бинт  стерильный 7х14;20%;уп;2.000;30.00;",
        "ДК;РК;03.03.2024;Аптека Гремикс;",
        "ТЧ;Бинт  стерильный 7х14;20%;уп;-1.000;30.00;",
    };
    EXPECT_EQ(csv.lines, expected);
    ASSERT_EQ(csv.widths.size(), expected.size());
    EXPECT_EQ(csv.widths[1], 8u);
    EXPECT_EQ(csv.widths[2], 8u);
}

// Retail lines are summed per payment kind: card (2), kind 3 and kind 0
// sales of one goods, price and VAT rate on one day share the document "РК"
// of the day and keep a table line each; two card sales still make one line.
TEST_F(NemsarTest, RetailLinesOfOneDocumentAreSummedPerPaymentKind) {
    struct Sale {
        int docId, payment, qtty;
    };
    const Sale sales[] = {{900390, 2, 1}, {900391, 3, 2}, {900392, 0, 4}, {900393, 2, 8}};
    for (const Sale& s : sales) {
        const std::string id = std::to_string(s.docId), q = std::to_string(s.qtty);
        Exec("INSERT INTO DOCS (DOC_ID, DOCTYPE, SUBTYPE, DOCNO, DOCDATE, DEP_ID, STATUS, CLOSEDATE, USER_ID) "
             "VALUES (" + id + ", 40, 40, '" + id + "', '2024-03-04', 908, 2, '2024-03-04 12:00:00', 9035)");
        Exec("INSERT INTO BILLS (DOC_ID, SMEN_ID, BILLNO, PAYMENT, SALETYPE, CACHE_PAY, E_PAY, AVANS_PAY) "
             "VALUES (" + id + ", 9037, " + id + ", " + std::to_string(s.payment) + ", 1, 0, " + q + " * 20, 0)");
        Exec("INSERT INTO DOCITEM (DOC_ID, NUM, IID, ZNAK, QTTY, FLOATQTTY, NDS, SSUM, SNDSSUM, SALLSUM, RSUM, "
             "DISCSUM, ASUM, NDSSUM, E_PAY) VALUES (" + id + ", 1, 990062, -1, -" + q + ", -" + q + ", 20, -" + q +
             " * 15, -" + q + " * 3, -" + q + " * 18, -" + q + " * 20, 0, -" + q + " * 20, -" + q + " * 3.33, " + q +
             " * 20)");
    }
    const std::string file = out() + Today("yymmdd") + ".csv";
    ASSERT_EQ(Export(21, "908"), "Выполнено (" + file + ")") << LogText();
    const CsvRead csv = ReadCsv(file);
    ASSERT_TRUE(csv.error.empty()) << csv.error;
    const std::vector<std::string> expected = {
        "ДК;РН;02.03.2024;Аптека Заречная;",
        "ТЧ;Шприц 5мл;20%;уп;1.000;20.00;",
        // One document of the day, a line per payment kind in the order of the kinds.
        "ДК;РК;04.03.2024;Аптека Заречная;",
        "ТЧ;Шприц 5мл;20%;уп;4.000;20.00;",
        "ТЧ;Шприц 5мл;20%;уп;9.000;20.00;",
        "ТЧ;Шприц 5мл;20%;уп;2.000;20.00;",
    };
    EXPECT_EQ(csv.lines, expected);
    EXPECT_NE(LogText().find("  Выгружено 4 записей"), std::string::npos);
}

// Line breaks inside the host's texts: each (CR LF, CR or LF) is written as a
// blank, so every line of the file still starts with "ДК;" or "ТЧ;" and has
// its kind's fields.
TEST_F(NemsarTest, LineBreaksInsideTextsAreWrittenAsBlanks) {
    struct Case {
        std::string sql;
        std::string line;  // a line of the file as the reader reads it
    };
    const Case cases[] = {
        {"update MEDICINE set MED_NAME = 'Шприц' || ascii_char(13) || ascii_char(10) || '5мл' where MED_ID = 90037",
         "ТЧ;Шприц 5мл;20%;уп;10.000;20.00;20;30.00"},
        {"update MEDICINE set MED_NAME = 'Парацетамол' || ascii_char(10) || 'табл.' || ascii_char(13) "
         "where MED_ID = 90035",
         "ТЧ;Парацетамол табл. ;10%;уп;10.000;50.00;10;30.00"},
        {"update PARTNERS set PARTNER_NAME = 'ООО' || ascii_char(10) || ascii_char(10) || '«ЮгФарм»' "
         "where PARTNER_ID = 9035",
         "ДК;ПТ;01.03.2024;Аптека Гремикс;ООО  «ЮгФарм»;6200009035;ПТ-350;"},
    };
    for (const Case& c : cases) Exec(c.sql);
    const std::string status = Export(21, "907,908");
    const std::string file = out() + Today("yymmdd") + ".csv";
    ASSERT_EQ(status, "Выполнено (" + file + ")") << LogText();

    const CsvRead csv = ReadCsv(file);
    ASSERT_TRUE(csv.error.empty()) << csv.error;
    EXPECT_EQ(csv.lineFeeds, 20u);
    EXPECT_EQ(csv.crlf, 20u);
    ASSERT_EQ(csv.lines.size(), 20u);
    for (size_t i = 0; i < csv.lines.size(); ++i) {
        const std::string& l = csv.lines[i];
        EXPECT_TRUE(l.rfind("ДК;", 0) == 0 || l.rfind("ТЧ;", 0) == 0) << i << ": " << l;
    }
    for (const Case& c : cases)
        EXPECT_NE(std::find(csv.lines.begin(), csv.lines.end(), c.line), csv.lines.end()) << c.line;
}

TEST_F(NemsarTest, AnOutputFolderThatCannotTakeTheFileKeepsNoPart) {
    // A folder in the place of today's file (and tomorrow's, should the run
    // cross midnight).
    fs::create_directories(out() + Today("yymmdd") + ".csv/busy");
    fs::create_directories(out() + FormatDateTime("yymmdd", DateTime{Now().days + 1}) + ".csv/busy");
    const std::string status = Export(21, "907,908");
    EXPECT_NE(status.find("Ошибка копирования файла"), std::string::npos) << status;
    EXPECT_TRUE(Files(out()).empty()) << Files(out()).front();
}

// The member's own query with one column's value replaced: rows the host
// data cannot give (its kinds are fixed by the query, its texts are held in
// Windows-1251).
std::string WithColumn(const TCustomerExporter& member, const std::string& column, const std::string& expr) {
    static const char* const kColumns[] = {"DOCTYPE", "SDOC_ID",  "SDOCTYPE", "DOCDATE", "DEP_NAME", "DOC_NUM",
                                           "CONTR_NAME", "CONTR_INN", "MED_NAME", "UNIT_NAME", "PRICE", "NDS",
                                           "SQTTY", "SNDS", "NALSUM", "BNALSUM"};
    std::string list;
    for (const char* c : kColumns)
        list += std::string(list.empty() ? "" : ", ") + (c == column ? expr + " as " + c : std::string("X.") + c);
    return "select " + list + " from (\n" + MemberCall::Joined(member.GetSQL()) + ") X";
}

TEST_F(NemsarTest, RowsItCannotWriteStopTheExportWithoutAFile) {
    struct Case {
        std::string column, expr, status;
    };
    const Case cases[] = {
        {"DOCTYPE", "iif(X.DOCTYPE = 13, 5, X.DOCTYPE)", "Ошибка :Тип Документа не реализован : 5"},
    };
    auto member = FindCustomerExporter(21)->Create();
    fs::create_directories(out());
    for (const auto& c : cases) {
        std::string fileName;
        MemberCall call(db_);
        EXPECT_EQ(call.Run(*member, "907,908", out(), fileName, WithColumn(*member, c.column, c.expr)), c.status);
        EXPECT_TRUE(fileName.empty()) << c.column;
        EXPECT_TRUE(Files(out()).empty()) << c.column;
    }
}

// A text Windows-1251 cannot hold no longer stops the export: like every
// other file's text it becomes its nearest equivalent ("?" where there is
// none), and the run's record names the value by its column and line.
TEST_F(NemsarTest, TextsWindows1251CannotHoldBecomeTheirNearestEquivalent) {
    auto member = FindCustomerExporter(21)->Create();
    fs::create_directories(out());
    const std::string expr =
        "iif(X.MED_NAME = 'Шприц 5мл', cast(_utf8 'Шприц ✓ 5мл ≤ «Nestlé»' as varchar(120) character set utf8), "
        "cast(X.MED_NAME as varchar(120) character set utf8))";
    std::string fileName;
    MemberCall call(db_);
    EXPECT_EQ(call.Run(*member, "907,908", out(), fileName, WithColumn(*member, "MED_NAME", expr)),
              "  Выгружено 11 записей");
    const CsvRead csv = ReadCsv(fileName);
    ASSERT_TRUE(csv.error.empty()) << csv.error;
    ASSERT_GT(csv.lines.size(), 4u);
    EXPECT_EQ(csv.lines[4], "ТЧ;Шприц ? 5мл <= «Nestle»;20%;уп;10.000;20.00;20;30.00");
    const TEncodingChanges& changes = call.encoder.Changes();
    EXPECT_EQ(changes.Count(), 4);  // the four lines of the goods
    ASSERT_FALSE(changes.Samples().empty());
    EXPECT_EQ(changes.Samples()[0].Page, CodePage::Ansi1251);
    EXPECT_EQ(changes.Samples()[0].Field, "MED_NAME");
    EXPECT_EQ(changes.Samples()[0].Record, 5);
    EXPECT_EQ(changes.Samples()[0].Value, "Шприц ✓ 5мл ≤ «Nestlé»");
}

}  // namespace
}  // namespace lgx::test
