/*
 * Creates a file, holds it against other writers and writes it by offset, through a memory view or
 * through a buffered stream, with one implementation for Windows and one for POSIX. Both creators
 * return an object owning the handle or descriptor, and moving hands that ownership on. Stream
 * works on a duplicate, so fclose leaves the original open for Sync and for the hold. Call Sync
 * before Close when write errors matter, because Close reports none.
 */
#include "platform/exclusive_file.h"
#include "platform/stale_temporaries.h"

#include <utility>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include "platform/win/temp_name.h"
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace lgx {

namespace {

#if defined(_WIN32)
// The failure with the system's text and code ("text [code]").
ExclusiveFileError WinError(ExclusiveFileError::Kind kind, DWORD code) {
    char buf[512] = {};
    // System messages may contain inserts such as %1; ignoring them is required as no arguments
    // are passed. If no text is found, n is 0 and the message is just the code.
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buf,
                             sizeof buf, nullptr);
    std::string text(buf, n);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return ExclusiveFileError(kind, static_cast<int>(code), text + " [" + std::to_string(code) + "]");
}

std::wstring Widen(const std::string& utf8) {
    // The first call measures and the second fills. The length is passed explicitly, so no
    // terminator is counted in n.
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
    return w;
}
#else
// The failure with the system's text and code ("text [code]").
ExclusiveFileError ErrnoError(ExclusiveFileError::Kind kind, int err) {
    return ExclusiveFileError(kind, err, std::string(std::strerror(err)) + " [" + std::to_string(err) + "]");
}

// A non-blocking flock reports a file held elsewhere as EWOULDBLOCK, and opening a running program
// for writing gives ETXTBSY; both count as in use.
ExclusiveFileError::Kind KindOf(int err) {
    if (err == ENOENT || err == ENOTDIR) return ExclusiveFileError::Kind::NotFound;
    if (err == EWOULDBLOCK || err == ETXTBSY) return ExclusiveFileError::Kind::InUse;
    return ExclusiveFileError::Kind::Other;
}
#endif

}  // namespace

ExclusiveFile::~ExclusiveFile() { Close(); }

// Overwrites the members without releasing them, so the target must own nothing: the constructor
// starts empty and the assignment calls Close first. The source is left empty, which makes its
// destructor do nothing.
void ExclusiveFile::MoveFrom(ExclusiveFile& other) noexcept {
#if defined(_WIN32)
    handle_ = std::exchange(other.handle_, nullptr);
    mapping_ = std::exchange(other.mapping_, nullptr);
#else
    fd_ = std::exchange(other.fd_, -1);
#endif
    view_ = std::exchange(other.view_, nullptr);
    viewSize_ = std::exchange(other.viewSize_, 0);
    stream_ = std::exchange(other.stream_, nullptr);
}

void ExclusiveFile::CloseStream() {
    // fclose writes out what is still buffered, but its result is dropped; Sync is where such a
    // failure shows.
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
}

ExclusiveFile::ExclusiveFile(ExclusiveFile&& other) noexcept { MoveFrom(other); }

ExclusiveFile& ExclusiveFile::operator=(ExclusiveFile&& other) noexcept {
    if (this != &other) {
        Close();
        MoveFrom(other);
    }
    return *this;
}

#if defined(_WIN32)

ExclusiveFile ExclusiveFile::CreateAlways(const std::string& path) {
    // FILE_SHARE_READ lets others read the file while it is open but refuses them writing and
    // deleting. A sharing violation fails the call before the existing file is emptied.
    HANDLE h = CreateFileW(Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD code = GetLastError();
        auto kind = code == ERROR_PATH_NOT_FOUND     ? ExclusiveFileError::Kind::NotFound
                    : code == ERROR_SHARING_VIOLATION ? ExclusiveFileError::Kind::InUse
                                                      : ExclusiveFileError::Kind::Other;
        throw WinError(kind, code);
    }
    ExclusiveFile f;
    f.handle_ = h;
    return f;
}

ExclusiveFile ExclusiveFile::CreateTempBeside(const std::string& path, std::string& tempPath) {
    // What a killed run of the same file left behind goes first.
    RemoveStaleTemporaries(path);
    const std::string tmpl = TempNameTemplate(path);
    // A new name is tried until one is free; CREATE_NEW never opens an existing file.
    for (unsigned attempt = 0;; ++attempt) {
        const std::string candidate = win::FillTempTemplate(tmpl);
        // No hidden attribute: the rename would carry it over to the finished file.
        HANDLE h = CreateFileW(Widen(candidate).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            ExclusiveFile f;
            f.handle_ = h;
            // tempPath is set on success alone; after a throw it keeps the caller's value.
            tempPath = candidate;
            return f;
        }
        DWORD code = GetLastError();
        // A taken name is retried for attempts 0 to 99; the 101st collision throws, as does any
        // other error at once.
        if (code == ERROR_FILE_EXISTS && attempt < 100) continue;
        auto kind = code == ERROR_PATH_NOT_FOUND ? ExclusiveFileError::Kind::NotFound : ExclusiveFileError::Kind::Other;
        throw WinError(kind, code);
    }
}

