// The two export dispatchers: DoExport (pattern-driven writers, department by
// department) and DoExportDoc (customer exporters by export code).
#include "app/export_pattern.h"
#include "app/run_settings.h"
#include "customers/exporter_registry.h"
#include "infra/errors.h"
#include "infra/format.h"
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
    int64_t Total = 0;
    TEncodingChangesWarning changes{FEncoder, FUpdateLog};
    PrepareData();
    Selection.ClearDepsParam();
    const TDeps& deps = FDeps();
    for (size_t i = 0; i < deps.size(); ++i) {
        Selection.SetDepsParam(std::to_string(deps[i].DepId));
        // One file per department, or all departments together after the last.
        if (!FParams.SingleDepFile && i + 1 != deps.size()) continue;
        Selection.FixDepsParamStr();
        FResCount = FillData();
        if (FResCount > 0) {
            WriteLog("   Отобрано записей " + std::to_string(FResCount), FUpdateLog);
            if (!FParams.NotControlDicLink) ControlDicLink();
            ControlDic();
            WriteLog("Идёт процесс выгрузки ...", FUpdateLog);
            switch (FOutFrmt) {
                case kFrmtDBF:
                case kFrmtXLS:
                case kFrmtTXT: {
                    ExportOutcome written = ExportToFormat(FOutFrmt);
                    FParams.OutFName = written.OutputName;
                    outcome.Append(std::move(written));
                    break;
                }
                case kFrmtXML1C8: outcome.Supersede(ExportOutcome::Done("Выгрузка не реализована")); break;
                default:
                    outcome.Supersede(
                        ExportOutcome::Failure(outcome_step::kFormat, "Ошибка. Формат выгрузки не определен."));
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
    FOutcome = outcome;
    if (outcome.Failed()) throw ELgxError("Данные не выгружены : " + outcome.Message);
    FResCount = static_cast<int32_t>(Total);
    WriteLog(outcome.Message, FUpdateLog);
}

void TdmExportPattern::SetQr(TIBCQueryEx& Q, const std::vector<std::string>& Lines) {
    Q.Close();
    TExportSelection::SetQr(Q, Lines);
}

void TdmExportPattern::DoExportDoc() {
    // A code without an exporter exports nothing.
    ExportOutcome outcome = ExportOutcome::NoData("");
    const int Code = static_cast<int>(StrToInt(FParamNode.NodeByNameEx("КодВыгрузки").Value()));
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
                    call.AptId = static_cast<int32_t>(StrToInt(FParamNode.NodeByNameEx("КодАптеки").Value()));
                    call.SysId = static_cast<int32_t>(StrToInt(FParamNode.NodeByNameEx("КодУчётный").Value()));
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
                outcome = exporter->DoExport(call);
                FParams.OutFName = outcome.OutputName;
            } catch (const std::exception& e) {
                outcome = ExportOutcome::Failure(outcome_step::kPrepare, "Ошибка. " + std::string(e.what()));
            }
        }
    } else {
        // No exporter has this code: nothing is written, which the log must not hide.
        WriteLog("Внимание! Нет модуля выгрузки для кода " + std::to_string(Code) + " (КодВыгрузки): файлы не сформированы.",
                 FUpdateLog);
    }
    FOutcome = outcome;
    if (outcome.Failed()) throw ELgxError("Данные не выгружены : " + outcome.Message);
    WriteLog(outcome.Message, FUpdateLog);
}

}  // namespace lgx
