/*
 * Checks TReplacingFile, which gathers writes in a temporary file beside the target and puts it in
 * the target's place on Commit. Until then the target keeps its old content, and a writer that
 * fails or is destroyed without a commit takes its temporary with it. The tests prove this by
 * counting the entries of the folder, where a forgotten temporary would show.
 */
#include "platform/replacing_file.h"

#include <chrono>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/temp_dir.h"

namespace lgx {
namespace {

using lgx::test::ReadFileText;
using lgx::test::TempDir;

// Hidden names count too, so a temporary starting with a dot is not missed.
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
    // The block above ended without a commit, so the destructor had to remove the temporary.
    EXPECT_EQ(Entries(dir.path()), 0u);
}

TEST(ReplacingFileTest, MissingFolderAndReadOnlyTargetFail) {
    TempDir dir;
    TReplacingFile f;
    EXPECT_FALSE(f.Open(dir / "missing/c.txt"));
    EXPECT_NE(LastOsErrorCode(), 0);
    const std::string ro = dir.Write("ro.txt", "keep");
    ASSERT_TRUE(SetReadOnlyFile(ro, true));
    // The refusal comes already at Open, before any data is written, and the one entry counted
    // below is the read-only file itself.
    EXPECT_FALSE(f.Open(ro));
    EXPECT_EQ(ReadFileText(ro), "keep");
    EXPECT_EQ(Entries(dir.path()), 1u);
}

// A download: the remote date is given before the rename, so the target never
// shows the moment of the copy.
TEST(ReplacingFileTest, WriteTimeReachesTheTarget) {
    TempDir dir;
    const std::string path = dir.Write("d.bin", "old");
    TReplacingFile f;
    ASSERT_TRUE(f.Open(path));
    ASSERT_TRUE(f.Write("dated", 5));
    const int64_t t = 1577934246;  // 02.01.2020 03:04:06 UTC
    f.SetWriteTime(t);
    ASSERT_TRUE(f.Commit());
    EXPECT_EQ(ReadFileText(path), "dated");
    // The file clock may count from another epoch than Unix time, so the value is converted to the
    // system clock before the seconds are compared.
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::file_clock::to_sys(std::filesystem::last_write_time(path)).time_since_epoch()).count();
    EXPECT_EQ(secs, t);
    EXPECT_EQ(Entries(dir.path()), 1u);
}

// A target that cannot be replaced (a folder of that name): the commit fails
// with the system's reason and removes its temporary.
TEST(ReplacingFileTest, FailedCommitRemovesTheTemporary) {
    TempDir dir;
    const std::string path = dir / "taken";
    ASSERT_TRUE(OsForceDirectories(path));
    TReplacingFile f;
    // Opening works because the temporary has a name of its own; the clash with the folder appears
    // only at the commit.
    ASSERT_TRUE(f.Open(path));
    ASSERT_TRUE(f.Write("x", 1));
    f.SetWriteTime(1577934246);
    EXPECT_FALSE(f.Commit());
    EXPECT_NE(LastOsErrorCode(), 0);
    EXPECT_TRUE(f.TempPath().empty());
    // The remaining entry is the folder "taken".
    EXPECT_EQ(Entries(dir.path()), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

}  // namespace
}  // namespace lgx
