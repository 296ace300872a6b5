/*
 * Tests replacing several files as one set: new contents are staged in hidden temporaries beside
 * their targets, and CommitAll renames them into place. The tests stage through Copy, or through
 * Create for a file written piece by piece, then commit, discard or provoke a failure. Afterwards
 * they compare both the file contents and the full folder listing, since a leftover temporary
 * shows only in the listing. Failures before the first rename must leave the old set whole; a
 * failure during the renames must report how far they got.
 */
#include "platform/staged_file_set.h"

#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/temp_dir.h"

namespace lgx {
namespace {

using lgx::test::ReadFileText;
using lgx::test::TempDir;

// The names in the folder, hidden temporaries included, sorted.
std::vector<std::string> Names(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // Directory iteration has no defined order, and the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

// A folder with the previous set a.txt, b.txt, c.txt and the new one built
// beside it in new/.
struct SetFolder {
    TempDir dir;
    // Each file holds its version and its own name, so a test can tell old from new and also which
    // source a target was filled from.
    SetFolder() {
        for (const char* n : {"a.txt", "b.txt", "c.txt"}) {
            dir.Write(n, std::string("old ") + n);
            dir.Write(std::string("new/") + n, std::string("new ") + n);
        }
    }
    std::string Target(const char* n) const { return dir / n; }
    std::string Built(const char* n) const { return dir / (std::string("new/") + n); }
    // The listing must match exactly, so a single forgotten temporary fails the check.
    void ExpectOld() const {
        for (const char* n : {"a.txt", "b.txt", "c.txt"}) EXPECT_EQ(ReadFileText(Target(n)), std::string("old ") + n);
        EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "new"}));
    }
};

TEST(StagedFileSetTest, NothingIsReplacedBeforeCommitAllAndEverythingAtIt) {
    SetFolder f;
    TStagedFileSet set;
    ASSERT_TRUE(set.Copy(f.Built("a.txt"), f.Target("a.txt")));
    // This file is left open and unfinished on purpose: CommitAll has to finish it before
    // renaming. The 9 below is the byte length of the text.
    TReplacingFile& b = set.Create(f.Target("b.txt"));
    ASSERT_TRUE(b.Write("new b.txt", 9));
    ASSERT_TRUE(set.Copy(f.Built("c.txt"), f.Target("c.txt")));
    EXPECT_EQ(set.Targets(), (std::vector<std::string>{f.Target("a.txt"), f.Target("b.txt"), f.Target("c.txt")}));
    for (const char* n : {"a.txt", "b.txt", "c.txt"}) EXPECT_EQ(ReadFileText(f.Target(n)), std::string("old ") + n);
    // Three targets, the folder new and three temporaries make seven entries.
    EXPECT_EQ(Names(f.dir.path()).size(), 7u) << "three hidden temporaries beside the targets";

    ASSERT_TRUE(set.CommitAll());
    for (const char* n : {"a.txt", "b.txt", "c.txt"}) EXPECT_EQ(ReadFileText(f.Target(n)), std::string("new ") + n);
    EXPECT_EQ(Names(f.dir.path()), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "new"}));
    EXPECT_EQ(set.Count(), 0u);
}

