#include "writers/xls/xls_file_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "writers/xls/xls_error.h"
#include "xls_test_support.h"

namespace lgx::xls {
namespace {

using test::DumpXls;
using test::TempDir;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::StartsWith;

DateTime Days(double d) { return DateTime{d}; }

TEST(XlsFileWriter, CellsReadBackWithTypesFormatsAndBorders) {
    TempDir dir;
    Sheet sheet("Выгрузка");
    const StyleId header = sheet.AddStyle({Border::Medium, "General"});
    const StyleId thin = sheet.AddStyle({Border::Thin, "General"});
    const StyleId money = sheet.AddStyle({Border::Thin, "0.00"});
    const StyleId date = sheet.AddStyle({Border::Thin, "dd.mm.yyyy"});
    sheet.SetText(2, 1, "Номер", header);
    sheet.SetText(2, 2, "Сумма", header);
    sheet.SetText(2, 3, "Дата", header);
    sheet.SetText(2, 4, "Время", header);
    sheet.SetText(3, 1, "000123", thin);
    sheet.SetNumber(3, 2, 12.5, money);
    sheet.SetDate(3, 3, Days(45000), date);
    sheet.SetDateTime(3, 4, Days(45000.75), thin);
    sheet.SetEmpty(4, 1, thin);
    sheet.SetNumber(4, 2, -1234567.891, money);
    sheet.SetDate(4, 3, Days(45001), thin);
    sheet.SetNumber(4, 4, 7, thin);
    const auto file = dir / "out.xls";
    WriteXlsFile(sheet, file.string());

    const auto lines = DumpXls(file);
    EXPECT_THAT(lines, Contains("sheet Выгрузка"));
    EXPECT_THAT(lines, Contains("dims 5 5"));
    for (const char* expected : {
             "cell B3 text Номер fmt=General border=2,2,2,2",
             "cell E3 text Время fmt=General border=2,2,2,2",
             "cell B4 text 000123 fmt=General border=1,1,1,1",
             "cell C4 number 12.5 fmt=0.00 border=1,1,1,1",
             "cell D4 date 45000.0 fmt=dd.mm.yyyy border=1,1,1,1",
             "cell E4 date 45000.75 fmt=dd.mm.yyyy h:mm border=1,1,1,1",
             "cell B5 blank  fmt=General border=1,1,1,1",
             "cell C5 number -1234567.891 fmt=0.00 border=1,1,1,1",
             "cell D5 date 45001.0 fmt=dd.mm.yyyy border=1,1,1,1",
             "cell E5 number 7.0 fmt=General border=1,1,1,1",
         })
        EXPECT_THAT(lines, Contains(expected));
}

}  // namespace
}  // namespace lgx::xls
