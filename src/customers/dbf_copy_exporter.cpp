/*
 * Walks the main query once and posts one DBF record per row, with the hooks called around each
 * record. The table is built under a temporary path and both it and the query are closed before
 * anything is copied. An exception from any step skips the copy, so the output folder receives a
 * file only from a run that posted at least one record.
 */
#include "customers/dbf_copy_exporter.h"

#include "infra/db/close_on_exit.h"
#include "infra/errors.h"

namespace lgx {

namespace {
// Posted records are written in batches of about this size.
constexpr size_t kWriteBuffer = 64 * 1024;
}  // namespace

std::vector<TNamedDbfTable> TDbfCopyExporter::DbfTables() const {
    std::string name;
    try {
        name = OutFileName();
    } catch (const ELgxError&) {
        name = "<name from the query>";
    }
    return {{name, &TableDef()}};
}

void TDbfCopyExporter::DoExportInt() {
    const std::string name = OutFileName();
    const std::string path = FreshTempFile(name);
    TIBCQueryEx& q = Query();
    TDbfTable table;
    TCloseOnExit<TIBCQueryEx> closeQuery(q);  // the table closes itself on every way out
    copier_.Reset();

    q.Open();
    DefineDbfTable(table, TableDef(), path, FEncoder);
    table.SetWriteBuffer(kWriteBuffer);
    table.Create();

    const int64_t total = static_cast<int64_t>(q.RecordCount());
    int64_t count = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        BeforeAppend(q);
        table.Append();
        // A hook that throws leaves the appended record half filled, so the record is cancelled
        // before the error goes on.
        try {
            FillRecord(q, table);
        } catch (...) {
            table.Cancel();
            throw;
        }
        table.Post();
        ++count;
        AfterPost(q, table);
        Progress(total, count);
    }
    // Posted records may still sit in the write buffer, so the table is closed before its file is
    // copied.
    table.Close();
    q.Close();

    if (count == 0) {
        NothingToExport();
        return;
    }
    Exported(count, CopyToOutput(path, name));
}

}  // namespace lgx
