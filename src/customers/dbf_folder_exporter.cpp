/*
 * Splits one sorted query into a table per key value. A change of key closes the current table and
 * starts the next in the working folder, and the last entry of written counts the rows of the open
 * one. The output folder is touched only after the loop has ended without an error. TableFor
 * supplies the layouts during the run and, probed over the whole key range by DbfTables, the names
 * by which leftovers of earlier runs are recognised.
 */
#include "customers/dbf_folder_exporter.h"

#include <optional>

#include "infra/db/close_on_exit.h"
#include "infra/errors.h"
#include "infra/utils.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace lgx {

namespace {
// Posted records are written in batches of about this size.
constexpr size_t kWriteBuffer = 64 * 1024;
}  // namespace

// The inner call puts a separator before the folder name, the outer one after it, so file names
// can be appended directly.
std::string TDbfFolderExporter::WorkFolder() { return NormalDir(NormalDir(TempDir()) + "Ledgrix"); }

// TableFor is tried for each key, so an implementation has to refuse an unknown one with
// ELgxError; another exception type would end the listing.
std::vector<TNamedDbfTable> TDbfFolderExporter::DbfTables() const {
    std::vector<TNamedDbfTable> tables;
    for (int64_t key = 0; key < 1000; ++key) {
        try {
            tables.push_back(TableFor(key, std::to_string(key)));
        } catch (const ELgxError&) {
            // not a document type of this member
        }
    }
    return tables;
}

void TDbfFolderExporter::DoExportInt() {
    const std::string dir = WorkFolder();
    ForceDirEx(dir);
    ClearDir(dir, false);

    TIBCQueryEx& q = Query();
    TCloseOnExit<TIBCQueryEx> closeQuery(q);
    TDbfTable table;  // closes itself on every way out
    q.Open();

    const std::string keyColumn = KeyColumn();
    const int64_t total = static_cast<int64_t>(q.RecordCount());
    // Unset until the first row, so a first key of 0 also counts as a change and creates its
    // table.
    std::optional<int64_t> current;
    std::set<int64_t> done;
    std::vector<TWrittenFile> written;  // file names and their rows, in the order made
    int64_t count = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        TField& keyField = q.FieldByName(keyColumn);
        const std::string keyText = keyField.IsNull() ? std::string() : keyField.AsString();
        if (keyField.IsNull()) throw ELgxError("Тип документа не реализован : " + keyText);
        const int64_t key = keyField.AsInteger();
        if (!current || *current != key) {
            // DefineDbfTable needs a closed table, and the same object serves one key after
            // another.
            table.Close();
            // With keys 1, 1, 2, 1 the fourth row finds 1 in done and stops the run.
            if (done.count(key))
                throw ELgxError("Строки типа документа " + keyText + " идут в запросе не подряд");
            const TKeyTable t = TableFor(key, keyText);
            const std::string path = dir + t.FileName;
            if (FileExists(path)) DeleteFileExcept(path);
            DefineDbfTable(table, *t.Def, path, FEncoder);
            table.SetWriteBuffer(kWriteBuffer);
            table.Create();
            copier_.Reset();
            current = key;
            done.insert(key);
            written.push_back({t.FileName, 0});
        }
        table.Append();
        copier_.Copy(q, table);
        table.Post();
        // The last entry is always the open table's, as the first row and each key change push
        // one.
        ++written.back().Records;
        ++count;
        Progress(total, count);
    }
    // The last table has to be finished before its file is copied.
    table.Close();
    q.Close();

    if (count == 0) {
        NothingToExport();
        return;
    }
    // The whole set replaces the files of the output folder, or none of it.
    std::set<std::string> tableNames;
    // Collected once here, because each DbfTables call probes a thousand keys.
    for (const TNamedDbfTable& t : DbfTables()) tableNames.insert(t.FileName);
    std::vector<std::string> notes =
        CopySetToOutput(dir, written, [&](const std::string& name) { return IsSetFile(name, tableNames); });
    // Taken after the copy, when written holds target paths, and before the next line moves
    // written away.
    std::string name = ReturnedName(written);
    FOutcome = ExportOutcome::Done(ExportedRecordsResult(count), std::move(written), std::move(name));
    FOutcome.Notes = std::move(notes);
}

std::string TDbfFolderExporter::ReturnedName(const std::vector<TWrittenFile>& written) const {
    return FileListName(written);
}

bool TDbfFolderExporter::IsSetFile(const std::string& name, const std::set<std::string>& tableNames) const {
    return tableNames.count(name) > 0;
}

}  // namespace lgx
