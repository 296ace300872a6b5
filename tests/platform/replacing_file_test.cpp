#include "platform/replacing_file.h"

#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/temp_dir.h"

namespace lgx {
namespace {

using lgx::test::ReadFileText;
using lgx::test::TempDir;

size_t Entries(const std::filesystem::path& dir) {
    size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(dir); it != std::filesystem::directory_iterator(); ++it) ++n;
    return n;
}

TEST(ReplacingFileTest, CommitReplacesTheTargetAtOnce) {
    TempDir dir;
    const std::string path = dir.Write("a.txt", "old");
    TReplacingFile f;
    ASSERT_TRUE(f.Open(path));
    ASSERT_TRUE(f.Write("new ", 4));
    EXPECT_EQ(ReadFileText(path), "old");  // untouched until the commit
    ASSERT_TRUE(f.Write("text", 4));
    ASSERT_TRUE(f.Commit());
    EXPECT_EQ(ReadFileText(path), "new text");
    EXPECT_EQ(Entries(dir.path()), 1u);
}

TEST(ReplacingFileTest, UncommittedDataLeavesNothing) {
    TempDir dir;
    {
        TReplacingFile f;
        ASSERT_TRUE(f.Open(dir / "b.txt"));
        ASSERT_TRUE(f.Write("partial", 7));
        EXPECT_TRUE(std::filesystem::exists(f.TempPath()));
    }
    EXPECT_EQ(Entries(dir.path()), 0u);
}

TEST(ReplacingFileTest, MissingFolderAndReadOnlyTargetFail) {
    TempDir dir;
    TReplacingFile f;
    EXPECT_FALSE(f.Open(dir / "missing/c.txt"));
    EXPECT_NE(LastOsErrorCode(), 0);
    const std::string ro = dir.Write("ro.txt", "keep");
    ASSERT_TRUE(SetReadOnlyFile(ro, true));
    EXPECT_FALSE(f.Open(ro));
    EXPECT_EQ(ReadFileText(ro), "keep");
    EXPECT_EQ(Entries(dir.path()), 1u);
}

}  // namespace
}  // namespace lgx
