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

#include "platform/exclusive_file.h"

namespace lgx {

class TReplacingFile {
public:
    TReplacingFile() = default;
    ~TReplacingFile();
    TReplacingFile(const TReplacingFile&) = delete;
    TReplacingFile& operator=(const TReplacingFile&) = delete;
    // A complete temporary that another writer made (named by
    // TempNameTemplate, closed): Commit puts it in place, Discard removes it.
    static TReplacingFile Finished(std::string tempPath, std::string target);
    // The temporary changes hands (into a TStagedFileSet): the moved-from
    // file holds nothing and removes nothing.
    TReplacingFile(TReplacingFile&& other) noexcept;
    TReplacingFile& operator=(TReplacingFile&& other) noexcept;

    // Creates the temporary file beside path (held exclusively until Commit
    // or Discard), first removing the temporaries of path that a killed run
    // left; false on failure (the error is recorded for LastOsErrorCode).
    bool Open(const std::string& path);
    // Open for callers that tell the causes apart: throws ExclusiveFileError
    // (ReadOnly for a read-only target, NotFound for a missing folder).
    void Create(const std::string& path);
    // Appends to the temporary.
    bool Write(const void* data, size_t size);
    // Appends the whole content of the file at source (a copy).
    bool WriteFrom(const std::string& source);
    // A buffered stream over the temporary, for libraries that write to a
    // FILE (use it or Write, not both); nullptr on failure. Commit flushes and
    // closes it, and a failed flush fails the Commit.
    std::FILE* Stream();
    // The temporary itself, for writers that place their bytes at offsets or
    // keep a header mapped (a DBF table): used instead of Write and Stream.
    ExclusiveFile& File() { return file_; }
    // The last-write time (UTC seconds) Commit gives the file before the
    // rename, so the target never shows the time of the copy. Best effort: a
    // file system that keeps no such time still gets the file.
    void SetWriteTime(int64_t unixSeconds) { writeTime_ = unixSeconds; }
    // Completes the temporary without putting it in place: flushes the data to
    // the disk, closes it (its hold ends) and gives it the write time. The
    // target is untouched; Commit or Discard follow. On failure the temporary
    // is removed. A file of a set is finished as soon as it is written, so
    // that a set of many files never holds many handles.
    bool Finish();
    // Finishes the temporary (unless Finish did) and renames it over the
    // target. On failure the temporary is removed and the target kept.
    bool Commit();
    // Drops the temporary file (also done by the destructor).
    void Discard();

    bool IsOpen() const { return file_.IsOpen(); }
    // Finish succeeded: the temporary is complete and waits for Commit.
    bool IsFinished() const { return finished_; }
    const std::string& TempPath() const { return temp_; }
    const std::string& TargetPath() const { return target_; }

private:
    std::string target_;
    std::string temp_;
    ExclusiveFile file_;
    uint64_t written_ = 0;  // bytes appended by Write
    std::optional<int64_t> writeTime_;
    bool finished_ = false;  // Finish succeeded; the temporary waits for Commit
};

}  // namespace lgx
