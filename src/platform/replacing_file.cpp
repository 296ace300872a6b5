#include "platform/replacing_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"

namespace lgx {

namespace {

// Permissions a newly created file gets: 0666 less the process umask.
mode_t NewFileMode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

bool Fail() {
    SetLastOsError(errno);
    return false;
}

}  // namespace

TReplacingFile::~TReplacingFile() { Discard(); }

bool TReplacingFile::Open(const std::string& path) {
    Discard();
    if (IsReadOnlyFile(path)) {
        SetLastOsError(EACCES);
        return false;
    }
    size_t slash = path.find_last_of('/');
    std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A hidden name, so that a folder watcher never takes the half-written file.
    std::string tmpl = dir + "." + name + ".XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    int fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0) return Fail();
    fd_ = fd;
    temp_.assign(buf.data());
    target_ = path;
    if (::fchmod(fd_, NewFileMode()) != 0) {
        int e = errno;
        Discard();
        SetLastOsError(e);
        return false;
    }
    return true;
}

bool TReplacingFile::Write(const void* data, size_t size) {
    if (fd_ < 0) {
        SetLastOsError(EBADF);
        return false;
    }
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd_, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail();
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool TReplacingFile::Commit() {
    if (fd_ < 0) {
        SetLastOsError(EBADF);
        return false;
    }
    int e = 0;
    if (::fdatasync(fd_) != 0) e = errno;
    if (::close(fd_) != 0 && e == 0) e = errno;
    fd_ = -1;
    if (e == 0 && ::rename(temp_.c_str(), target_.c_str()) != 0) e = errno;
    if (e != 0) {
        Discard();
        SetLastOsError(e);
        return false;
    }
    temp_.clear();
    return true;
}

void TReplacingFile::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

}  // namespace lgx
