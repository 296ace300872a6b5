/*
 * Checks the file helpers against real files on disk, apart from the mask matching, which works on
 * strings alone. The tests that touch the disk build their files in a TempDir of their own, so
 * they share no state. The helpers tested here report failure by returning false, and the cause is
 * read through LastOsErrorCode() right after the failing call, before another call can replace it.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/temp_dir.h"

namespace lgx {
namespace {

TEST(Files, MaskMatching) {
    struct Case { const char* name; const char* mask; bool match; };
    // "Ledgrix_2024.log" fails because the mask needs a second underscore after the one in
    // "Ledgrix_", while "Ledgrix_.log" passes because "*" also takes an empty run. "*.*" accepts
    // "noext" although the name has no dot.
    const Case cases[] = {
        {"Ledgrix_2024_05.log", "Ledgrix_****_**.log", true},
        {"Ledgrix_2024_05_01.log", "Ledgrix_****_**.log", true},  // "*" takes any run
        {"Ledgrix_2024.log", "Ledgrix_****_**.log", false},
        {"Ledgrix_.log", "Ledgrix_*.log", true},
        {"a.txt", "?.txt", true},     {"ab.txt", "?.txt", false},
        {"noext", "*.*", true},       {"x.dbf", "*.DBF", false},  // Linux names are case-sensitive
        {"x.dbf", "*", true},         {"", "*", true},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
}

TEST(Files, ReadOnlyFileIsNeitherDeletedNorReplaced) {
    test::TempDir tmp;
    std::string ro = tmp.Write("ro.txt", "keep");
    std::string src = tmp.Write("src.txt", "new");
    ASSERT_TRUE(SetReadOnlyFile(ro, true));
    EXPECT_TRUE(IsReadOnlyFile(ro));
    EXPECT_FALSE(OsDeleteFile(ro));
    EXPECT_NE(LastOsErrorCode(), 0);
    EXPECT_FALSE(OsCopyFile(src, ro));
    EXPECT_FALSE(OsMoveFile(src, ro));
    // The refused copy and move must also leave the old content whole, not cut to zero length.
    EXPECT_EQ(test::ReadFileText(ro), "keep");
    // Clearing the flag lets the same delete succeed, which shows that the flag alone blocked it.
    ASSERT_TRUE(SetReadOnlyFile(ro, false));
    EXPECT_TRUE(OsDeleteFile(ro));
}

TEST(Files, CopyMoveDeleteAndTheirErrors) {
    test::TempDir tmp;
    std::string a = tmp.Write("a.txt", "A");
    std::string b = tmp.Write("b.txt", "B");
    EXPECT_TRUE(OsCopyFile(a, b));
    EXPECT_EQ(test::ReadFileText(b), "A");
    std::string c = tmp / "c.txt";
    EXPECT_TRUE(OsMoveFile(b, c));
    EXPECT_FALSE(FileExists(b));
    EXPECT_TRUE(OsMoveFile(c, a));  // replaces
    EXPECT_EQ(test::ReadFileText(a), "A");
    EXPECT_FALSE(OsDeleteFile(tmp / "none"));
    EXPECT_EQ(LastOsErrorCode(), ENOENT);
    EXPECT_FALSE(OsCopyFile(tmp / "none", b));
    EXPECT_FALSE(OsMoveFile(tmp / "none", b));
    EXPECT_FALSE(OsDeleteFile(tmp.dir()));  // a folder is not a file
}

TEST(Files, FlushOfAClosedFileAndOfAMissingOne) {
    test::TempDir tmp;
    const std::string a = tmp.Write("a.xls", "content");
    EXPECT_TRUE(OsFlushFile(a)) << OsErrorText(LastOsErrorCode());
    EXPECT_EQ(test::ReadFileText(a), "content");
    EXPECT_FALSE(OsFlushFile(tmp / "none"));
    EXPECT_EQ(LastOsErrorCode(), ENOENT);
}

TEST(Files, MoveAcrossFileSystemsCopiesAndDeletes) {
    // /dev/shm is a separate tmpfs on Linux; skip where it is not.
    std::error_code ec;
    if (!std::filesystem::is_directory("/dev/shm", ec)) GTEST_SKIP() << "no /dev/shm";
    test::TempDir tmp;
    std::string src = tmp.Write("x.bin", std::string(100000, 'x'));
    // The process id keeps test processes running in parallel off each other's file.
    std::string dst = "/dev/shm/lgx_move_test_" + std::to_string(::getpid());
    ASSERT_TRUE(OsMoveFile(src, dst)) << OsErrorText(LastOsErrorCode());
    EXPECT_FALSE(FileExists(src));
    EXPECT_EQ(test::ReadFileText(dst).size(), 100000u);
    // The target lies outside the TempDir, so it is removed by hand.
    std::filesystem::remove(dst, ec);
}

TEST(Files, ForceDirectoriesAndListing) {
    test::TempDir tmp;
    std::string deep = tmp / "a/b/c";
    EXPECT_TRUE(OsForceDirectories(deep));
    EXPECT_TRUE(DirectoryExists(deep));
    EXPECT_TRUE(OsForceDirectories(deep));  // existing is fine
    std::string file = tmp.Write("f", "");
    // "f" is a regular file, so no folder can be made beneath it.
    EXPECT_FALSE(OsForceDirectories(file + "/sub"));
    std::vector<DirEntry> list;
    ASSERT_TRUE(ListDirectory(tmp.dir(), list));
    // Directory order is unspecified, so the entries are sorted before they are checked by index.
    std::sort(list.begin(), list.end(), [](auto& x, auto& y) { return x.name < y.name; });
    // Two entries, "a" and "f": "." and ".." are left out, and the nested "b" and "c" are not
    // listed.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "a");
    EXPECT_TRUE(list[0].isDir);
    EXPECT_FALSE(list[1].isDir);
    EXPECT_FALSE(ListDirectory(tmp / "missing", list));
}

}  // namespace
}  // namespace lgx
