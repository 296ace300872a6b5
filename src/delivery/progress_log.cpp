#include "delivery/progress_log.h"

#include "infra/clock.h"
#include "infra/format.h"
#include "infra/ini_file.h"
#include "infra/logger.h"

namespace lgx {
namespace {

std::string Flatten(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        // A CRLF pair gives one blank, not two: "a\r\nb" becomes "a b".
        if (c == '\r') out += ' ';
        else if (c != '\n') out += c;
    }
    return out;
}

struct StatusRecord {
    bool written = false;
    std::string problem;
};

StatusRecord& Record() {
    static StatusRecord r;
    return r;
}

}  // namespace

bool StatusEntryWritten() { return Record().written; }
std::string StatusWriteProblem() { return Record().problem; }

void WriteLog(const std::string& sMess, const TUpdateLogEvent& UpdateLog) {
    if (UpdateLog) UpdateLog(sMess);
    else TLogger::LogStrTime(sMess);
}

std::string StatusText(const ExportOutcome& Outcome, bool HasCallback) {
    const std::string text = HasCallback ? Outcome.Message : Flatten(Outcome.Message);
    if (!Outcome.Failed()) return "Выполнено (" + text + ")";
    // The wording follows the message as it came, before its lines were joined.
    return NamesError(Outcome.Message) ? text : "Ошибка : " + text;
}

void WriteStatus(const std::string& FIniName, const std::string& PatternName, const ExportOutcome& Outcome,
                 const TUpdateLogEvent& UpdateLog) {
    const std::string status = StatusText(Outcome, static_cast<bool>(UpdateLog));
    if (UpdateLog) {
        UpdateLog(std::string(48, '-'));
        UpdateLog("Статус : " + status);
        return;
    }
    try {
        IniFile ini = IniFile::Load(FIniName);
        const DateTime now = Now();
        ini.WriteString("Результат", "Схема", PatternName);
        ini.WriteString("Результат", "Дата-время выгрузки",
                        DateToStr(now) + " " + FormatDateTime(FormatSettings().LongTimeFormat, now));
        ini.WriteString("Результат", "Статус", status);
        // One status only: a second section (left by another writer) would be read by some.
        ini.MergeSection("Результат");
        ini.Save();
    } catch (const std::exception& e) {
        Record().problem = e.what();
        throw;
    }
    Record().written = true;
    Record().problem.clear();
}

}  // namespace lgx
