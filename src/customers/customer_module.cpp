/*
 * Carries one customer export from the call to its outcome. DoExport copies the call into members
 * and runs the derived DoExportInt, which reads them through the query accessors and date helpers
 * and leaves its result in FOutcome; a standard exception becomes a failed outcome there. BeginRun
 * has to come first, because file names and dates are built from the parameters and the time it
 * stores. Finished files reach the output folder singly through CopyToOutput or as a group through
 * CopySetToOutput.
 */
#include "customers/customer_module.h"

#include "infra/clock.h"
#include "infra/db/ibc_query.h"
#include "infra/errors.h"
#include "infra/format.h"
#include "infra/utils.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/stale_temporaries.h"

#include <set>

namespace lgx {

std::string ExportedRecordsResult(int64_t count) { return "  Выгружено " + std::to_string(count) + " записей"; }

// Empty text gives no lines, while a trailing line break gives a last empty one: "a\r\nb\n"
// becomes "a", "b", "".
std::vector<std::string> SqlLines(std::string_view text) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    size_t start = 0;
    // The test is <= because start equals the size after a trailing line break, and that last
    // empty line still has to be added.
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

void TCustomerModule::BeginRun(const TExpParams& params) {
    FParams = params;
    // One reading serves the whole run, so names and dates made from it agree even when the run
    // passes midnight.
    runTime_ = clock_ ? clock_() : Now();
}

ExportOutcome TCustomerModule::DoExport(const TCustomerExportCall& Call) {
    BeginRun(Call.Params);
    FAptID = Call.AptId;
    FSysId = Call.SysId;
    FFreeVars = Call.FreeVars;
    Fqr = Call.qrData;
    FqrDocSum = Call.qrDocSum;
    FqrItem = Call.qrItem;
    FOnProgress = Call.OnProgress;
    // The result of an earlier call must not show through when DoExportInt sets none.
    FOutcome = ExportOutcome();
    FEncoder = Call.Encoder;
    try {
        DoExportInt();
    } catch (const std::exception& e) {
        // The outcome is replaced whole, so whatever DoExportInt had set before it threw is
        // dropped.
        FOutcome = ExportOutcome::Failure(outcome_step::kWrite, "Ошибка :" + std::string(e.what()));
    }
    return std::move(FOutcome);
}

void TCustomerModule::Exported(int64_t count, std::string path) {
    FOutcome = ExportOutcome::Done(ExportedRecordsResult(count), {{path, count}}, path);
}

void TCustomerModule::NothingToExport() { FOutcome = ExportOutcome::NoData(std::string(kNoDataResult)); }

namespace {
// The pointer is checked on use, not at the start of the run, so a member that never asks for an
// optional query runs without it. The error ends up as the failure text of DoExport.
TIBCQueryEx& Required(TIBCQueryEx* q, const char* what) {
    if (!q) throw ELgxError(std::string("Не задан запрос ") + what);
    return *q;
}
}  // namespace

TIBCQueryEx& TCustomerModule::Query() const { return Required(Fqr, "qrData"); }
TIBCQueryEx& TCustomerModule::DocSumQuery() const { return Required(FqrDocSum, "qrDocSum"); }
TIBCQueryEx& TCustomerModule::ItemQuery() const { return Required(FqrItem, "qrItem"); }

// Rebuilding the value from year, month and day drops the time of day.
DateTime TCustomerModule::RunDate() const {
    int y, m, d;
    DecodeDate(runTime_, y, m, d);
    return EncodeDate(y, m, d);
}

std::string TCustomerModule::StartText(std::string_view format) const { return FormatDateTime(format, FParams.B_Date); }
std::string TCustomerModule::EndText(std::string_view format) const { return FormatDateTime(format, FParams.E_Date); }
std::string TCustomerModule::RunText(std::string_view format) const { return FormatDateTime(format, runTime_); }

std::string TCustomerModule::FreshTempFile(const std::string& name) const {
    const std::string path = NormalDir(TempDir()) + name;
    if (FileExists(path)) DeleteFileExcept(path);
    return path;
}

std::string TCustomerModule::CopyToOutput(const std::string& source, const std::string& name) const {
    const std::string target = NormalDir(FParams.OutPath) + name;
    CopyFileExcept(source, target);
    return target;
}

namespace {

// The temporaries a killed run of the member left beside the files of its
// set, also beside files this run does not write: ".<name>.XXXXXX" of a name
// isSetFile takes, and that no live writer holds.
void RemoveStaleSetTemporaries(const std::string& outDir, const std::function<bool(const std::string&)>& isSetFile) {
    constexpr size_t kTail = 7;  // "." and six letters or digits
    std::vector<std::string> names;
    CreateFileList(outDir, "*", names);
    for (const std::string& name : names) {
        // At least 9 characters are needed: the leading dot, one character of target name and the
        // 7 of the tail. Shorter names would make the unsigned length below wrap around or come
        // out as zero.
        if (name.size() <= kTail + 1 || name[0] != '.') continue;
        // For ".a.dbf.Ab12Cd" (13 characters) this takes 13 - 7 - 1 = 5 characters from position
        // 1, giving "a.dbf".
        const std::string target = name.substr(1, name.size() - kTail - 1);
        if (IsTempNameOf(name, target) && isSetFile(target)) RemoveStaleTemporaries(outDir + target);
    }
}

}  // namespace

std::vector<std::string> TCustomerModule::CopySetToOutput(
    const std::string& dir, std::vector<TWrittenFile>& written,
    const std::function<bool(const std::string&)>& isSetFile) const {
    const std::string outDir = NormalDir(FParams.OutPath);
    // Old temporaries go before this run stages its own copies beside the same targets.
    if (isSetFile) RemoveStaleSetTemporaries(outDir, isSetFile);
    TStagedFileSet set;
    for (TWrittenFile& file : written) {
        // The source is built first, because the next line overwrites the bare name with the
        // target path.
        const std::string source = NormalDir(dir) + file.Path;
        file.Path = outDir + file.Path;
        StageCopyExcept(set, source, file.Path);
    }
    // Up to here only temporaries were written; the targets are replaced in this step, after the
    // loop has staged every file.
    CommitAllExcept(set);

    std::vector<std::string> notes;
    std::set<std::string> mine;
    for (const TWrittenFile& f : written) {
        notes.push_back("   Записан файл " + f.Path + " (записей: " + std::to_string(f.Records) + ")");
        // Bare names are kept, since the folder listing below is compared by name and not by path.
        mine.insert(ExtractFileName(f.Path));
    }
    if (!isSetFile) return notes;
    std::vector<std::string> names;
    CreateFileList(outDir, "*", names);
    std::string stale;
    // The listing is taken after the commit, so it also holds the files just written; mine keeps
    // them out of the warning.
    for (const std::string& name : names)
        if (!mine.count(name) && isSetFile(name)) stale += (stale.empty() ? "" : ", ") + name;
    if (!stale.empty())
        notes.push_back("Внимание! В папке выгрузки " + outDir +
                        " есть файлы этого набора, не записанные этим прогоном (остались от прежней выгрузки): " +
                        stale);
    return notes;
}

void TCustomerModule::Progress(int64_t total, int64_t position) const {
    if (FOnProgress) FOnProgress(static_cast<int>(total), static_cast<int>(position), "100");
}

}  // namespace lgx