bool ExclusiveFile::IsOpen() const { return handle_ != nullptr; }

void ExclusiveFile::WriteAt(uint64_t offset, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // The structure just carries the 64-bit position in two halves: offset 0x100000010 becomes
        // Offset 0x10 and OffsetHigh 1.
        OVERLAPPED ov{};
        ov.Offset = static_cast<DWORD>(offset);
        ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
        // WriteFile takes a 32-bit length, so large blocks go in pieces of at most 1 GiB:
        // 0x90000000 bytes take two full pieces and one of 0x10000000.
        DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(handle_, p, chunk, &written, &ov))
            throw WinError(ExclusiveFileError::Kind::Other, GetLastError());
        p += written;
        offset += written;
        size -= written;
    }
}

size_t ExclusiveFile::ReadAt(uint64_t offset, void* data, size_t size) {
    OVERLAPPED ov{};
    ov.Offset = static_cast<DWORD>(offset);
    ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    // A failed read, which includes one starting past the end of the file, returns 0. Callers must
    // compare the count with what they asked for.
    if (!ReadFile(handle_, data, static_cast<DWORD>(size), &got, &ov)) return 0;
    return got;
}

uint64_t ExclusiveFile::Size() {
    LARGE_INTEGER s{};
    if (!GetFileSizeEx(handle_, &s)) throw WinError(ExclusiveFileError::Kind::Other, GetLastError());
    return static_cast<uint64_t>(s.QuadPart);
}

unsigned char* ExclusiveFile::MapHead(size_t bytes) {
    Unmap();
    // Zero maximum sizes mean the file's current size, so the file must already be at least bytes
    // long; otherwise the view fails and the result is null, not an exception.
    mapping_ = CreateFileMappingW(handle_, nullptr, PAGE_READWRITE, 0, 0, nullptr);
    if (!mapping_) return nullptr;
    void* v = MapViewOfFile(mapping_, FILE_MAP_WRITE, 0, 0, bytes);
    if (!v) {
        CloseHandle(mapping_);
        mapping_ = nullptr;
        return nullptr;
    }
    view_ = static_cast<unsigned char*>(v);
    viewSize_ = bytes;
    return view_;
}

void ExclusiveFile::Unmap() {
    if (view_) UnmapViewOfFile(view_);
    if (mapping_) CloseHandle(mapping_);
    view_ = nullptr;
    mapping_ = nullptr;
    viewSize_ = 0;
}

std::FILE* ExclusiveFile::Stream() {
    if (stream_) return stream_;
    // A second handle of the same open file: closing the stream leaves
    // handle_ for the flush and the hold.
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handle_, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
        throw WinError(ExclusiveFileError::Kind::Other, GetLastError());
    // On success the new descriptor owns copy, so from here on the clean-up is _close and no
    // longer CloseHandle.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(copy), _O_BINARY | _O_WRONLY);
    if (fd < 0) {
        CloseHandle(copy);
        throw WinError(ExclusiveFileError::Kind::Other, ERROR_TOO_MANY_OPEN_FILES);
    }
    // The stream in turn takes over fd, and CloseStream releases both.
    stream_ = _fdopen(fd, "wb");
    if (!stream_) {
        _close(fd);
        throw WinError(ExclusiveFileError::Kind::Other, ERROR_TOO_MANY_OPEN_FILES);
    }
    return stream_;
}

void ExclusiveFile::Sync() {
    // Stream data must leave the C buffer first, since FlushFileBuffers knows nothing of it.
    // ferror also catches a write that failed earlier.
    if (stream_ && (std::fflush(stream_) != 0 || std::ferror(stream_)))
        throw WinError(ExclusiveFileError::Kind::Other, ERROR_WRITE_FAULT);
    if (!FlushFileBuffers(handle_)) throw WinError(ExclusiveFileError::Kind::Other, GetLastError());
}

void ExclusiveFile::Close() {
    // The stream goes first so that its buffered bytes are written while the file is still held.
    // Each step resets its member, so a second Close does nothing.
    CloseStream();
    Unmap();
    if (handle_) CloseHandle(handle_);
    handle_ = nullptr;
}

#else

