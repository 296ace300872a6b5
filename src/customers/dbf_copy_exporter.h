// The skeleton of the members that write their query into one DBF table:
//
//   1. the file name (member), built in the temporary folder, an existing
//      file there deleted first;
//   2. open the query; create the table (read-write, exclusive) and open it;
//   3. per row: BeforeAppend, append, FillRecord, post, AfterPost, progress;
//   4. close table and query on every way out;
//   5. no rows: "  Нет данных для выгрузки", nothing copied; otherwise
//      "  Выгружено N записей" and the file copied to the output folder.
//
// A member is its SQL, its table and file name, its copy rule and the hooks
// where it differs.
#pragma once

#include <string>

#include "customers/customer_module.h"
#include "customers/dbf_table_def.h"
#include "customers/record_copy.h"

namespace lgx {

class TDbfCopyExporter : public TCustomerModule {
public:
    // The file name the member writes under the run's period and clock.
    virtual std::string OutFileName() const = 0;
    // The table under OutFileName, or "<name from the query>" for a member
    // that names its file from the open query.
    std::vector<TNamedDbfTable> DbfTables() const override;

protected:
    explicit TDbfCopyExporter(TColumnCopy rule, std::set<std::string> hidden = {})
        : copier_(rule, std::move(hidden)) {}

    virtual const TDbfTableDef& TableDef() const = 0;
    // Checks of the row before its record is appended.
    virtual void BeforeAppend(TIBCQueryEx& q) {}
    // Sets the appended record; by default the member's copy rule.
    virtual void FillRecord(TIBCQueryEx& q, TDbfTable& t) { copier_.Copy(q, t); }
    // Checks after the record is posted.
    virtual void AfterPost(TIBCQueryEx& q, TDbfTable& t) {}

    void DoExportInt() override;

    TRecordCopier copier_;
};

}  // namespace lgx
