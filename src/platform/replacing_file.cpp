// The same on every system: the temporary is an ExclusiveFile beside the
// target (held while it is written, so no later run takes it for a leftover),
// and the rename into place is the system's replacing move.
#include "platform/replacing_file.h"

#include "platform/file_time.h"
#include "platform/files.h"

namespace lgx {

TReplacingFile::~TReplacingFile() { Discard(); }

bool TReplacingFile::Open(const std::string& path) {
    try {
        Create(path);
        return true;
    } catch (const ExclusiveFileError& e) {
        SetLastOsError(e.code());
        return false;
    }
}

void TReplacingFile::Create(const std::string& path) {
    Discard();
    if (IsReadOnlyFile(path)) {
        SetLastOsError(std::errc::permission_denied);
        const int code = LastOsErrorCode();
        throw ExclusiveFileError(ExclusiveFileError::Kind::ReadOnly, code,
                                 OsErrorText(code) + " [" + std::to_string(code) + "]");
    }
    // What a killed run of the same file left behind goes first.
    file_ = ExclusiveFile::CreateTempBeside(path, temp_);
    target_ = path;
}

bool TReplacingFile::Write(const void* data, size_t size) {
    if (!file_.IsOpen()) {
        SetLastOsError(std::errc::bad_file_descriptor);
        return false;
    }
    try {
        file_.WriteAt(written_, data, size);
    } catch (const ExclusiveFileError& e) {
        SetLastOsError(e.code());
        return false;
    }
    written_ += size;
    return true;
}

std::FILE* TReplacingFile::Stream() {
    if (!file_.IsOpen()) {
        SetLastOsError(std::errc::bad_file_descriptor);
        return nullptr;
    }
    try {
        return file_.Stream();
    } catch (const ExclusiveFileError& e) {
        SetLastOsError(e.code());
        return nullptr;
    }
}

bool TReplacingFile::Commit() {
    if (!file_.IsOpen()) {
        SetLastOsError(std::errc::bad_file_descriptor);
        return false;
    }
    try {
        file_.Sync();
    } catch (const ExclusiveFileError& e) {
        Discard();
        SetLastOsError(e.code());
        return false;
    }
    // Closed first: nothing may write after the date, and Windows renames no
    // open file.
    file_.Close();
    if (writeTime_) SetFileWriteTime(temp_, *writeTime_);
    if (!OsMoveFile(temp_, target_)) {
        const int code = LastOsErrorCode();
        Discard();
        SetLastOsError(code);
        return false;
    }
    temp_.clear();
    Discard();
    return true;
}

void TReplacingFile::Discard() {
    writeTime_.reset();
    written_ = 0;
    file_.Close();
    if (!temp_.empty()) {
        OsDeleteFile(temp_);
        temp_.clear();
    }
}

}  // namespace lgx
