#include "platform/replacing_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_time.h"
#include "platform/files.h"
#include "platform/stale_temporaries.h"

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
    // What a killed run of the same file left behind goes first.
    RemoveStaleTemporaries(path);
    std::string tmpl = TempNameTemplate(path);
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    int fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0) return Fail();
    fd_ = fd;
    temp_.assign(buf.data());
    target_ = path;
    // The hold tells a later run that this temporary is still being written.
    if (::fchmod(fd_, NewFileMode()) != 0 || ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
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

std::FILE* TReplacingFile::Stream() {
    if (stream_) return stream_;
    if (fd_ < 0) {
        SetLastOsError(EBADF);
        return nullptr;
    }
    // A second descriptor of the same open file: closing the stream leaves
    // fd_ for the sync and the hold.
    int copy = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        Fail();
        return nullptr;
    }
    stream_ = ::fdopen(copy, "wb");
    if (!stream_) {
        Fail();
        ::close(copy);
    }
    return stream_;
}

bool TReplacingFile::Commit() {
    if (fd_ < 0) {
        SetLastOsError(EBADF);
        return false;
    }
    int e = 0;
    if (stream_) {
        errno = 0;
        if (std::fflush(stream_) != 0 || std::ferror(stream_)) e = errno ? errno : EIO;
        if (std::fclose(stream_) != 0 && e == 0) e = errno;
        stream_ = nullptr;
    }
    if (::fdatasync(fd_) != 0) e = errno;
    if (::close(fd_) != 0 && e == 0) e = errno;
    fd_ = -1;
    if (e == 0 && writeTime_) SetFileWriteTime(temp_, *writeTime_);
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
    writeTime_.reset();
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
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
