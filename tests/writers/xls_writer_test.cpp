/*
 * Exports rows of a test database to .xls and checks both the returned message and the workbook as
 * an external reader sees it. A test puts rows in with AddRow, builds the pattern text from Col
 * and Pat, and calls Run, which writes into the fixture's temporary folder. Dump and Cells then
 * turn the file into text lines, so position, type, value, format and border of a cell are
 * compared in one string. The failure tests look at the message and at what the folder holds
 * afterwards.
 */
#include "writers/xls_writer.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "writers/writer_test_db.h"
#include "writers/xls/xls_test_support.h"

namespace lgx {
namespace {

using lgx::test::ReadFileText;
using lgx::test::TempDir;

// A pattern with one export object (OBJID 0), the columns and the sheet.
std::string Pat(const std::string& columns, const std::string& sheet = "<Лист ПерваяСтрокаДанных=\"3\" "
                                                                       "ПерваяКолонкаДанных=\"2\" НазваниеЛиста=\"Данные\"/>",
                const std::string& oper = "<Операция/>", const std::string& rootAttrs = "FILENAME=\"out.xls\"") {
    // The arguments go into the XML as they are, so they must already be valid markup. An empty
    // sheet leaves the pattern without a Лист element, and empty rootAttrs leaves it without
    // FILENAME; the failure tests rely on both.
    return "<BUHPATTERN " + rootAttrs +
           "><Настройки/><ОбъектыВыгрузки><Приход OBJID=\"0\" DOCTYPE=\"1\" DEPSTR=\"1\">" + oper +
           "</Приход></ОбъектыВыгрузки><ПараметрыВыгрузки><Колонки>" + columns + "</Колонки>" + sheet +
           "</ПараметрыВыгрузки></BUHPATTERN>";
}

std::string Col(const std::string& name, const std::string& type, const std::string& value,
                const std::string& format = "") {
    std::string s = "<К COLNAME=\"" + name + "\" COLTYPE=\"" + type + "\" COLVALUE=\"" + value + "\"";
    // Without a format the attribute is absent, not empty; such cells are expected to read back as
    // General, or as dd.mm.yyyy for a date.
    if (!format.empty()) s += " COLFORMAT=\"" + format + "\"";
    return s + "/>";
}

// The lines of the dump that describe cells.
std::vector<std::string> Cells(const std::vector<std::string>& dump) {
    std::vector<std::string> cells;
    // "cell B3 text D1" becomes "B3 text D1"; the sheet, dims and width lines are dropped.
    for (const std::string& line : dump)
        if (line.rfind("cell ", 0) == 0) cells.push_back(line.substr(5));
    return cells;
}

// Holds one temporary folder per test and the output name of the last Run, so that a test can
// check the name after the message.
class XlsWriterTest : public testing::WriterDb {
protected:
    std::string Run(const std::string& xml, std::string fileName = "", const TExportProgressEvent& progress = {}) {
        // A query that is already open is used again, otherwise the data is opened here; the rows
        // of a test are therefore added before its call of Run.
        TIBCQueryEx& q = qrData ? *qrData : OpenData();
        // An empty fileName leaves the choice to the pattern's FILENAME; a given name wins over
        // it.
        ExportOutcome o = ExportToXLS(Pattern(xml), q, static_cast<int>(q.RecordCount()), out.dir(), fileName, progress);
        fileName_ = o.OutputName;
        return o.Message;
    }
    std::string Path(const std::string& name = "out.xls") { return out / name; }
    std::vector<std::string> Dump(const std::string& name = "out.xls") { return xls::test::DumpXls(Path(name)); }
    std::string Success(const std::string& name = "out.xls") { return "Файл сформирован успешно " + (out / name); }

