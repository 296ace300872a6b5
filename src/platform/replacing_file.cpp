// The same on every system: the temporary is an ExclusiveFile beside the
// target (held while it is written, so no later run takes it for a leftover),
// and the rename into place is the system's replacing move.
#include "platform/replacing_file.h"

#include "platform/file_time.h"
#include "platform/files.h"
#include "platform/fs_path.h"

#include <fstream>
#include <utility>
#include <vector>

namespace lgx {

TReplacingFile::~TReplacingFile() { Discard(); }

TReplacingFile TReplacingFile::Finished(std::string tempPath, std::string target) {
    TReplacingFile f;
    f.temp_ = std::move(tempPath);
    f.target_ = std::move(target);
    f.finished_ = true;
    return f;
}

TReplacingFile::TReplacingFile(TReplacingFile&& other) noexcept
    : target_(std::move(other.target_)),
      temp_(std::exchange(other.temp_, std::string())),
      file_(std::move(other.file_)),
      written_(std::exchange(other.written_, 0)),
      writeTime_(std::exchange(other.writeTime_, std::nullopt)),
      finished_(std::exchange(other.finished_, false)) {}

TReplacingFile& TReplacingFile::operator=(TReplacingFile&& other) noexcept {
    if (this != &other) {
        Discard();
        target_ = std::move(other.target_);
        temp_ = std::exchange(other.temp_, std::string());
        file_ = std::move(other.file_);
        written_ = std::exchange(other.written_, 0);
        writeTime_ = std::exchange(other.writeTime_, std::nullopt);
        finished_ = std::exchange(other.finished_, false);
    }
    return *this;
}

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

bool TReplacingFile::WriteFrom(const std::string& source) {
    std::ifstream in(FsPath(source), std::ios::binary);
    if (!in) {
        SetLastOsError(std::errc::no_such_file_or_directory);
        return false;
    }
    std::vector<char> buf(1 << 16);
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        const auto n = static_cast<size_t>(in.gcount());
        if (n > 0 && !Write(buf.data(), n)) return false;
    }
    if (in.bad()) {
        SetLastOsError(std::errc::io_error);
        return false;
    }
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

bool TReplacingFile::Finish() {
    if (IsFinished()) return true;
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
    finished_ = true;
    return true;
}

bool TReplacingFile::Commit() {
    if (!Finish()) return false;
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
    finished_ = false;
    writeTime_.reset();
    written_ = 0;
    file_.Close();
    if (!temp_.empty()) {
        OsDeleteFile(temp_);
        temp_.clear();
    }
}

}  // namespace lgx
