/*
 * Writes a file so that the target keeps its old contents until Commit puts the complete new ones
 * in place. Open creates a temporary beside the target, Write or Stream fills it, and Commit
 * flushes, closes and renames it. Discard drops the temporary; it runs from the destructor, at the
 * start of Open and after a failed Commit. Failures return false or null and leave the reason in
 * the last OS error.
 */
#include "platform/replacing_file.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include "platform/file_time.h"
#include "platform/files.h"
#include "platform/stale_temporaries.h"
#include "platform/win/temp_name.h"
#include "platform/win/wide_text.h"

namespace lgx {

namespace {

bool Fail() {
    SetLastOsError(static_cast<int>(GetLastError()));
    return false;
}

}  // namespace

TReplacingFile::~TReplacingFile() { Discard(); }

bool TReplacingFile::Open(const std::string& path) {
    // Also clears writeTime_, so a write time has to be set after Open, not before.
    Discard();
    if (IsReadOnlyFile(path)) {
        SetLastOsError(ERROR_ACCESS_DENIED);
        return false;
    }
    // What a killed run of the same file left behind goes first.
    RemoveStaleTemporaries(path);
    const std::string tmpl = TempNameTemplate(path);
    // Held without sharing until Commit or Discard, which tells a later run
    // that it is still being written; CREATE_NEW never opens someone else's file.
    for (unsigned attempt = 0;; ++attempt) {
        const std::string candidate = win::FillTempTemplate(tmpl);
        HANDLE h = CreateFileW(win::Widen(candidate).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            handle_ = h;
            temp_ = candidate;
            target_ = path;
            return true;
        }
        // Only a name collision is worth another random name; other errors end the loop at once,
        // and the 101st collision does too.
        if (GetLastError() != ERROR_FILE_EXISTS || attempt >= 100) return Fail();
    }
}

std::FILE* TReplacingFile::Stream() {
    if (stream_) return stream_;
    if (!handle_) {
        SetLastOsError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // A second handle of the same open file: closing the stream leaves
    // handle_ for the flush and the hold.
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handle_, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        Fail();
        return nullptr;
    }
    // From here the descriptor owns the copy, and later the stream owns the descriptor, so each
    // failure below closes just the outermost owner.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(copy), _O_BINARY | _O_WRONLY);
    if (fd < 0) {
        CloseHandle(copy);
        SetLastOsError(ERROR_TOO_MANY_OPEN_FILES);
        return nullptr;
    }
    stream_ = _fdopen(fd, "wb");
    if (!stream_) {
        _close(fd);
        SetLastOsError(ERROR_TOO_MANY_OPEN_FILES);
    }
    return stream_;
}

// Goes straight to the handle, past the stream's buffer: bytes still buffered in the stream land
// after those written here.
bool TReplacingFile::Write(const void* data, size_t size) {
    if (!handle_) {
        SetLastOsError(ERROR_INVALID_HANDLE);
        return false;
    }
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // WriteFile takes a 32-bit count, so large data goes in pieces of at most 1 GiB: 2.5 GiB
        // takes pieces of 1, 1 and 0.5 when each is written whole.
        const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(handle_, p, chunk, &written, nullptr)) return Fail();
        p += written;
        size -= written;
    }
    return true;
}

bool TReplacingFile::Commit() {
    if (!handle_) {
        SetLastOsError(ERROR_INVALID_HANDLE);
        return false;
    }
    DWORD e = 0;
    if (stream_) {
        // ferror also catches a write that failed earlier, while the caller was filling the
        // stream. The stream is closed even after an error, and e keeps the first one.
        if (std::fflush(stream_) != 0 || std::ferror(stream_)) e = ERROR_WRITE_FAULT;
        if (std::fclose(stream_) != 0 && e == 0) e = ERROR_WRITE_FAULT;
        stream_ = nullptr;
    }
    // The contents go to disk before the rename, so the target name does not come to point at data
    // still in the cache.
    if (e == 0 && !FlushFileBuffers(handle_)) e = GetLastError();
    if (!CloseHandle(handle_) && e == 0) e = GetLastError();
    handle_ = nullptr;
    // Closed first: the handle shares nothing, and no write may follow the date.
    if (e == 0 && writeTime_) SetFileWriteTime(temp_, *writeTime_);
    if (e == 0 && !MoveFileExW(win::Widen(temp_).c_str(), win::Widen(target_).c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        e = GetLastError();
    if (e != 0) {
        // Discard makes system calls of its own, so the saved error is set after it.
        Discard();
        SetLastOsError(static_cast<int>(e));
        return false;
    }
    // The temporary is now the target; with the name forgotten, a later Discard has nothing to
    // delete.
    temp_.clear();
    return true;
}

void TReplacingFile::Discard() {
    writeTime_.reset();
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (handle_) {
        CloseHandle(handle_);
        handle_ = nullptr;
    }
    if (!temp_.empty()) {
        DeleteFileW(win::Widen(temp_).c_str());
        temp_.clear();
    }
}

}  // namespace lgx