    TempDir out;
    std::string fileName_;
};

TEST_F(XlsWriterTest, HeaderAtTheGivenCellAndRecordsBelowIt) {
    AddRow(0, 1, "D1", "P1", "12.5");
    AddRow(0, 2, "D2", "P2", "3");
    std::string cols = Col("Номер", "СТРОКА", "[ДокНом]") + Col("Сумма", "СУММА", "[ПоЗакупке]", "0,00") +
                       Col("Дата", "ДАТА", "[ДатаДок]");
    std::vector<std::string> calls;
    // Joins the three arguments into one string, so that the order and the number of the calls are
    // checked together with their values.
    auto progress = [&](int total, int pos, const std::string& step) {
        calls.push_back(std::to_string(total) + "/" + std::to_string(pos) + "/" + step);
    };
    ASSERT_EQ(Run(Pat(cols), "", progress), Success());
    EXPECT_EQ(fileName_, Path());
    EXPECT_EQ(calls, (std::vector<std::string>{"2/1/100", "2/2/100"}));
    const std::vector<std::string> dump = Dump();
    // Stops the test here when the dump is too short, since the next lines index into it.
    ASSERT_GE(dump.size(), 2u);
    EXPECT_EQ(dump[0], "sheet Данные");
    // The size counts from A1, not from the first used cell: two empty rows, the header and two
    // records make 5 rows, and the empty column A with three used ones makes 4 columns.
    EXPECT_EQ(dump[1], "dims 5 4");
    // Medium borders are line style 2, thin ones 1; nothing left of B or above row 3.
    EXPECT_EQ(Cells(dump), (std::vector<std::string>{
                               "B3 text Номер fmt=General border=2,2,2,2",
                               "C3 text Сумма fmt=General border=2,2,2,2",
                               "D3 text Дата fmt=General border=2,2,2,2",
                               "B4 text D1 fmt=General border=1,1,1,1",
                               "C4 number 12.5 fmt=0.00 border=1,1,1,1",
                               "D4 date 45353.0 fmt=dd.mm.yyyy border=1,1,1,1",
                               "B5 text D2 fmt=General border=1,1,1,1",
                               "C5 number 3.0 fmt=0.00 border=1,1,1,1",
                               "D5 date 45354.0 fmt=dd.mm.yyyy border=1,1,1,1",
                           }));
    // Every used column has a fitted width.
    EXPECT_EQ(std::count_if(dump.begin(), dump.end(), [](const std::string& l) { return l.rfind("width ", 0) == 0; }),
              3);
}

TEST_F(XlsWriterTest, CellsTypedByColumnType) {
    AddRow(0, 1, "D1", "P1", "1");
    // Sums in a pattern have a decimal comma: "12,50" must become the number 12.5. With a point
    // the same value is an error, see PointInASum.
    std::string cols = Col("A", "СУММА", "12,50") + Col("B", "СУММА", "") + Col("C", "ЧИСЛО", "42") +
                       Col("D", "Сумма", "7") + Col("E", "ДАТА_ВРЕМЯ", "07.03.2024 12:00:00") +
                       Col("F", "СТРОКА", "[ДокНом] x");
    ASSERT_EQ(Run(Pat(cols, "<Лист ПерваяСтрокаДанных=\"1\" ПерваяКолонкаДанных=\"1\" НазваниеЛиста=\"L\"/>")),
              Success());
    std::vector<std::string> cells = Cells(Dump());
    // Six header cells and six of the single record, so the record's cells start at index 6.
    ASSERT_EQ(cells.size(), 12u);
    EXPECT_EQ(cells[6], "A2 number 12.5 fmt=General border=1,1,1,1");
    EXPECT_EQ(cells[7], "B2 blank  fmt=General border=1,1,1,1");   // empty result: empty cell
    EXPECT_EQ(cells[8], "C2 number 42.0 fmt=General border=1,1,1,1");
    EXPECT_EQ(cells[9], "D2 blank  fmt=General border=1,1,1,1");   // unknown type (case matters)
    // The 22 characters reach just past "fmt=dd", so the rest of the date-time format is left
    // open. In the serial number 45358 is 07.03.2024 and .5 is noon.
    EXPECT_EQ(cells[10].substr(0, 22), "E2 date 45358.5 fmt=dd");
    EXPECT_EQ(cells[11], "F2 text D1 x fmt=General border=1,1,1,1");
}

TEST_F(XlsWriterTest, VatSplitWritesOneRowPerRate) {
    AddRow(0, 1, "D1", "P1", "6", "", "1", "2", "3");
    // This row has a total of 5 but no amounts per rate. It still gives three rows, all with 0:
    // the split neither spreads the total nor leaves out a rate without an amount.
    AddRow(0, 2, "D2", "P1", "5");
    std::string cols = Col("Ставка", "СТРОКА", "[СтавкаНДС]") + Col("Сумма", "СУММА", "[ПоЗакупке]");
    std::string xml = Pat(cols, "<Лист ПерваяСтрокаДанных=\"1\" ПерваяКолонкаДанных=\"1\" НазваниеЛиста=\"L\"/>",
                          "<Операция ДелитьОперациюПоНДС=\"ДА\"/>");
    ASSERT_EQ(Run(xml), Success());
    std::vector<std::string> cells = Cells(Dump());
    std::vector<std::string> values;
    // Formats and borders are cut off, as only the order of the rows and their values matter here.
    for (const std::string& c : cells) values.push_back(c.substr(0, c.find(" fmt=")));
    EXPECT_EQ(values, (std::vector<std::string>{"A1 text Ставка", "B1 text Сумма", "A2 text 0", "B2 number 1.0",
                                                "A3 text 10", "B3 number 2.0", "A4 text 20", "B4 number 3.0",
                                                "A5 text 0", "B5 number 0.0", "A6 text 10", "B6 number 0.0",
                                                "A7 text 20", "B7 number 0.0"}));
}

TEST_F(XlsWriterTest, GivenFileNameAndExistingFileReplaced) {
    AddRow(0, 1, "D1", "P1", "1");
    // The old content is no workbook, so the dump below can only succeed when the export replaced
    // it.
    out.Write("given.xls", "old");
    ASSERT_EQ(Run(Pat(Col("A", "СТРОКА", "x")), "given.xls"), Success("given.xls"));
    EXPECT_EQ(Dump("given.xls")[0], "sheet Данные");
}

// One pattern that must fail: its columns, its sheet element and the error text expected for it.
struct BadCase {
    const char* name;
    const char* columns;
    const char* sheet;
    const char* message;  // after the record context
};

// Takes the fixture from XlsWriterTest and only adds the parameter, so Run and the folder work as
// in the plain tests.
class XlsBadInputTest : public XlsWriterTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(XlsBadInputTest, FailsAndLeavesTheFileUntouched) {
    const BadCase& c = GetParam();
    // Stands at the path the export would write; finding "kept" at the end shows that a failed
    // export did not replace or truncate an earlier result.
    out.Write("out.xls", "kept");
    AddRow(0, 1, "D1", "P1", "1");
    const std::string res = Run(Pat(c.columns, c.sheet));
    // The failing record is named before the reason, so the row added above is needed: without a
    // record this part is missing from the message.
    const std::string expected = std::string("Ошибка : Строка Doctype=1 DocDate=02.03.2024 Doc_ID=1 DocNo=D1 : ") + c.message;
    // A message ending in ": " is followed by the reason, which is not checked.
    if (expected.ends_with(": ")) EXPECT_EQ(res.rfind(expected, 0), 0u) << res;
    else EXPECT_EQ(res, expected);
    EXPECT_EQ(ReadFileText(Path()), "kept");
}

// NoHeaderRow shows that a missing attribute is read as an empty string and then fails as a
// number. The name of a case becomes part of the test name, so it must be unique and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    BadInput, XlsBadInputTest,
    ::testing::Values(
        BadCase{"NoHeaderRow", "<К COLNAME=\"A\" COLTYPE=\"СТРОКА\" COLVALUE=\"x\"/>",
                "<Лист ПерваяКолонкаДанных=\"1\" НазваниеЛиста=\"L\"/>", "'' is not a valid integer value"},
        BadCase{"NoSheet", "<К COLNAME=\"A\" COLTYPE=\"СТРОКА\" COLVALUE=\"x\"/>", "", "Не найден узел Лист"},
        BadCase{"PointInASum", "<К COLNAME=\"A\" COLTYPE=\"СУММА\" COLVALUE=\"12.50\"/>",
                "<Лист ПерваяСтрокаДанных=\"1\" ПерваяКолонкаДанных=\"1\" НазваниеЛиста=\"L\"/>",
                "'12.50' is not a valid floating point value"},
        BadCase{"BadFormat", "<К COLNAME=\"A\" COLTYPE=\"СУММА\" COLVALUE=\"1\" COLFORMAT=\"abc\"/>",
                "<Лист ПерваяСтрокаДанных=\"1\" ПерваяКолонкаДанных=\"1\" НазваниеЛиста=\"L\"/>",
                "Ошибка форматирования, колонка A, формат abc: "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(XlsWriterTest, FailureWithoutARecordHasNoSpaceAfterTheColon) {
    // Neither the pattern nor the caller gives a file name and there are no rows, so no record
    // context stands between the colon and the reason.
    EXPECT_EQ(Run(Pat(Col("A", "СТРОКА", "x"), "<Лист/>", "<Операция/>", "")),
              "Ошибка :Не указан файл для выгрузки данных");
    EXPECT_TRUE(std::filesystem::is_empty(out.path()));
}

TEST_F(XlsWriterTest, UnknownObjectIsNamed) {
    AddRow(0, 1, "D1", "P1", "1");
    std::string xml = Pat(Col("A", "СТРОКА", "x"));
    // Replaces the 9 characters of OBJID="0". The pattern then offers only object 5, while the
    // record still asks for object 0, which is the number the message ends with.
    xml.replace(xml.find("OBJID=\"0\""), 9, "OBJID=\"5\"");
    EXPECT_EQ(Run(xml), "Ошибка : Строка Doctype=1 DocDate=02.03.2024 Doc_ID=1 DocNo=D1 : Не найден объект выгрузки : 0");
    EXPECT_FALSE(std::filesystem::exists(Path()));
}

}  // namespace
}  // namespace lgx
