// A file held exclusively by this process while it is written: created (or an
// existing one emptied) only after the exclusive hold is granted, so a file that
// another writer has open is never damaged. Writes go to explicit offsets.
//
// Linux: open without truncation, flock(LOCK_EX | LOCK_NB), then truncate;
// pwrite, mmap. Windows: CreateFileW shared for reading only (other writers
// are refused, readers see the file as on Linux) and CREATE_ALWAYS;
// overlapped-offset WriteFile, MapViewOfFile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace lgx {

class ExclusiveFileError : public std::runtime_error {
public:
    enum class Kind { NotFound, InUse, ReadOnly, Other };
    ExclusiveFileError(Kind kind, int code, const std::string& osText)
        : std::runtime_error(osText), kind_(kind), code_(code) {}
    Kind kind() const { return kind_; }
    // The system's error code (errno, GetLastError), as LastOsErrorCode keeps it.
    int code() const { return code_; }

private:
    Kind kind_;
    int code_;
};

class ExclusiveFile {
public:
    ExclusiveFile() = default;
    ~ExclusiveFile();
    ExclusiveFile(ExclusiveFile&& other) noexcept;
    ExclusiveFile& operator=(ExclusiveFile&& other) noexcept;
    ExclusiveFile(const ExclusiveFile&) = delete;
    ExclusiveFile& operator=(const ExclusiveFile&) = delete;

    // Creates the file, replacing an existing one, and holds it exclusively.
    // Throws ExclusiveFileError: NotFound when the folder is missing, InUse when
    // another writer holds the file, Other with the system's text.
    static ExclusiveFile CreateAlways(const std::string& path);
    // Creates a new file with a unique hidden name beside path ("." + name +
    // a random tail, in path's folder), held like CreateAlways; its name goes
    // to tempPath. Temporaries of path that a killed run left are removed
    // first. The file at path itself is not touched.
    static ExclusiveFile CreateTempBeside(const std::string& path, std::string& tempPath);

    bool IsOpen() const;
    // Writes all bytes at the offset; throws ExclusiveFileError on failure.
    void WriteAt(uint64_t offset, const void* data, size_t size);
    // Reads up to size bytes at the offset; returns the number read.
    size_t ReadAt(uint64_t offset, void* data, size_t size);
    uint64_t Size();
    // Maps the first `bytes` of the file (they must exist) for changes in
    // place: a store there reaches the file as a write would, without a system
    // call, and is visible to every reader of the file at once. nullptr when
    // the system cannot map the file; use WriteAt then. Unmapped by Close.
    unsigned char* MapHead(size_t bytes);
    // A buffered stream over a second handle of the file, for libraries that
    // write to a FILE; it writes from the start of a new file (use it or
    // WriteAt, not both). Throws ExclusiveFileError.
    std::FILE* Stream();
    // Flushes the stream and forces the written data to the disk; throws
    // ExclusiveFileError.
    void Sync();
    // Closes the stream, releases the hold and the handle; safe to call twice.
    void Close();

private:
    void MoveFrom(ExclusiveFile& other) noexcept;
    void CloseStream();
    void Unmap();

#if defined(_WIN32)
    void* handle_ = nullptr;
    void* mapping_ = nullptr;
#else
    int fd_ = -1;
#endif
    unsigned char* view_ = nullptr;
    size_t viewSize_ = 0;
    std::FILE* stream_ = nullptr;
};

}  // namespace lgx
