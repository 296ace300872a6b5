// The named single-instance lock between processes of one computer. The
// operating system releases it when the process ends, also by a crash.
//
// Linux: flock(LOCK_EX | LOCK_NB) on the file <temporary folder>/<name>.lock.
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

    // The lock file of a name (Linux); for tests and the documentation.
    static std::string LockFilePath(const std::string& name);

private:
    static constexpr long long kNone = -1;
    long long handle_ = kNone;
};

}  // namespace lgx
