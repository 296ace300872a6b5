/*
 * Checks the removal of temporaries that killed runs left beside a target. Such a name is a dot,
 * the target's file name, another dot and six letters or digits. A live writer holds a lock on its
 * temporary, so one that nobody has locked counts as abandoned. RemoveStaleTemporaries is first
 * called directly, then through TReplacingFile and ExclusiveFile::CreateTempBeside, which clean up
 * as they create their own temporary. The last test covers writing through a stdio stream.
 */
#include "platform/stale_temporaries.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/exclusive_file.h"
#include "platform/replacing_file.h"
#include "support/temp_dir.h"

namespace lgx {
namespace {

using lgx::test::ReadFileText;
using lgx::test::TempDir;

// The names to be kept each miss the pattern in one point: three or seven characters instead of
// six, no leading dot, a character that is neither letter nor digit, another target, or a further
// suffix.
TEST(StaleTemporariesTest, OnlyUnheldTemporariesOfTheSameTargetGo) {
    TempDir dir;
    const std::string target = dir / "out.txt";
    dir.Write("out.txt", "result");
    dir.Write(".out.txt.a1B2c3", "left by a killed run");
    dir.Write(".out.txt.zzzzzz", "left by another killed run");
    // Names that only look alike belong to somebody else.
    for (const char* other : {".out.txt.abc", ".out.txt.abcdefg", "out.txt.abcdef", ".out.txt.ab-cd_", ".other.txt.abcdef",
                              ".out.txt.abcdef.bak"})
        dir.Write(other, "keep");
    // A temporary that a live writer holds is still being written.
    const std::string held = dir.Write(".out.txt.HELD01", "being written");
    // flock belongs to the open file description, so this lock also stops a second open within the
    // same process.
    const int fd = ::open(held.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);

    EXPECT_EQ(RemoveStaleTemporaries(target), 2);
    ::close(fd);
    EXPECT_FALSE(std::filesystem::exists(dir / ".out.txt.a1B2c3"));
    EXPECT_FALSE(std::filesystem::exists(dir / ".out.txt.zzzzzz"));
    EXPECT_TRUE(std::filesystem::exists(held));
    EXPECT_EQ(ReadFileText(target), "result");
    for (const char* other : {".out.txt.abc", ".out.txt.abcdefg", "out.txt.abcdef", ".out.txt.ab-cd_", ".other.txt.abcdef",
                              ".out.txt.abcdef.bak"})
        EXPECT_EQ(ReadFileText(dir / other), "keep") << other;
}

TEST(StaleTemporariesTest, ALinkOfATemporaryNameIsNotFollowed) {
    TempDir dir;
    const std::string elsewhere = dir.Write("precious.txt", "precious");
    // "link01" has the right six characters, so the name alone would qualify; being a link is what
    // keeps it.
    std::filesystem::create_symlink(elsewhere, dir / ".out.txt.link01");
    EXPECT_EQ(RemoveStaleTemporaries(dir / "out.txt"), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / ".out.txt.link01"));
    EXPECT_EQ(ReadFileText(elsewhere), "precious");
}

// Both kinds of temporary file clear what a killed run of the same target
// left, and keep each other's live temporaries.
TEST(StaleTemporariesTest, WritersRemoveTheLeftoversOfTheirTarget) {
    TempDir dir;
    const std::string txt = dir / "a.txt";
    const std::string dbf = dir / "b.dbf";
    dir.Write(".a.txt.OLD123", "stale");
    dir.Write(".b.dbf.OLD456", "stale");

    TReplacingFile f;
    ASSERT_TRUE(f.Open(txt));
    EXPECT_FALSE(std::filesystem::exists(dir / ".a.txt.OLD123"));
    EXPECT_TRUE(IsTempNameOf(std::filesystem::path(f.TempPath()).filename().string(), txt));
    // The writer's own temporary is held: a second writer of the target keeps it.
    TReplacingFile second;
    // Opening runs the clean-up again, this time with the first writer's temporary in the folder.
    ASSERT_TRUE(second.Open(txt));
    EXPECT_TRUE(std::filesystem::exists(f.TempPath()));
    second.Discard();
    ASSERT_TRUE(f.Write("new", 3));
    ASSERT_TRUE(f.Commit());
    EXPECT_EQ(ReadFileText(txt), "new");

    std::string temp;
    ExclusiveFile table = ExclusiveFile::CreateTempBeside(dbf, temp);
    EXPECT_FALSE(std::filesystem::exists(dir / ".b.dbf.OLD456"));
    EXPECT_TRUE(IsTempNameOf(std::filesystem::path(temp).filename().string(), dbf));
    // This temporary is never put in place of a target, so the test closes and deletes it.
    table.Close();
    std::filesystem::remove(temp);
}

TEST(StaleTemporariesTest, StreamWritesReachTheTargetOnCommit) {
    TempDir dir;
    const std::string path = dir.Write("c.xls", "old");
    TReplacingFile f;
    ASSERT_TRUE(f.Open(path));
    std::FILE* s = f.Stream();
    ASSERT_NE(s, nullptr);
    // Repeated calls share one stream, and with it the buffer and the position.
    EXPECT_EQ(f.Stream(), s);
    std::fputs("buffered", s);
    // Going back to the start turns "buffered" into "Buffered". Commit must flush the stream
    // first, or the target would lack text still in the buffer.
    std::fseek(s, 0, SEEK_SET);
    std::fputs("B", s);
    EXPECT_EQ(ReadFileText(path), "old");
    ASSERT_TRUE(f.Commit());
    EXPECT_EQ(ReadFileText(path), "Buffered");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

}  // namespace
}  // namespace lgx
