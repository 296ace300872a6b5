/*
 * Collects finished or still open temporaries in files_, at most one per target, and renames them
 * in one pass at the end. Create, Adopt, Take and Copy all drop an earlier entry of the same
 * target before adding theirs, so the later file also moves to the end of the commit order.
 * Failures travel as the last system error, which the cleanup on the way out must not disturb.
 */
#include "platform/staged_file_set.h"

#include "platform/files.h"

namespace lgx {

TStagedFileSet::~TStagedFileSet() { Discard(); }

void TStagedFileSet::DropTarget(const std::string& target) {
    std::erase_if(files_, [&](const std::unique_ptr<TReplacingFile>& f) { return f->TargetPath() == target; });
}

TReplacingFile& TStagedFileSet::Create(const std::string& target) {
    // Dropped before the new temporary exists: its creation removes the
    // temporaries of target that nobody holds, a finished one of ours too.
    DropTarget(target);
    auto file = std::make_unique<TReplacingFile>();
    file->Create(target);
    // Each file lives in its own heap object, so the reference returned stays good while files_
    // grows; it ends when the entry is dropped, discarded or committed.
    files_.push_back(std::move(file));
    return *files_.back();
}

void TStagedFileSet::Adopt(TReplacingFile file) {
    DropTarget(file.TargetPath());
    files_.push_back(std::make_unique<TReplacingFile>(std::move(file)));
}

bool TStagedFileSet::Take(TReplacingFile& file) {
    // Finished before Adopt, so a failure here leaves an earlier file of the same target in the
    // set.
    if (!file.Finish()) return false;
    Adopt(std::move(file));
    return true;
}

bool TStagedFileSet::Copy(const std::string& source, const std::string& target) {
    TReplacingFile* file = nullptr;
    try {
        file = &Create(target);
    } catch (const ExclusiveFileError& e) {
        SetLastOsError(e.code());
        return false;
    }
    if (file->WriteFrom(source) && file->Finish()) return true;
    // Dropping the file makes system calls of its own, so the code is saved before and put back
    // after.
    const int code = LastOsErrorCode();
    DropTarget(target);
    SetLastOsError(code);
    return false;
}

bool TStagedFileSet::Fail(size_t from, int code) {
    // The name is copied before Discard destroys the file it comes from.
    failed_ = from < files_.size() ? files_[from]->TargetPath() : std::string();
    Discard();
    SetLastOsError(code);
    return false;
}

bool TStagedFileSet::CommitAll() {
    committed_.clear();
    failed_.clear();
    // Everything that can fail before the first rename does so here.
    for (size_t i = 0; i < files_.size(); ++i)
        if (!files_[i]->Finish()) return Fail(i, LastOsErrorCode());
    // A separate pass, so that one read-only target stops the set before the first rename.
    for (size_t i = 0; i < files_.size(); ++i) {
        if (IsReadOnlyFile(files_[i]->TargetPath())) {
            SetLastOsError(std::errc::permission_denied);
            return Fail(i, LastOsErrorCode());
        }
    }
    for (size_t i = 0; i < files_.size(); ++i) {
        // If the second of three renames fails, Committed holds the first target, FailedTarget
        // names the second, and the third is never tried.
        if (!files_[i]->Commit()) return Fail(i, LastOsErrorCode());
        committed_.push_back(files_[i]->TargetPath());
    }
    files_.clear();
    return true;
}

void TStagedFileSet::Discard() { files_.clear(); }

std::vector<std::string> TStagedFileSet::Targets() const {
    std::vector<std::string> targets;
    for (const auto& f : files_) targets.push_back(f->TargetPath());
    return targets;
}

bool CommitOrStage(TReplacingFile& file, TStagedFileSet* staging) {
    return staging ? staging->Take(file) : file.Commit();
}

}  // namespace lgx
