// A compound document (OLE2 structured storage) file holding one stream, written
// through libgsf. The file appears under its name only when Commit succeeds:
// until then the data go to a temporary file in the same folder (TReplacingFile), so an existing
// file is replaced whole or not at all and no half-written file is left.
#pragma once

#include <memory>
#include <string>

#include "platform/staged_file_set.h"
#include "writers/xls/biff_record_writer.h"

namespace lgx::xls {

class Ole2StreamFile {
public:
    // Throws ESheetError when the file cannot be created.
    Ole2StreamFile(const std::string& path, const char* streamName);
    ~Ole2StreamFile();  // without Commit: discards everything written
    Ole2StreamFile(const Ole2StreamFile&) = delete;
    Ole2StreamFile& operator=(const Ole2StreamFile&) = delete;

    ByteSink& Stream();

    // Finishes the container and puts the file in place, or with a set hands
    // the complete file to it; throws ESheetError.
    void Commit(TStagedFileSet* staging = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace lgx::xls
