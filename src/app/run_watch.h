// What a run tells those who watch it, besides the log and the status entry:
// the settings that turn it on (the run report's file, the exit codes, the
// metrics file), the exit code of an outcome, and the line a person at a
// terminal sees at the end.
#pragma once

#include <string>
#include <vector>

#include "app/run_report.h"
#include "infra/export_outcome.h"

namespace lgx {

struct TWatchSettings {
    std::string ReportFile;   // empty: no run report
    std::string MetricsFile;  // empty: no metrics file
    bool ExitCodes = false;   // the exit code follows the outcome
};

inline constexpr const char* kDefaultRunReportName = "runs.jsonl";

// From the program INI's [PARAMS] (RUN_REPORT, METRICS_FILE, EXIT_CODES) and
// the switch "/EXITCODES" in args (those after the program name). A missing
// RUN_REPORT means runs.jsonl in logDir; an empty one turns the report off; a
// relative path is taken in logDir, as is a relative METRICS_FILE. A missing
// or unreadable INI file leaves the defaults.
TWatchSettings ReadWatchSettings(const std::string& programIni, const std::vector<std::string>& args,
                                 const std::string& logDir);

// The exit code of an outcome class: 0 ok, 2 no_data, 1 error, 3 delivery_failed.
int ExitCodeOf(TOutcomeClass cls);

// Appends the report's line to file (its folder created when missing) with
// one write; empty when it was written, else the reason.
std::string AppendRunReport(const std::string& file, const std::string& line);

// The line a terminal sees at the end of a run: "Ledgrix: " + the status (or,
// for a run that records none, what happened), then where the log is, or why
// it could not be written, and why the status entry could not be written.
std::string TerminalOutcomeLine(const TRunReport& report, const std::string& logFile, const std::string& logFailure,
                                const std::string& statusProblem);

}  // namespace lgx
