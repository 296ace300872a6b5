// The part every customer exporter shares: the run's parameters and queries,
// the clock its file names come from, the temporary and output folders, and
// the boundary where an error becomes a failed outcome with the result text
// "Ошибка :" + message.
//
// A member gives its SQL texts and DoExportInt; the skeletons derived from
// this class (dbf_copy_exporter.h, and the others) own the record loop.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "customers/dbf_table_def.h"
#include "customers/exporter_registry.h"
#include "platform/staged_file_set.h"

namespace lgx {

// The result texts of a member's run.
inline constexpr std::string_view kNoDataResult = "  Нет данных для выгрузки";
std::string ExportedRecordsResult(int64_t count);  // "  Выгружено N записей"

// A text split into its lines (CR LF or LF), the form the queries take SQL in.
std::vector<std::string> SqlLines(std::string_view text);

class TCustomerModule : public TCustomerExporter {
public:
    std::vector<std::string> GetSQL() const override { return SqlLines(SqlText()); }
    std::vector<std::string> GetSQLDocSum() const override { return SqlLines(SqlDocSumText()); }
    std::vector<std::string> GetSQLItem() const override { return SqlLines(SqlItemText()); }

    // Copies the call into the module, runs DoExportInt and returns FOutcome.
    // Never throws.
    ExportOutcome DoExport(const TCustomerExportCall& Call) final;

    // Where the run's time and today's date come from (the system clock by
    // default); read once at the start of DoExport.
    void SetClock(std::function<DateTime()> clock) { clock_ = std::move(clock); }
    // Takes the run's parameters and reads the clock: the first step of
    // DoExport, open to tests of the file names.
    void BeginRun(const TExpParams& params);

    // The DBF tables the member writes, named as under the parameters of
    // BeginRun; empty for a member that writes no DBF table. The generated
    // layout tables of docs/customer-exporters.md come from here.
    virtual std::vector<TNamedDbfTable> DbfTables() const { return {}; }

protected:
    virtual std::string_view SqlText() const = 0;
    virtual std::string_view SqlDocSumText() const { return {}; }
    virtual std::string_view SqlItemText() const { return {}; }
    // The member's run; sets FOutcome, throws on failure.
    virtual void DoExportInt() = 0;

    // The outcome of a run that wrote one file of count records at path:
    // "  Выгружено N записей", the run's output file is that path.
    void Exported(int64_t count, std::string path);
    // The outcome of a run without rows: "  Нет данных для выгрузки", no failure.
    void NothingToExport();

    TIBCQueryEx& Query() const;   // the main query; raises when the run gave none
    TIBCQueryEx& DocSumQuery() const;
    TIBCQueryEx& ItemQuery() const;

    // The run's start time and its date (clock above).
    DateTime RunTime() const { return runTime_; }
    DateTime RunDate() const;
    // FormatDateTime of the period's start, end and of the run's time.
    std::string StartText(std::string_view format) const;
    std::string EndText(std::string_view format) const;
    std::string RunText(std::string_view format) const;

    // The path of a file name in the system's temporary folder; a file of
    // that name there is deleted first.
    std::string FreshTempFile(const std::string& name) const;
    // Copies a finished file to OutPath under its name, replacing a file
    // there (never half-written: see OsCopyFile); returns the target path.
    std::string CopyToOutput(const std::string& source, const std::string& name) const;

    // --- members that write several files: the whole set or none ---
    // Copies the files built in dir (written: their names, in the order
    // made) to OutPath as one set (TStagedFileSet): each into a hidden
    // temporary beside its target, all renamed into place only when every
    // copy is complete; a failure is an error that says which files, if any,
    // were replaced. The names in written become the target paths. Returns
    // the log notes: one line per file with its records, then a warning
    // naming the files of OutPath that isSetFile (when given) takes for the
    // member's and this run did not write. The temporaries a killed run left
    // beside such files are removed first, also of files this run does not
    // write.
    std::vector<std::string> CopySetToOutput(const std::string& dir, std::vector<TWrittenFile>& written,
                                             const std::function<bool(const std::string&)>& isSetFile = {}) const;
    void Progress(int64_t total, int64_t position) const;

    TExpParams FParams;
    int32_t FAptID = 0;
    int32_t FSysId = 0;
    std::map<std::string, std::string> FFreeVars;  // the pattern's free settings
    ExportOutcome FOutcome;  // the run's result, returned by DoExport
    // The run's text encoder (TCustomerExportCall::Encoder); every file of
    // the member takes it over with its code page.
    TTextEncoder FEncoder;

private:
    TIBCQueryEx* Fqr = nullptr;
    TIBCQueryEx* FqrDocSum = nullptr;
    TIBCQueryEx* FqrItem = nullptr;
    TExportProgressEvent FOnProgress;
    std::function<DateTime()> clock_;
    DateTime runTime_{};
};

// The factory of a registry row.
template <class T>
std::unique_ptr<TCustomerExporter> MakeCustomerExporter() {
    return std::make_unique<T>();
}

}  // namespace lgx
