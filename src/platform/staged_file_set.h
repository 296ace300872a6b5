// The files of one run put in place together or not at all. Every file of
// the set is written as a hidden temporary beside its target (TReplacingFile)
// and finished (on the disk, closed) as soon as it is complete; CommitAll
// renames them over their targets only when every one of them is complete.
// A set dropped without CommitAll (a failure part-way, the destructor)
// removes every temporary and leaves every target as it was, so an importer
// never finds a set that is half this run and half an earlier one.
//
//   TStagedFileSet set;
//   for (each file) if (!set.Copy(built, target)) fail();   // or Create / Adopt
//   if (!set.CommitAll()) fail(set.FailedTarget(), set.Committed());
//
// The one window no folder can close without a transaction across files: the
// renames happen one after another. Everything that can fail before them
// does (all temporaries written and flushed to the disk, every target checked
// to be replaceable), so what remains is a rename refused by the system (a
// target another program holds open, on Windows) or the process killed
// between two renames; the first leaves the files renamed before it
// (Committed) new and the others old, and says so.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/replacing_file.h"

namespace lgx {

class TStagedFileSet {
public:
    TStagedFileSet() = default;
    ~TStagedFileSet();
    TStagedFileSet(const TStagedFileSet&) = delete;
    TStagedFileSet& operator=(const TStagedFileSet&) = delete;

    // A new file of the set: its temporary beside target, open for writing.
    // A file of the set with the same target is dropped first (the later
    // one wins). Throws ExclusiveFileError as TReplacingFile::Create does
    // (ReadOnly for a read-only target).
    TReplacingFile& Create(const std::string& target);
    // Takes over a temporary written elsewhere (a DBF table's), open or
    // finished, under the same rule.
    void Adopt(TReplacingFile file);
    // Finishes a file written elsewhere and takes it over; false when it
    // cannot be finished (LastOsErrorCode), its temporary then removed.
    bool Take(TReplacingFile& file);
    // Copies a complete file into the set under target and finishes it;
    // false on failure (LastOsErrorCode), the temporary of target removed.
    bool Copy(const std::string& source, const std::string& target);

    // Finishes every file still open, checks that every target can be
    // replaced, then renames the temporaries over their targets in the order
    // they were added. False on failure: when a file cannot be finished or a
    // target not replaced, every target is left as it was; when a rename
    // fails, the targets renamed before it (Committed) are new and the
    // others keep their files. The set is empty afterwards either way.
    bool CommitAll();
    // Removes every temporary; every target stays as it was.
    void Discard();

    size_t Count() const { return files_.size(); }
    // The targets in the order added.
    std::vector<std::string> Targets() const;
    // After a failed CommitAll: the targets already replaced, and the one
    // that failed.
    const std::vector<std::string>& Committed() const { return committed_; }
    const std::string& FailedTarget() const { return failed_; }

private:
    void DropTarget(const std::string& target);
    bool Fail(size_t from, int code);

    std::vector<std::unique_ptr<TReplacingFile>> files_;
    std::vector<std::string> committed_;
    std::string failed_;
};

// The last step of a writer that may be part of a set: without one the file
// is put in place at once (Commit), with one it is finished and handed to it.
bool CommitOrStage(TReplacingFile& file, TStagedFileSet* staging);

}  // namespace lgx
