// The skeleton of the members that write one DBF table per key value (the
// document type) from one query sorted by that key:
//
//   1. the working folder (the temporary folder + "Ledgrix") is created when
//      missing and emptied;
//   2. per row: when the key changes, the table of the previous key is closed
//      and the table of the new key created in the working folder (an
//      unknown key stops the run with the member's message); the row is
//      appended, every column that has a field of its name copied, posted;
//   3. table and query are closed on every way out;
//   4. no rows: "  Нет данных для выгрузки"; otherwise the tables written are
//      copied to the output folder as one set (TStagedFileSet): each into a
//      hidden temporary beside its target, and all renamed into place only
//      when every copy is complete. A copy that fails (a full disk, a
//      read-only target) replaces no file of the output folder. A failed run
//      copies nothing: its tables stay in the working folder.
//   5. the run's output name lists the files it wrote (the status shows
//      exactly them), the log names each with its records and warns about
//      files of the member's set in the output folder that this run did not
//      write: the tables of kinds the period lacks, left by an earlier run.
//
// A key that comes back after another key would re-create, and so empty, its
// table; the run stops instead of losing those rows.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "customers/customer_module.h"
#include "customers/dbf_table_def.h"
#include "customers/record_copy.h"

namespace lgx {

// The file and layout of one key's table.
using TKeyTable = TNamedDbfTable;

class TDbfFolderExporter : public TCustomerModule {
public:
    // The working folder of the run, ending in the separator.
    static std::string WorkFolder();
    // The table of every key the member knows (document types 0 to 999), in
    // ascending key order.
    std::vector<TNamedDbfTable> DbfTables() const override;

protected:
    TDbfFolderExporter() : copier_(TColumnCopy::WithField) {}

    // The query column whose value selects the table.
    virtual std::string KeyColumn() const = 0;
    // The table of a key value; throws the member's message for a value it
    // does not know.
    virtual TKeyTable TableFor(int64_t key, const std::string& keyText) const = 0;
    // The name returned to the run after the tables are copied; by default
    // the paths of the tables written (FileListName).
    virtual std::string ReturnedName(const std::vector<TWrittenFile>& written) const;
    // Whether a file name of the output folder is one of the member's
    // tables; by default one of tableNames, the names of DbfTables.
    virtual bool IsSetFile(const std::string& name, const std::set<std::string>& tableNames) const;

    void DoExportInt() override;

private:
    TRecordCopier copier_;
};

}  // namespace lgx
