// The two export dispatchers: DoExport (pattern-driven writers, department by
// department) and DoExportDoc (customer exporters by export code).
#include <algorithm>

#include "app/export_pattern.h"
#include "app/pattern_check.h"
#include "app/run_settings.h"
#include "customers/exporter_registry.h"
#include "infra/errors.h"
#include "infra/format.h"
#include "infra/utils.h"
#include "pattern/export_types.h"
#include "pattern/pattern_vocabulary.h"
#include "selection/detail_queries.h"

namespace lgx {

namespace {
// Names the texts the run's encoder changed in one warning line, once the
// writers or the exporter are done, also when they failed: a file written
// before the failure may hold them.
struct TEncodingChangesWarning {
    const TTextEncoder& encoder;
    const TUpdateLogEvent& log;
    ~TEncodingChangesWarning() {
        try {
            const std::string warning = EncodingChangesWarning(encoder.Changes());
            if (!warning.empty()) WriteLog(warning, log);
        } catch (...) {
        }
    }
};
}  // namespace

void TdmExportPattern::DoExport() {
    FOutFrmt = GetOutputFrmt(FPattern->Root().ReadAttrStrDef(pv::kRootPatternType));
    Selection.CreateSQL();
    // An empty statement would reach the server only to come back as a syntax error.
    if (qrData.SQL().empty())
        throw ELgxError("Ошибка подготовки запроса : В схеме нет ни одной операции для выгрузки "
                        "(ОбъектыВыгрузки пуст или у всех операций пуст DEPSTR)");
    dmExportTypes->SetQrData(&qrData);
    dmExportTypes->SetParserVar("НачальнаяДата", Value(FParams.B_Date));
    dmExportTypes->SetParserVar("КонечнаяДата", Value(FParams.E_Date));

    // Every move of the result loads the record's detail values.
    TDetailQueries details(&dm_.Connect, FParams, TDetailMaps::Of(*dmExportTypes, Selection.FObjPayments),
                           &dm_.trRead);
    details.ClearDocMaps();
    qrData.AfterScroll = [this, &details](TIBCQueryEx& q) {
        if (!FisExportDoc) details.AfterScroll(q);
    };
    struct DropHandler {
        TIBCQueryEx& q;
        ~DropHandler() { q.AfterScroll = nullptr; }
    } dropHandler{qrData};

    ExportOutcome outcome;
    // One file per department: the files of all departments are put in place
    // together after the last one, or none of them (PutDepartmentFiles).
    TStagedFileSet depFiles;
    TStagedFileSet* staging = FParams.SingleDepFile ? &depFiles : nullptr;
    int64_t Total = 0;
    TEncodingChangesWarning changes{FEncoder, FUpdateLog};
    // A check names the operation whose part of the statement the engine refuses.
    auto statement = [this](auto&& step) {
        if (!Checking()) return step();
        try {
            return step();
        } catch (const std::exception& e) {
            ReportRefusedOperations(e.what());
            throw ECheckEnded();
        }
    };
    statement([this] { PrepareData(); });
    Selection.ClearDepsParam();
    const TDeps& deps = FDeps();
    for (size_t i = 0; i < deps.size(); ++i) {
        Selection.SetDepsParam(std::to_string(deps[i].DepId));
        // One file per department, or all departments together after the last.
        if (!FParams.SingleDepFile && i + 1 != deps.size()) continue;
        FResCount = statement([this] {
            Selection.FixDepsParamStr();
            return FillData();
        });
        if (FResCount == 0 && Checking()) ReportProblem("Ошибка. Нет данных для выгрузки");
        // A check formats an empty result too: its expressions are checked all the same.
        if (FResCount > 0 || Checking()) {
            WriteLog("   Отобрано записей " + std::to_string(FResCount), FUpdateLog);
            if (FResCount > 0) CheckReferences();
            WriteLog("Идёт процесс выгрузки ...", FUpdateLog);
            switch (FOutFrmt) {
                case kFrmtDBF:
                case kFrmtXLS:
                case kFrmtTXT: {
                    ExportOutcome written = ExportToFormat(FOutFrmt, staging);
                    FParams.OutFName = written.OutputName;
                    outcome.Append(std::move(written));
                    break;
                }
                case kFrmtXML1C8: outcome.Supersede(ExportOutcome::Done("Выгрузка не реализована")); break;
                default:
                    outcome.Supersede(
                        ExportOutcome::Failure(outcome_step::kFormat, "Ошибка. Формат выгрузки не определен."));
                    if (Checking()) ReportProblem(outcome.Message);
                    break;
            }
            // A preview shows the first file only.
            if (Checking() && FCheck->PreviewRecords > 0) {
                qrData.Close();
                break;
            }
            if (FParams.SingleDepFile) {
                Selection.ClearDepsParam();
                FParams.OutFName.clear();  // the next department's file is named by the pattern
            }
            Total += FResCount;
            qrData.Close();
        } else {
            qrData.Close();
            // On purpose a failure: the importer of a pattern's file expects one every run.
            outcome.Supersede(ExportOutcome::Failure(outcome_step::kSelection, "Ошибка. Нет данных для выгрузки",
                                                     TOutcomeClass::NoData));
            if (!FParams.SingleDepFile) break;
        }
    }
    if (staging && !Checking()) PutDepartmentFiles(depFiles, outcome);
    FOutcome = outcome;
    FResCount = static_cast<int32_t>(Total);
    if (Checking()) return;  // its problems are collected
    if (outcome.Failed()) throw ELgxError("Данные не выгружены : " + outcome.Message);
    WriteLog(outcome.Message, FUpdateLog);
}

void TdmExportPattern::ReportRefusedOperations(const std::string& message) {
    // Each operation's part alone, with the run's departments and period.
    bool named = false;
    for (TXmlNode obj : FObjNode.Elements()) {
        if (!Selection.IsIncluded(obj.Raw())) continue;
        TExportSelection one(&dm_.Connect, FParams, &dm_.trRead);
        one.SetPattern(FObjNode.Raw(), FSetupNode.Raw(), FPattern->Root().Raw());
        one.SetLogCallback([](const std::string&) {});
        one.FindVarColumn = Selection.FindVarColumn;
        one.FOnlyObject = obj.Raw();
        one.FDeps = Selection.FDeps;
        try {
            one.CreateSQL();
            one.prepareData();
            one.ClearDepsParam();
            for (const TDepartment& d : one.FDeps) one.SetDepsParam(std::to_string(d.DepId));
            one.FixDepsParamStr();
            one.FillData();
        } catch (const std::exception& e) {
            named = true;
            FCheck->Problems.Report({obj.Name() + " (OBJID " + obj.ReadAttrStrDef("OBJID", "") + ")", "", 0, 0,
                                     "Запрос операции не принят сервером : " + std::string(e.what())});
        }
    }
    if (!named) ReportProblem(message);
}

void TdmExportPattern::CheckReferences() {
    if (!Checking()) {
        if (!FParams.NotControlDicLink) ControlDicLink();
        ControlDic();
        return;
    }
    // A check reports a failed reference check and goes on to the records;
    // the problem names the first findings the log lists.
    std::vector<std::string> findings;
    const TUpdateLogEvent log = FUpdateLog;
    FUpdateLog = [&](const std::string& line) {
        WriteLog(line, log);
        if (!line.empty() && line[0] != ' ') findings.push_back(line);
    };
    try {
        if (!FParams.NotControlDicLink) ControlDicLink();
        ControlDic();
        FUpdateLog = log;
    } catch (const std::exception& e) {
        FUpdateLog = log;
        std::string message = e.what();
        constexpr std::string_view kSeeLog = "см. лог";
        if (!findings.empty() && message.ends_with(kSeeLog)) {
            message.resize(message.size() - kSeeLog.size());
            for (size_t i = 0; i < findings.size() && i < TDiagnostics::kMaxSamples; ++i)
                message += (i ? "; " : "") + findings[i];
            if (findings.size() > TDiagnostics::kMaxSamples)
                message += "; ещё " + std::to_string(findings.size() - TDiagnostics::kMaxSamples) + ", см. лог";
        }
        ReportProblem(message);
    }
}

void TdmExportPattern::PutDepartmentFiles(TStagedFileSet& files, ExportOutcome& outcome) {
    // A file that failed replaces nothing, and neither do the files of the
    // other departments. A department without data is no broken file: the
    // files of the others go in place and the run reports the missing data.
    if (outcome.Class == TOutcomeClass::Error) {
        if (files.Count() == 0) return;
        files.Discard();
        outcome.Files.clear();
        outcome.Message += std::string(kSetNotReplaced);
        return;
    }
    try {
        CommitAllExcept(files);
    } catch (const std::exception& e) {
        // Only the files renamed before the failure are written.
        std::erase_if(outcome.Files, [&](const TWrittenFile& f) {
            return std::find(files.Committed().begin(), files.Committed().end(), f.Path) == files.Committed().end();
        });
        outcome.Supersede(ExportOutcome::Failure(outcome_step::kWrite, AsFailureText(e.what())));
    }
}

void TdmExportPattern::SetQr(TIBCQueryEx& Q, const std::vector<std::string>& Lines) {
    Q.Close();
    TExportSelection::SetQr(Q, Lines);
}

void TdmExportPattern::DoExportDoc() {
    // A code without an exporter exports nothing.
    ExportOutcome outcome = ExportOutcome::NoData("");
    const int Code = FParamNode.NodeIntEx<int32_t>("КодВыгрузки");
    if (const TCustomerExporterInfo* info = FindCustomerExporter(Code)) {
        if (!info->Create) {
            // A known code whose exporter is not part of this build: a failure,
            // never an empty success.
            outcome = ExportOutcome::Failure(outcome_step::kExporter,
                                             "Ошибка. Выгрузка не реализована : " + std::string(info->ModuleName) +
                                                 " (КодВыгрузки " + std::to_string(Code) + ")");
        } else {
            std::unique_ptr<TCustomerExporter> exporter = info->Create();
            TEncodingChangesWarning changes{FEncoder, FUpdateLog};
            try {
                TCustomerExportCall call{FParams};
                call.Encoder = FEncoder;
                call.FreeVars.insert(dmExportTypes->FreeVars.begin(), dmExportTypes->FreeVars.end());
                if (info->UsesPharmacyCodes) {
                    call.AptId = FParamNode.NodeIntEx<int32_t>("КодАптеки");
                    call.SysId = FParamNode.NodeIntEx<int32_t>("КодУчётный");
                }
                SetQr(qrData, exporter->GetSQL());
                call.qrData = &qrData;
                if (info->UsesDocSum) {
                    SetQr(qrDocSum, exporter->GetSQLDocSum());
                    call.qrDocSum = &qrDocSum;
                }
                if (info->UsesItem) {
                    SetQr(qrItem, exporter->GetSQLItem());
                    call.qrItem = &qrItem;
                }
                Selection.SetQrDocParams(call.qrDocSum);
                call.OnProgress = FOnProgress;
                // A check stops once the exporter's statements are prepared
                // and its settings read: members write their files themselves.
                if (!Checking()) {
                    outcome = exporter->DoExport(call);
                    FParams.OutFName = outcome.OutputName;
                }
            } catch (const std::exception& e) {
                outcome = ExportOutcome::Failure(outcome_step::kPrepare, "Ошибка. " + std::string(e.what()));
            }
        }
    } else {
        // No exporter has this code: nothing is written, which the log must not hide.
        WriteLog("Внимание! Нет модуля выгрузки для кода " + std::to_string(Code) + " (КодВыгрузки): файлы не сформированы.",
                 FUpdateLog);
        if (Checking()) ReportProblem("Нет модуля выгрузки для кода " + std::to_string(Code) + " (КодВыгрузки)");
    }
    if (Checking()) {
        if (outcome.Failed()) ReportProblem(outcome.Message);
        return;
    }
    for (const std::string& note : outcome.Notes) WriteLog(note, FUpdateLog);
    FOutcome = outcome;
    if (outcome.Failed()) throw ELgxError("Данные не выгружены : " + outcome.Message);
    WriteLog(outcome.Message, FUpdateLog);
}

}  // namespace lgx
