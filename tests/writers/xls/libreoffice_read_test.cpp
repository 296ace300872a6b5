// One workbook converted to CSV by LibreOffice headless: the values as another
// spreadsheet application shows them, with their number formats applied.
#include <gtest/gtest.h>

#include <string>

#include "writers/xls/xls_file_writer.h"
#include "xls_test_support.h"

namespace lgx::xls {
namespace {

// Writes one sheet, has soffice convert it inside a temporary directory and compares the whole
// CSV. Since the CSV holds displayed text, value and number format are checked together: 2 under
// "0.000" must appear as 2.000.
TEST(LibreOfficeRead, ConvertsToCsvWithFormatsApplied) {
    test::TempDir dir;
    Sheet sheet("Движение");
    const StyleId header = sheet.AddStyle({Border::Medium, "General"});
    const StyleId thin = sheet.AddStyle({Border::Thin, "General"});
    const StyleId money = sheet.AddStyle({Border::Thin, "0.00"});
    const StyleId quantity = sheet.AddStyle({Border::Thin, "0.000"});
    sheet.SetText(2, 1, "Товар", header);
    sheet.SetText(2, 2, "Кол-во", header);
    sheet.SetText(2, 3, "Сумма", header);
    sheet.SetText(2, 4, "Дата", header);
    sheet.SetText(2, 5, "Время", header);
    sheet.SetText(3, 1, "Анальгин, \"таб.\"", thin);
    sheet.SetNumber(3, 2, 2, quantity);
    sheet.SetNumber(3, 3, 12.5, money);
    sheet.SetDate(3, 4, DateTime{45000}, thin);
    sheet.SetDateTime(3, 5, DateTime{45000.75}, thin);
    sheet.SetEmpty(4, 1, thin);
    // The leading zero survives only if the cell is stored as text.
    sheet.SetText(4, 2, "0123", thin);
    const auto file = dir / "lo.xls";
    WriteXlsFile(sheet, file.string());

    // A profile of its own keeps the conversion apart from the user's LibreOffice settings.
    const std::string profile = "file://" + (dir / "profile").string();
    // In the filter options 44 and 34 are the ASCII codes of the comma separator and the double
    // quote.
    test::Run("cd " + test::Quote(dir.Path()) + " && soffice -env:UserInstallation=" + profile +
              " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir " +
              test::Quote(dir.Path()) + " lo.xls >/dev/null 2>&1");
    // Cells start at row index 2 and column index 1, hence two blank lines and a leading comma.
    EXPECT_EQ(test::ReadFile(dir / "lo.csv"),
              ",,,,,\n"
              ",,,,,\n"
              ",Товар,Кол-во,Сумма,Дата,Время\n"
              ",\"Анальгин, \"\"таб.\"\"\",2.000,12.50,15.03.2023,15.03.2023 18:00\n"
              ",,0123,,,\n");
}

}  // namespace
}  // namespace lgx::xls
