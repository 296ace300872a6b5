/*
 * Checks the sheet limits before the container's temporary file is created, then streams the
 * workbook into it and commits; the check-only entry runs the same two steps into a sink that
 * drops the bytes.
 */
#include "writers/xls/xls_file_writer.h"

#include "writers/xls/biff8_workbook.h"
#include "writers/xls/biff_record_writer.h"
#include "writers/xls/ole2_stream_file.h"

namespace lgx::xls {

void WriteXlsFile(const Sheet& sheet, const std::string& path, TStagedFileSet* staging) {
    biff8::CheckXlsLimits(sheet);
    Ole2StreamFile file(path, "Workbook");
    biff8::WriteWorkbookStream(sheet, file.Stream());
    file.Commit(staging);
}

void CheckXlsFile(const Sheet& sheet) {
    struct Discard final : ByteSink {
        void Write(const uint8_t*, size_t) override {}
    } nothing;
    biff8::CheckXlsLimits(sheet);
    biff8::WriteWorkbookStream(sheet, nothing);
}

}  // namespace lgx::xls
