/*
 * Checks that a named InstanceLock admits one holder at a time, between objects of one process and
 * between processes. The fixture points LEDGRIX_COMMON_DATA and TMPDIR into a fresh temporary
 * folder, so the lock files land there. Most of the tests let one holder in, see a second refused
 * and, after a release or the holder's exit, see it admitted. Two of them also fix where the lock
 * file lies.
 */
#include "platform/instance_lock.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace lgx {
namespace {

namespace fs = std::filesystem;

std::string UniqueName() { return "LedgrixTest" + std::to_string(std::random_device{}()); }

using test::ScopedEnv;

// Each test has its own common data and temporary folders.
class InstanceLockTest : public ::testing::Test {
protected:
    // Must stay the first member: the two variables below are built from its path.
    test::TempDir tmp_;
    ScopedEnv data_{"LEDGRIX_COMMON_DATA", tmp_ / "data"};
    ScopedEnv temp_{"TMPDIR", tmp_ / "tmp1"};
};

TEST_F(InstanceLockTest, SecondHolderIsTurnedAwayUntilRelease) {
    std::string name = UniqueName();
    InstanceLock first, second, other;
    ASSERT_TRUE(first.Acquire(name));
    EXPECT_FALSE(second.Acquire(name));
    EXPECT_FALSE(second.Held());
    EXPECT_TRUE(other.Acquire(name + "2"));  // another suffix does not exclude
    first.Release();
    EXPECT_TRUE(second.Acquire(name));
}

TEST_F(InstanceLockTest, TheLockIsTheInstallationsWhateverTheTemporaryFolder) {
    const std::string name = UniqueName();
    EXPECT_EQ(InstanceLock::LockFilePath(name), tmp_ / ("data/ZRV/" + name + "/" + name + ".lock"));
    InstanceLock first, second;
    ASSERT_TRUE(first.Acquire(name));  // the folder is made
    EXPECT_TRUE(fs::is_regular_file(InstanceLock::LockFilePath(name)));
    fs::create_directories(tmp_ / "tmp2");
    ScopedEnv otherTemp("TMPDIR", tmp_ / "tmp2");
    EXPECT_FALSE(second.Acquire(name));
    first.Release();
    EXPECT_TRUE(second.Acquire(name));
    EXPECT_FALSE(fs::exists(tmp_ / "tmp1/" + name + ".lock"));
}

TEST_F(InstanceLockTest, WithoutAUsableDataFolderTheTemporaryFolderHoldsIt) {
    const std::string name = UniqueName();
    // A plain file named data makes it impossible to create folders below it, so Acquire has to
    // fall back.
    tmp_.Write("data", "a file where the common data folder should be");
    fs::create_directories(tmp_ / "tmp1");
    InstanceLock first, second;
    ASSERT_TRUE(first.Acquire(name));
    EXPECT_TRUE(fs::is_regular_file(InstanceLock::FallbackLockFilePath(name)));
    EXPECT_EQ(InstanceLock::FallbackLockFilePath(name), tmp_ / ("tmp1/" + name + ".lock"));
    EXPECT_FALSE(second.Acquire(name));
}

TEST_F(InstanceLockTest, EndOfTheHoldingProcessReleasesIt) {
    std::string name = UniqueName();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
        InstanceLock lock;
        char ok = lock.Acquire(name) ? '1' : '0';
        (void)!write(ready[1], &ok, 1);
        // Keeps the child alive, and its lock held, while the parent tries to acquire.
        sleep(1);
        _exit(0);  // no release: the system must drop the lock
    }
    char ok = 0;
    // Blocks until the child has made its attempt, so the parent cannot get in first.
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, '1');
    InstanceLock mine;
    EXPECT_FALSE(mine.Acquire(name));
    int status = 0;
    // Returns once the child has ended, so its lock is gone before the next attempt.
    waitpid(child, &status, 0);
    EXPECT_TRUE(mine.Acquire(name));
    mine.Release();
    close(ready[0]);
    close(ready[1]);
}

}  // namespace
}  // namespace lgx
