// The written workbooks read back with libfreexl, a reader independent of xlrd.
#include <freexl.h>
#include <gtest/gtest.h>

#include <string>

#include "writers/xls/xls_file_writer.h"
#include "xls_test_support.h"

namespace lgx::xls {
namespace {

// Reads a generated .xls back and flattens each cell to a "type:value" string, so one comparison
// checks the stored type and the contents together. Both tests take the same path: fill a Sheet,
// write it with WriteXlsFile, open the file, assert Ok(), select worksheet 0, then call Cell().
// The selection has to come first, because libfreexl takes cell values and dimensions from the
// active sheet. The object holds the library handle from construction to destruction.
class FreeXl {
public:
    // The result code is kept for Ok(), so the test body can stop with ASSERT_TRUE before it uses
    // the handle.
    explicit FreeXl(const std::string& path) { rc_ = freexl_open(path.c_str(), &handle_); }
    ~FreeXl() { freexl_close(handle_); }
    bool Ok() const { return rc_ == FREEXL_OK; }
    const void* Handle() const { return handle_; }

    unsigned Info(unsigned short what) const {
        unsigned info = 0;
        EXPECT_EQ(freexl_get_info(handle_, what, &info), FREEXL_OK);
        return info;
    }

    // "type:value" of a cell of the active sheet.
    std::string Cell(unsigned row, unsigned short col) const {
        FreeXL_CellValue v;
        // A failed read becomes an ordinary string, so it shows up as a mismatch against the
        // expected cell.
        if (freexl_get_cell_value(handle_, row, col, &v) != FREEXL_OK) return "error";
        switch (v.type) {
            case FREEXL_CELL_NULL: return "null";
            case FREEXL_CELL_INT: return "int:" + std::to_string(v.value.int_value);
            case FREEXL_CELL_DOUBLE: {
                char buf[64];
                // Seventeen significant digits identify a double exactly: 1.0 / 3 prints as
                // 0.33333333333333331, while 12.5 stays short because %g drops trailing zeros.
                std::snprintf(buf, sizeof buf, "double:%.17g", v.value.double_value);
                return buf;
            }
            case FREEXL_CELL_TEXT:
            // Inline text and shared-string text give the same prefix, so the tests do not depend
            // on where the text is stored.
            case FREEXL_CELL_SST_TEXT: return std::string("text:") + v.value.text_value;
            case FREEXL_CELL_DATE: return std::string("date:") + v.value.text_value;
            case FREEXL_CELL_DATETIME: return std::string("datetime:") + v.value.text_value;
            case FREEXL_CELL_TIME: return std::string("time:") + v.value.text_value;
        }
        return "unknown";
    }

private:
    const void* handle_ = nullptr;
    int rc_;
};

TEST(FreeXlRead, CellValuesTypesAndWorkbookInfo) {
    test::TempDir dir;
    Sheet sheet("Остатки аптек");
    const StyleId thin = sheet.AddStyle({Border::Thin, "General"});
    const StyleId money = sheet.AddStyle({Border::Thin, "0.00"});
    sheet.SetText(0, 0, "Аптека №1 «Здоровье»", thin);
    sheet.SetNumber(0, 1, 42, thin);
    sheet.SetNumber(0, 2, 12.5, money);
    sheet.SetNumber(0, 3, 1.0 / 3, money);
    // Day 45000 is 15.03.2023, and the .75 in the next cell is 18:00. Both use a "General" style,
    // yet must be recognised as dates.
    sheet.SetDate(0, 4, DateTime{45000}, thin);
    sheet.SetDateTime(0, 5, DateTime{45000.75}, thin);
    sheet.SetEmpty(1, 0, thin);
    sheet.SetText(1, 1, "Latin only");
    const auto file = dir / "f.xls";
    WriteXlsFile(sheet, file.string());

    FreeXl x(file.string());
    ASSERT_TRUE(x.Ok());
    EXPECT_EQ(x.Info(FREEXL_BIFF_VERSION), unsigned{FREEXL_BIFF_VER_8});
    EXPECT_EQ(x.Info(FREEXL_BIFF_CODEPAGE), unsigned{FREEXL_BIFF_UTF16LE});
    EXPECT_EQ(x.Info(FREEXL_BIFF_DATEMODE), unsigned{FREEXL_BIFF_DATEMODE_1900});
    EXPECT_EQ(x.Info(FREEXL_BIFF_SHEET_COUNT), 1u);
    // The two distinct cell texts are A1 and B2; the sheet name is not counted.
    EXPECT_EQ(x.Info(FREEXL_BIFF_STRING_COUNT), 2u);
    const char* name = nullptr;
    ASSERT_EQ(freexl_get_worksheet_name(x.Handle(), 0, &name), FREEXL_OK);
    EXPECT_STREQ(name, "Остатки аптек");
    ASSERT_EQ(freexl_select_active_worksheet(x.Handle(), 0), FREEXL_OK);
    unsigned rows = 0;
    unsigned short cols = 0;
    ASSERT_EQ(freexl_worksheet_dimensions(x.Handle(), &rows, &cols), FREEXL_OK);
    // Dimensions are counts, not last indices: row index 1 gives 2 and column index 5 gives 6.
    EXPECT_EQ(rows, 2u);
    EXPECT_EQ(cols, 6u);

    EXPECT_EQ(x.Cell(0, 0), "text:Аптека №1 «Здоровье»");
    // Whole numbers come back as int and fractional ones as double, though both were set through
    // SetNumber.
    EXPECT_EQ(x.Cell(0, 1), "int:42");
    EXPECT_EQ(x.Cell(0, 2), "double:12.5");
    EXPECT_EQ(x.Cell(0, 3), "double:0.33333333333333331");
    EXPECT_EQ(x.Cell(0, 4), "date:2023-03-15");
    EXPECT_EQ(x.Cell(0, 5), "datetime:2023-03-15 18:00:00");
    EXPECT_EQ(x.Cell(1, 0), "null");
    EXPECT_EQ(x.Cell(1, 1), "text:Latin only");
}

TEST(FreeXlRead, ManyLongTextsAcrossContinueRecords) {
    test::TempDir dir;
    Sheet sheet("Тексты");
    std::vector<std::string> texts;
    for (int i = 0; i < 800; ++i) {
        std::string t = "№" + std::to_string(i);
        // Rows carry from 1 to 60 repeats. The leading "№" lies outside Latin-1, so even the
        // "tablets" rows need two bytes a character.
        for (int k = 0; k < 1 + i % 60; ++k) t += i % 2 ? " Парацетамол таблетки 500 мг" : " tablets";
        texts.push_back(t);
        sheet.SetText(static_cast<uint32_t>(i), 0, t);
    }
    const auto file = dir / "t.xls";
    WriteXlsFile(sheet, file.string());

    FreeXl x(file.string());
    ASSERT_TRUE(x.Ok());
    ASSERT_EQ(freexl_select_active_worksheet(x.Handle(), 0), FREEXL_OK);
    for (size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(x.Cell(static_cast<unsigned>(i), 0), "text:" + texts[i]) << i;
}

}  // namespace
}  // namespace lgx::xls