ExclusiveFile ExclusiveFile::CreateAlways(const std::string& path) {
    // O_TRUNC is left out because it would act before the lock is taken. O_CLOEXEC keeps programs
    // started later from inheriting the descriptor and, with it, the hold.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        int err = errno;
        throw ErrnoError(KindOf(err), err);
    }
    // Take the hold before emptying, so another writer's file stays intact.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is copied at once, because close may change it.
        int err = errno;
        ::close(fd);
        throw ErrnoError(KindOf(err), err);
    }
    if (::ftruncate(fd, 0) != 0) {
        int err = errno;
        ::close(fd);
        throw ErrnoError(ExclusiveFileError::Kind::Other, err);
    }
    ExclusiveFile f;
    f.fd_ = fd;
    return f;
}

ExclusiveFile ExclusiveFile::CreateTempBeside(const std::string& path, std::string& tempPath) {
    // What a killed run of the same file left behind goes first.
    RemoveStaleTemporaries(path);
    std::string tmpl = TempNameTemplate(path);
    // mkostemp writes the chosen name into its argument, so it needs a writable, null-terminated
    // copy.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    int fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        throw ErrnoError(KindOf(err), err);
    }
    // mkostemp makes the file 0600; a table gets the permissions of any new file.
    mode_t mask = ::umask(0);
    ::umask(mask);
    // fchmod ignores the umask, so it is applied by hand: a mask of 022 gives 0644. If either step
    // fails, the new file is removed again.
    if (::fchmod(fd, static_cast<mode_t>(0666 & ~mask)) != 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        ::close(fd);
        ::unlink(buf.data());
        throw ErrnoError(KindOf(err), err);
    }
    ExclusiveFile f;
    f.fd_ = fd;
    tempPath.assign(buf.data());
    return f;
}

bool ExclusiveFile::IsOpen() const { return fd_ >= 0; }

void ExclusiveFile::WriteAt(uint64_t offset, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // pwrite leaves the file position alone, which matters because the descriptor behind
        // Stream shares it. It may write less than asked, so the loop goes on with the rest.
        ssize_t n = ::pwrite(fd_, p, size, static_cast<off_t>(offset));
        if (n < 0) {
            // Interrupted by a signal before anything was written, so the same piece is tried
            // again.
            if (errno == EINTR) continue;
            throw ErrnoError(ExclusiveFileError::Kind::Other, errno);
        }
        p += n;
        offset += static_cast<uint64_t>(n);
        size -= static_cast<size_t>(n);
    }
}

size_t ExclusiveFile::ReadAt(uint64_t offset, void* data, size_t size) {
    ssize_t n;
    do {
        n = ::pread(fd_, data, size, static_cast<off_t>(offset));
    } while (n < 0 && errno == EINTR);
    // An error and the end of the file both give 0, and a short count is possible.
    return n < 0 ? 0 : static_cast<size_t>(n);
}

uint64_t ExclusiveFile::Size() {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throw ErrnoError(ExclusiveFileError::Kind::Other, errno);
    return static_cast<uint64_t>(st.st_size);
}

unsigned char* ExclusiveFile::MapHead(size_t bytes) {
    Unmap();
    // MAP_SHARED carries changes in the view through to the file. mmap does not lengthen the file,
    // and touching pages wholly past its end raises SIGBUS, so it must be given its size
    // beforehand.
    void* v = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (v == MAP_FAILED) return nullptr;
    view_ = static_cast<unsigned char*>(v);
    viewSize_ = bytes;
    return view_;
}

void ExclusiveFile::Unmap() {
    // munmap needs the mapped length, which is why viewSize_ is kept.
    if (view_) ::munmap(view_, viewSize_);
    view_ = nullptr;
    viewSize_ = 0;
}

std::FILE* ExclusiveFile::Stream() {
    if (stream_) return stream_;
    // A second descriptor of the same open file: closing the stream leaves
    // fd_ for the sync and the hold.
    const int copy = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) throw ErrnoError(ExclusiveFileError::Kind::Other, errno);
    stream_ = ::fdopen(copy, "wb");
    if (!stream_) {
        // fdopen takes over copy on success alone, so a failure has to close it here.
        const int err = errno;
        ::close(copy);
        throw ErrnoError(ExclusiveFileError::Kind::Other, err);
    }
    return stream_;
}

void ExclusiveFile::Sync() {
    if (stream_) {
        // ferror may report an older failure without setting errno; clearing it first keeps a
        // stale code out of the message, and EIO stands in when none is set.
        errno = 0;
        if (std::fflush(stream_) != 0 || std::ferror(stream_))
            throw ErrnoError(ExclusiveFileError::Kind::Other, errno ? errno : EIO);
    }
    if (::fdatasync(fd_) != 0) throw ErrnoError(ExclusiveFileError::Kind::Other, errno);
}

void ExclusiveFile::Close() {
    // The flock lasts until both descriptors are closed, so the stream's duplicate has to go as
    // well as fd_.
    CloseStream();
    Unmap();
    if (fd_ >= 0) ::close(fd_);  // closing releases the flock hold
    fd_ = -1;
}

#endif

}  // namespace lgx
