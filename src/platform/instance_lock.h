// The named single-instance lock between processes of one computer. The
// operating system releases it when the process ends, also by a crash.
//
// Linux: flock(LOCK_EX | LOCK_NB) on the file <name>.lock in the
// installation's common data folder, <common data>/ZRV/<name>/ (made when
// missing), so that every run of one installation meets the same file whatever
// its temporary folder. Only when that folder cannot hold the file (no right to
// make it, a file in its place) is the lock <temporary folder>/<name>.lock, so
// that the run can still record its outcome.
// Windows: a named mutex in the session's local name space.
#pragma once

#include <string>

namespace lgx {

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock() { Release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another process holds the lock or it cannot be created.
    bool Acquire(const std::string& name);
    void Release();
    bool Held() const { return handle_ != kNone; }

    // The lock file of a name (Linux) and the one used when its folder
    // cannot hold it; for tests and the documentation.
    static std::string LockFilePath(const std::string& name);
    static std::string FallbackLockFilePath(const std::string& name);

private:
    static constexpr long long kNone = -1;
    long long handle_ = kNone;
};

}  // namespace lgx