// Every way a set can fail before its renames leaves the previous set whole
// and no temporary behind.
TEST(StagedFileSetTest, AFailureBeforeTheRenamesLeavesThePreviousSet) {
    struct Case {
        const char* what;
        // A plain function pointer suffices because the lambdas capture nothing. A failed ASSERT
        // inside one leaves only that lambda, and the checks after the call still run.
        void (*fault)(SetFolder&, TStagedFileSet&);
    } cases[] = {
        {"dropped without CommitAll",
         [](SetFolder& f, TStagedFileSet& set) {
             ASSERT_TRUE(set.Copy(f.Built("a.txt"), f.Target("a.txt")));
             ASSERT_TRUE(set.Copy(f.Built("b.txt"), f.Target("b.txt")));
             set.Discard();
         }},
        {"the last target read-only while staging",
         [](SetFolder& f, TStagedFileSet& set) {
             // Set before staging, so Copy itself refuses the third file while two are already
             // staged.
             ASSERT_TRUE(SetReadOnlyFile(f.Target("c.txt"), true));
             ASSERT_TRUE(set.Copy(f.Built("a.txt"), f.Target("a.txt")));
             ASSERT_TRUE(set.Copy(f.Built("b.txt"), f.Target("b.txt")));
             EXPECT_FALSE(set.Copy(f.Built("c.txt"), f.Target("c.txt")));
             set.Discard();
             ASSERT_TRUE(SetReadOnlyFile(f.Target("c.txt"), false));
         }},
        {"a source missing",
         [](SetFolder& f, TStagedFileSet& set) {
             ASSERT_TRUE(set.Copy(f.Built("a.txt"), f.Target("a.txt")));
             EXPECT_FALSE(set.Copy(f.Built("none.txt"), f.Target("b.txt")));
             set.Discard();
         }},
        {"a target made read-only before the commit",
         [](SetFolder& f, TStagedFileSet& set) {
             for (const char* n : {"a.txt", "b.txt", "c.txt"}) ASSERT_TRUE(set.Copy(f.Built(n), f.Target(n)));
             // Set after staging, so only CommitAll can notice it. The target is the last of the
             // three: an empty Committed list shows that every target is checked before the first
             // rename.
             ASSERT_TRUE(SetReadOnlyFile(f.Target("c.txt"), true));
             EXPECT_FALSE(set.CommitAll());
             EXPECT_EQ(set.FailedTarget(), f.Target("c.txt"));
             EXPECT_TRUE(set.Committed().empty());
             ASSERT_TRUE(SetReadOnlyFile(f.Target("c.txt"), false));
         }},
        {"a file still open whose data cannot reach the disk",
         [](SetFolder& f, TStagedFileSet& set) {
             ASSERT_TRUE(set.Copy(f.Built("a.txt"), f.Target("a.txt")));
             TReplacingFile& b = set.Create(f.Target("b.txt"));
             ASSERT_TRUE(b.Write("x", 1));
             b.File().Close();  // the handle lost: the flush of CommitAll fails
             EXPECT_FALSE(set.CommitAll());
             // The first file was staged without trouble and still is not renamed, so flushing
             // comes before any rename.
             EXPECT_EQ(set.FailedTarget(), f.Target("b.txt"));
             EXPECT_TRUE(set.Committed().empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetFolder f;
        {
            // The inner scope ends the set's life before the folder is examined.
            TStagedFileSet set;
            c.fault(f, set);
            // Must hold after Discard and equally after a failed CommitAll, which empties the set
            // by itself.
            EXPECT_EQ(set.Count(), 0u);
        }
        f.ExpectOld();
    }
}

// The window that remains: a rename the system refuses (here a folder in
// the target's place) leaves the files renamed before it new, says which,
// and removes the other temporaries.
TEST(StagedFileSetTest, ARefusedRenameNamesTheFilesAlreadyReplaced) {
    SetFolder f;
    std::filesystem::remove(f.Target("b.txt"));
    // A file cannot be renamed over a folder, yet a temporary can still be staged beside it, so
    // the failure comes only at the rename.
    std::filesystem::create_directories(f.Target("b.txt") + "/inside");
    TStagedFileSet set;
    for (const char* n : {"a.txt", "b.txt", "c.txt"}) ASSERT_TRUE(set.Copy(f.Built(n), f.Target(n)));
    EXPECT_FALSE(set.CommitAll());
    // The error code has to outlast the removal of the remaining temporaries inside CommitAll.
    EXPECT_NE(LastOsErrorCode(), 0);
    // Renames follow the staging order: a.txt is done, b.txt is refused and c.txt is not
    // attempted.
    EXPECT_EQ(set.Committed(), std::vector<std::string>{f.Target("a.txt")});
    EXPECT_EQ(set.FailedTarget(), f.Target("b.txt"));
    EXPECT_EQ(ReadFileText(f.Target("a.txt")), "new a.txt");
    EXPECT_EQ(ReadFileText(f.Target("c.txt")), "old c.txt");
    EXPECT_EQ(Names(f.dir.path()), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "new"}));
}

// A target given twice: the later file wins and the earlier temporary goes.
TEST(StagedFileSetTest, TheSameTargetTwiceKeepsTheLaterFile) {
    SetFolder f;
    TStagedFileSet set;
    ASSERT_TRUE(set.Copy(f.Built("a.txt"), f.Target("a.txt")));
    // The source is b.txt but the target is again a.txt, so the final text tells which of the two
    // copies won.
    ASSERT_TRUE(set.Copy(f.Built("b.txt"), f.Target("a.txt")));
    EXPECT_EQ(set.Count(), 1u);
    ASSERT_TRUE(set.CommitAll());
    EXPECT_EQ(ReadFileText(f.Target("a.txt")), "new b.txt");
    EXPECT_EQ(Names(f.dir.path()), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "new"}));
}

// A set of more files than a process may hold open at once: each is
// finished (closed) as soon as it is copied.
TEST(StagedFileSetTest, ASetOfManyFilesHoldsNoHandleOpen) {
    TempDir dir;
    const std::string source = dir.Write("source.txt", "x");
    std::filesystem::create_directories(dir / "out");
    // The process may hold 64 descriptors for the test's time.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit low = old;
    // Only the soft limit is lowered; with the hard limit unchanged, an unprivileged process may
    // raise it again.
    low.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    // Restores the limit even when an ASSERT returns early; otherwise later tests in this process
    // would run with 64 descriptors.
    struct Restore {
        rlimit r;
        ~Restore() { ::setrlimit(RLIMIT_NOFILE, &r); }
    } restore{old};

    TStagedFileSet set;
    // Far above the limit: if each copy kept its temporary open, staging would fail before the
    // 64th file.
    const int files = 200;
    for (int i = 0; i < files; ++i)
        ASSERT_TRUE(set.Copy(source, dir / ("out/f" + std::to_string(i) + ".txt"))) << i;
    // The commit works under the same limit, so it cannot hold all 200 files open at once either.
    ASSERT_TRUE(set.CommitAll());
    EXPECT_EQ(Names(dir / "out").size(), static_cast<size_t>(files));
}

}  // namespace
}  // namespace lgx
