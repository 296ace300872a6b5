// A file that replaces its target in one step: the bytes go to a temporary
// file in the target's folder, and Commit renames it over the target. Until
// Commit succeeds the target (missing or old) is untouched, and a temporary
// that was not committed is removed, so a failed write leaves nothing behind.
//
//   TReplacingFile f;
//   if (!f.Open(path) || !f.Write(data, size) || !f.Commit())
//       fail(OsErrorText(LastOsErrorCode()));
//
// As with the other file operations, a read-only target is not replaced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace lgx {

class TReplacingFile {
public:
    TReplacingFile() = default;
    ~TReplacingFile();
    TReplacingFile(const TReplacingFile&) = delete;
    TReplacingFile& operator=(const TReplacingFile&) = delete;

    // Creates the temporary file beside path (held with an exclusive flock
    // until Commit or Discard), first removing the temporaries of path that a
    // killed run left; false on failure (the error is recorded for
    // LastOsErrorCode).
    bool Open(const std::string& path);
    bool Write(const void* data, size_t size);
    // A buffered stream over the temporary, for libraries that write to a
    // FILE (use it or Write, not both); nullptr on failure. Commit flushes and
    // closes it, and a failed flush fails the Commit.
    std::FILE* Stream();
    // The last-write time (UTC seconds) Commit gives the file before the
    // rename, so the target never shows the time of the copy. Best effort: a
    // file system that keeps no such time still gets the file.
    void SetWriteTime(int64_t unixSeconds) { writeTime_ = unixSeconds; }
    // Flushes the data to the disk and renames the temporary over the target.
    // On failure the temporary is removed and the target kept.
    bool Commit();
    // Drops the temporary file (also done by the destructor).
    void Discard();

    const std::string& TempPath() const { return temp_; }

private:
    std::string target_;
    std::string temp_;
#if defined(_WIN32)
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
    std::FILE* stream_ = nullptr;
    std::optional<int64_t> writeTime_;
};

}  // namespace lgx
