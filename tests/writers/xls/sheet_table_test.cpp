// Column typing of evaluated texts and the header/data table layout, read back
// from a written workbook.
#include "writers/xls/sheet_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "infra/format.h"
#include "writers/xls/cell_typing.h"
#include "writers/xls/xls_error.h"
#include "writers/xls/xls_file_writer.h"
#include "xls_test_support.h"

namespace lgx::xls {
namespace {

using ::testing::Contains;
using ::testing::Not;

// Follows an evaluated text on its way into a bordered table cell: ColumnTypeFromName maps the
// type name, FormatStr turns the text into a CellValue, and SheetTable places the values under a
// header with each column's format. The FormatStr tests look at the conversion alone. The layout
// test writes a real workbook and checks its dump, so positions, formats and borders are those
// found in the file.
TEST(FormatStr, TypesTextByColumnType) {
    struct Case {
        const char* colType;
        const char* text;
        CellValue expected;
    };
    // Type names match exactly, in upper case. Text columns keep their input as it is, including
    // leading zeros and a lone space, while numeric columns read a comma as the decimal point.
    for (const Case& c : std::initializer_list<Case>{
             {"СТРОКА", "000123", CellValue::OfText("000123")},
             {"СТРОКА", " ", CellValue::OfText(" ")},
             {"СУММА", "12,50", CellValue::OfNumber(12.5)},
             {"СУММА", "-0,05", CellValue::OfNumber(-0.05)},
             {"ЧИСЛО", "42", CellValue::OfNumber(42)},
             {"ЧИСЛО", "-2147483648", CellValue::OfNumber(-2147483648.0)},
             {"ДАТА", "15.03.2023", CellValue::OfDate(DateTime{45000})},
             {"ДАТА_ВРЕМЯ", "15.03.2023 18:00:00", CellValue::OfDateTime(DateTime{45000.75})},
             {"ДАТА_ВРЕМЯ", "15.03.2023", CellValue::OfDateTime(DateTime{45000})},
             // Empty results and unknown types give empty cells.
             {"СУММА", "", CellValue{}},
             {"ДАТА", "", CellValue{}},
             {"СТРОКА", "", CellValue{}},
             {"ТЕКСТ", "abc", CellValue{}},
             {"строка", "abc", CellValue{}},
             {"", "12,5", CellValue{}},
         }) {
        EXPECT_EQ(FormatStr(c.text, ColumnTypeFromName(c.colType)), c.expected) << c.colType << " " << c.text;
    }
}

TEST(FormatStr, TextsThatDoNotConvertFailWithTheConversionError) {
    struct Case {
        const char* colType;
        const char* text;
        const char* message;
    };
    // Each text is close to a valid one: "12.50" has a point for the comma, 2147483648 is one
    // above the signed 32-bit range whose lower end is accepted above, 31.02 is a day that does
    // not exist, and 25 is no hour.
    for (const Case& c : std::initializer_list<Case>{
             {"СУММА", "12.50", "'12.50' is not a valid floating point value"},
             {"СУММА", "abc", "'abc' is not a valid floating point value"},
             {"ЧИСЛО", "12,5", "'12,5' is not a valid integer value"},
             {"ЧИСЛО", "2147483648", "'2147483648' is not a valid integer value"},
             {"ДАТА", "31.02.2023", "'31.02.2023' is not a valid date"},
             {"ДАТА_ВРЕМЯ", "15.03.2023 25:00", "'15.03.2023 25:00' is not a valid date and time"},
         }) {
        try {
            FormatStr(c.text, ColumnTypeFromName(c.colType));
            ADD_FAILURE() << c.text;
        } catch (const EConvertError& e) {
            // The whole message is compared, including the rejected text in its quotes.
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(SheetTable, HeaderAtTheGivenCornerAndDataBelowIt) {
    // "ПерваяСтрокаДанных" = 3 and "ПерваяКолонкаДанных" = 2 with three columns.
    test::TempDir dir;
    Sheet sheet("Выгрузка");
    // The corner is given as row, then column, both counted from 1, whereas Sheet itself counts
    // from 0. Here 3, 2 puts the first header cell at B3.
    SheetTable table(sheet, 3, 2,
                     {TableColumn::FromPattern("Документ", ""), TableColumn::FromPattern("Сумма", "0,00"),
                      TableColumn::FromPattern("Дата", "ДД.ММ.ГГГГ")});
    const std::vector<CellValue> first{FormatStr("П-15", ColumnType::Text), FormatStr("12,50", ColumnType::Sum),
                                       FormatStr("15.03.2023", ColumnType::Date)};
    table.AddRow(first);
    table.AddRow({});  // a row with nothing in it keeps its borders
    // An empty sum and a value of type None both become empty cells, so C6 and D6 come out blank
    // but keep their column's format.
    const std::vector<CellValue> third{FormatStr("П-16", ColumnType::Text), FormatStr("", ColumnType::Sum),
                                       FormatStr("x", ColumnType::None)};
    table.AddRow(third);
    // The header is not counted, but the row added without values is.
    EXPECT_EQ(table.RowCount(), 3u);
    WriteXlsFile(sheet, (dir / "t.xls").string());

    const auto lines = test::DumpXls(dir / "t.xls");
    // The header in row 3 and three data rows make 6 rows, and the last column, D, makes 4.
    // Borders are listed per side: 2 is the medium line of the header, 1 the thin line of the
    // data. Header cells are "General" even where the column has a format.
    for (const char* expected : {
             "dims 6 4",
             "cell B3 text Документ fmt=General border=2,2,2,2",
             "cell C3 text Сумма fmt=General border=2,2,2,2",
             "cell D3 text Дата fmt=General border=2,2,2,2",
             "cell B4 text П-15 fmt=General border=1,1,1,1",
             "cell C4 number 12.5 fmt=0.00 border=1,1,1,1",
             "cell D4 date 45000.0 fmt=dd.mm.yyyy border=1,1,1,1",
             "cell B5 blank  fmt=General border=1,1,1,1",
             "cell C5 blank  fmt=0.00 border=1,1,1,1",
             "cell D5 blank  fmt=dd.mm.yyyy border=1,1,1,1",
             "cell B6 text П-16 fmt=General border=1,1,1,1",
             "cell C6 blank  fmt=0.00 border=1,1,1,1",
             "cell D6 blank  fmt=dd.mm.yyyy border=1,1,1,1",
         })
        EXPECT_THAT(lines, Contains(expected));
    // Nothing above the header row or left of the first column.
    for (const auto& line : lines) {
        // A search with rfind from position 0 can match only at the start of the line, so this is
        // a prefix test.
        EXPECT_EQ(line.rfind("cell A", 0), std::string::npos) << line;
        // The space after B2 keeps cells such as B20 from matching.
        EXPECT_EQ(line.rfind("cell B2 ", 0), std::string::npos) << line;
    }
}

TEST(SheetTable, RejectsCornersOutsideTheSheetAndUnusableFormats) {
    Sheet sheet("Лист1");
    // Counting starts at 1, so 0 is refused as a row here and as a column in the next line.
    EXPECT_THROW(SheetTable(sheet, 0, 1, {}), ESheetError);
    EXPECT_THROW(SheetTable(sheet, 1, 0, {}), ESheetError);
    try {
        // A bad pattern fails as soon as the column is described, before a table exists.
        TableColumn::FromPattern("Сумма", "0,00 руб");
        ADD_FAILURE();
    } catch (const ENumberFormatError& e) {
        EXPECT_THAT(e.what(), ::testing::StartsWith("Ошибка форматирования, колонка Сумма, формат 0,00 руб: "));
    }
}

}  // namespace
}  // namespace lgx::xls
