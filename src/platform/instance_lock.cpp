#include "platform/instance_lock.h"

#include "platform/files.h"
#include "platform/paths.h"

#if defined(_WIN32)
#include <windows.h>

#include "platform/win/wide_text.h"
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lgx {

namespace {

// The name as one path component.
std::string SafeName(const std::string& name) {
    std::string safe = name;
    for (char& c : safe)
        if (c == '/' || c == '\\') c = '_';
    if (safe == "." || safe == "..") safe += "_";
    return safe;
}

std::string LockFolder(const std::string& name) {
    return CommonAppDataDir() + kPathDelim + "ZRV" + kPathDelim + SafeName(name);
}

}  // namespace

std::string InstanceLock::LockFilePath(const std::string& name) {
    return LockFolder(name) + kPathDelim + SafeName(name) + ".lock";
}

std::string InstanceLock::FallbackLockFilePath(const std::string& name) {
    return TempDir() + kPathDelim + SafeName(name) + ".lock";
}

#if defined(_WIN32)

bool InstanceLock::Acquire(const std::string& name) {
    Release();
    HANDLE h = CreateMutexW(nullptr, TRUE, win::Widen(name).c_str());
    if (!h) return false;
    // An existing mutex still yields a valid handle, which must be closed.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(h);
        return false;
    }
    handle_ = reinterpret_cast<long long>(h);
    return true;
}

void InstanceLock::Release() {
    if (handle_ == kNone) return;
    HANDLE h = reinterpret_cast<HANDLE>(handle_);
    ReleaseMutex(h);
    CloseHandle(h);
    handle_ = kNone;
}

#else

namespace {

enum class LockTry { Taken, Held, NoFile };

// Opens (or makes) the lock file and locks it without waiting.
LockTry TryLockFile(const std::string& path, int& fd) {
    fd = -1;
    // Open an existing file without O_CREAT: sticky temporary folders refuse
    // O_CREAT on another user's file.
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0 && errno == EACCES) fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) fchmod(fd, 0666);
        }
        if (fd < 0 && errno != ENOENT && errno != EEXIST) return LockTry::NoFile;
    }
    if (fd < 0) return LockTry::NoFile;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        fd = -1;
        return LockTry::Held;
    }
    return LockTry::Taken;
}

}  // namespace

bool InstanceLock::Acquire(const std::string& name) {
    Release();
    int fd = -1;
    LockTry r = LockTry::NoFile;
    if (OsForceDirectories(LockFolder(name))) r = TryLockFile(LockFilePath(name), fd);
    // Another run holds it: never look elsewhere, or both would run.
    if (r == LockTry::NoFile) r = TryLockFile(FallbackLockFilePath(name), fd);
    if (r != LockTry::Taken) return false;
    handle_ = fd;
    return true;
}

void InstanceLock::Release() {
    if (handle_ == kNone) return;
    int fd = static_cast<int>(handle_);
    flock(fd, LOCK_UN);
    close(fd);
    handle_ = kNone;
}

#endif

}  // namespace lgx
