#include "app/pattern_check.h"

#include "app/export_pattern.h"
#include "app/run_report.h"
#include "app/run_switches.h"
#include "infra/db/close_on_exit.h"
#include "infra/format.h"
#include "infra/logger.h"
#include "infra/settings_keys.h"
#include "infra/text_encoder.h"
#include "infra/text_utils.h"
#include "pattern/pattern_import.h"
#include "platform/console.h"

namespace lgx {

bool IsCheckRun(const std::vector<std::string>& Args) {
    return FindSwitchValue(Args, std::string(sw::Check)) || FindSwitchValue(Args, std::string(sw::Preview));
}

size_t PreviewRecordsOf(const std::vector<std::string>& Args) {
    const auto value = FindSwitchValue(Args, std::string(sw::Preview));
    if (!value) return 0;
    const auto n = TryStrToInt(*value);
    if (!n || *n < 1 || *n > static_cast<int64_t>(kMaxPreviewRecords))
        throw ELgxError("Неверное число записей для просмотра (PREVIEW) : \"" + *value + "\", допустимо от 1 до " +
                        std::to_string(kMaxPreviewRecords));
    return static_cast<size_t>(*n);
}

std::string ImportedShortName(const std::string& file) {
    const std::string stored = ImportedPatternName(file);
    return stored.substr(stored.rfind('\\') + 1);
}

std::string ProblemLine(const TProblem& p) {
    std::string line = p.Object + "; " + p.Field + "; ";
    if (p.Line > 0) line += std::to_string(p.Line) + ":" + std::to_string(p.Column);
    line += "; " + TrimRight(p.Message);
    if (p.Records > 0) {
        line += " (записей: " + std::to_string(p.Records);
        for (const TRecordSample& s : p.Samples) {
            line += "; " + s.Record;
            if (!s.Value.empty()) line += ", значение \"" + s.Value + "\"";
            if (!s.Detail.empty()) line += ": " + s.Detail;
        }
        line += ")";
    }
    return OnOneLine(std::move(line));
}

std::string CheckSummary(size_t problems) {
    return problems == 0 ? "Проверка схемы: замечаний нет" : "Проверка схемы: замечаний " + std::to_string(problems);
}

std::string TdmExportPattern::CheckedPatternName() const {
    return FPattern && FPattern->Root() ? FPattern->Root().ReadAttrStrDef("NAME", "") : std::string();
}

void TdmExportPattern::ReportProblem(const std::string& message) {
    FCheck->Problems.Report({CheckedPatternName(), "", 0, 0, message});
}

void TdmExportPattern::ReportEncodingChanges() {
    // The encoder's record of the texts it changed, filled as the writers
    // formatted the records: one problem, with the first of them.
    const TEncodingChanges& changes = FEncoder.Changes();
    if (changes.Count() == 0) return;
    TProblem p;
    p.Object = CheckedPatternName();
    p.Message = "Заменены символы, которых нет в кодировке файла (на ближайшие подобные или \"?\")";
    p.Records = changes.Count();
    for (const TEncodingChange& c : changes.Samples()) {
        if (p.Samples.size() == TDiagnostics::kMaxSamples) break;
        std::string where(CodePageName(c.Page));
        if (!c.Field.empty()) where += " поле " + ShownText(c.Field);
        if (c.Record > 0) where += " запись " + std::to_string(c.Record);
        // What the file holds instead, from an encoder of its own (the run's record stays as it is).
        const TTextEncoder page(c.Page);
        p.Samples.push_back({where, ShownText(c.Value), "в файле \"" + ShownText(page.Decode(page.Encode(c.Value))) + "\""});
    }
    FCheck->Problems.Report(std::move(p));
}

size_t TdmExportPattern::RunCheck(const std::vector<std::string>& Args) {
    FCheck = std::make_unique<TCheckRun>();
    FUseInterface = false;
    try {
        FCheck->PreviewRecords = PreviewRecordsOf(Args);
        WriteLog(FCheck->PreviewRecords > 0 ? "Режим просмотра выгрузки." : "Режим проверки схемы.", FUpdateLog);
        // Nothing a check runs can write to the database: the connection
        // refuses every transaction that could.
        dm_.Connect.SetReadOnly(true);
        {
            // The administrator's connection as the update check leaves it;
            // a check skips the update itself, which would replace a file.
            TCloseOnExit closer(dm_.Connect);
            dm_.OpenDB(dm_.AdminUser(), dm_.AdminPassword(), "");
        }
        RunSteps(Args);
    } catch (const ECheckEnded&) {
    } catch (const std::exception& e) {
        ReportProblem(e.what());
    }
    ReportEncodingChanges();

    // A preview's standard output holds its records only (also when its number was refused).
    const bool preview = FindSwitchValue(Args, std::string(sw::Preview)).has_value();
    auto show = [&](const std::string& line) {
        if (preview)
            ConsoleErrorLine(line);
        else
            ConsoleWriteLine(line);
        WriteLog(line, FUpdateLog);
    };
    const std::vector<TProblem>& problems = FCheck->Problems.Problems();
    for (const TProblem& p : problems) show(ProblemLine(p));
    const std::string summary = CheckSummary(problems.size());
    show(summary);

    // The run report records the check with its problem count; problems
    // make it a failed run, which the exit codes (if on) tell.
    TRunReport& report = CurrentRunReport();
    report.Kind = preview ? run_kind::kPreview : run_kind::kCheck;
    report.Details["problems"] = problems.size();
    report.SetOutcome(problems.empty() ? ExportOutcome::Done(summary)
                                       : ExportOutcome::Failure(outcome_step::kCheck, summary),
                      summary);
    return problems.size();
}

}  // namespace lgx
