/*
 * Settles where a run's report and metrics go, and turns its outcome into an exit code, an
 * appended report line and a closing line for the terminal. ReadWatchSettings resolves the paths
 * once, and an empty path keeps its meaning of "off" throughout. AppendRunReport hands problems
 * back as text instead of raising them itself.
 */
#include "app/run_watch.h"

#include "app/run_switches.h"
#include "infra/ini_file.h"
#include "infra/settings_keys.h"
#include "infra/text_utils.h"
#include "infra/utils.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/run_facts.h"

namespace lgx {

namespace {

std::string InFolder(const std::string& path, const std::string& folder) {
    // An empty path must stay empty: joined to the folder it would no longer read as "off".
    if (path.empty() || IsAbsolutePath(path)) return path;
    return IncludeTrailingPathDelimiter(folder) + path;
}

}  // namespace

TWatchSettings ReadWatchSettings(const std::string& programIni, const std::vector<std::string>& args,
                                 const std::string& logDir) {
    TWatchSettings w;
    // Optional, because a missing key selects the default name while an empty one turns the report
    // off.
    std::optional<std::string> report;
    try {
        if (FileExists(programIni)) {
            const IniFile ini = IniFile::Load(programIni);
            report = ini.Get(ini::RunReport.Section, ini::RunReport.Key);
            w.MetricsFile = Trim(ini.ReadString(ini::MetricsFile.Section, ini::MetricsFile.Key));
            w.ExitCodes = Trim(ini.ReadString(ini::ExitCodes.Section, ini::ExitCodes.Key)) == "1";
        }
    } catch (...) {
        // An unreadable INI file: the run reports its failure; the defaults hold.
    }
    w.ReportFile = report ? Trim(*report) : std::string(kDefaultRunReportName);
    w.ReportFile = InFolder(w.ReportFile, logDir);
    w.MetricsFile = InFolder(w.MetricsFile, logDir);
    // The switch can only turn the codes on; its value is not looked at.
    if (FindSwitchValue(args, std::string(sw::ExitCodes))) w.ExitCodes = true;
    return w;
}

int ExitCodeOf(TOutcomeClass cls) {
    switch (cls) {
        case TOutcomeClass::Ok: return 0;
        case TOutcomeClass::NoData: return 2;
        case TOutcomeClass::Error: return 1;
        case TOutcomeClass::DeliveryFailed: return 3;
    }
    // Reached only by a value outside the cases above, which counts as an error.
    return 1;
}

std::string AppendRunReport(const std::string& file, const std::string& line) {
    const std::string folder = ExtractFilePath(file);
    // The error code is read right after the failed call, before another system call can replace
    // it. A bare file name has no folder to create.
    if (!folder.empty() && !OsForceDirectories(folder)) return OsErrorText(LastOsErrorCode());
    std::string error;
    if (!AppendWholeText(file, line, error)) return error;
    return {};
}

std::string TerminalOutcomeLine(const TRunReport& report, const std::string& logFile, const std::string& logFailure,
                                const std::string& statusProblem) {
    std::string what = report.Status;
    // A recorded status wins; the texts below are for runs without one.
    if (what.empty()) {
        const bool failed = report.Class == TOutcomeClass::Error || report.Class == TOutcomeClass::DeliveryFailed;
        what = failed ? AsFailureText(report.ErrorMessage) : "Выполнено";
        if (report.Kind == run_kind::kImport && !failed) what = "Схема загружена";
        if (report.Kind == run_kind::kUpdate) what = "Программа обновлена и запущена снова";
    }
    std::string line = "Ledgrix: " + what;
    if (!logFailure.empty())
        line += "; журнал не записан: " + logFailure;
    else if (!logFile.empty())
        line += "; журнал: " + logFile;
    if (!statusProblem.empty()) line += "; статус не записан: " + statusProblem;
    return OnOneLine(std::move(line));
}

}  // namespace lgx
