// A DBF table written on Windows into a Cyrillic folder, in both code pages,
// reads back here; with LGX_READBACK_DIR set it is also left there for the
// Linux readers (scripts/test-win.sh reads it with dbfread).
#include <gtest/gtest.h>

#include "infra/text_encoder.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/temp_dir.h"
#include "writers/dbf/dbf_table.h"
#include "writers/dbf/dbf_test_reader.h"

namespace lgx {
namespace {

TEST(DbfWindows, TableInACyrillicFolderReadsBackInItsCodePage) {
    test::TempDir dir;
    const std::string folder = dir.dir() + "Выгрузка";
    ASSERT_TRUE(OsForceDirectories(folder));
    for (bool oem : {false, true}) {
        const std::string path = folder + (oem ? "\\Товары866.dbf" : "\\Товары1251.dbf");
        TDbfTable t;
        t.SetFileName(path);
        t.SetVersion(TDbfVersion::DBase3);
        t.SetOem(oem);
        t.SetCreationDate(2024, 3, 7);
        t.AddField("NAME", 'C', 20);
        t.AddField("SUM", 'N', 12, 2);
        t.Create();
        t.Append();
        t.SetText("NAME", "Аспирин");
        t.SetText("SUM", "5");
        t.Post();
        t.Append();
        t.SetText("NAME", "Бинт ёж");
        t.SetText("SUM", "-1234,5");
        t.Post();
        t.Close();

        const auto f = test::ReadDbf(path, /*closed=*/true);
        EXPECT_EQ(f.recordCount, 2u);
        const std::string name = TTextEncoder(oem ? CodePage::Oem866 : CodePage::Ansi1251).Encode("Бинт ёж");
        EXPECT_NE(std::string(f.bytes.begin(), f.bytes.end()).find(name), std::string::npos);

        const std::string keep = GetEnvVar("LGX_READBACK_DIR");
        if (!keep.empty()) {
            ASSERT_TRUE(OsCopyFile(path, IncludeTrailingPathDelimiter(keep) + (oem ? "sample866.dbf" : "sample1251.dbf")));
        }
    }
}

}  // namespace
}  // namespace lgx
