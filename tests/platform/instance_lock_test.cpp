/*
 * Checks that an InstanceLock admits one holder per name, between objects of one process and
 * between processes. Names are random so that parallel runs do not meet, and the tests unlink the
 * lock files themselves.
 */
#include "platform/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

namespace lgx {
namespace {

std::string UniqueName() { return "LedgrixTest" + std::to_string(std::random_device{}()); }

TEST(InstanceLock, SecondHolderIsTurnedAwayUntilRelease) {
    std::string name = UniqueName();
    InstanceLock first, second, other;
    ASSERT_TRUE(first.Acquire(name));
    EXPECT_FALSE(second.Acquire(name));
    EXPECT_FALSE(second.Held());
    EXPECT_TRUE(other.Acquire(name + "2"));  // another suffix does not exclude
    first.Release();
    EXPECT_TRUE(second.Acquire(name));
    second.Release();
    other.Release();
    unlink(InstanceLock::LockFilePath(name).c_str());
    unlink(InstanceLock::LockFilePath(name + "2").c_str());
}

TEST(InstanceLock, EndOfTheHoldingProcessReleasesIt) {
    std::string name = UniqueName();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
        InstanceLock lock;
        char ok = lock.Acquire(name) ? '1' : '0';
        (void)!write(ready[1], &ok, 1);
        // Keeps the child alive, and the lock held, while the parent tries to take it.
        sleep(1);
        _exit(0);  // no release: the system must drop the lock
    }
    char ok = 0;
    // Blocks until the child has tried the lock, so the parent cannot get there first.
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, '1');
    InstanceLock mine;
    EXPECT_FALSE(mine.Acquire(name));
    int status = 0;
    // Once the child has been waited for, its descriptors are closed.
    waitpid(child, &status, 0);
    EXPECT_TRUE(mine.Acquire(name));
    mine.Release();
    close(ready[0]);
    close(ready[1]);
    unlink(InstanceLock::LockFilePath(name).c_str());
}

}  // namespace
}  // namespace lgx
