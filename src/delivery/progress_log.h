// Progress lines and the status entry of a run. Every report of the export
// code goes through WriteLog; every run ends by recording its outcome with
// WriteStatus.
#pragma once

#include <functional>
#include <string>

#include "infra/export_outcome.h"

namespace lgx {

// The optional log callback of the reporting steps; empty in this program, so
// every report becomes a time-stamped line of the application log.
using TUpdateLogEvent = std::function<void(const std::string&)>;
// The optional progress callback of writers and exporters (total, position, step).
using TExportProgressEvent = std::function<void(int total, int position, const std::string& step)>;

void WriteLog(const std::string& sMess, const TUpdateLogEvent& UpdateLog = {});

// The status text of a run's outcome: a failed run records its message (with
// "Ошибка : " in front when the message lacks the word), any other run
// "Выполнено (" + message + ")". The outcome decides which, not the text: an
// output path that holds the word "Ошибка" is still a success. Without a log
// callback, line breaks are flattened: CR becomes a blank, LF is removed.
std::string StatusText(const ExportOutcome& Outcome, bool HasCallback);

// Records the outcome: without a callback in section "Результат" of the INI
// file FIniName (keys "Схема", "Дата-время выгрузки", "Статус"; other lines
// kept), with one as two report lines. Raises when the INI file cannot be
// written.
void WriteStatus(const std::string& FIniName, const std::string& PatternName, const ExportOutcome& Outcome,
                 const TUpdateLogEvent& UpdateLog = {});

// Whether this process has written a status entry to an INI file, and why the
// last attempt failed when it did (empty otherwise).
bool StatusEntryWritten();
std::string StatusWriteProblem();

}  // namespace lgx
