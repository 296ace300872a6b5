// Run: the sequence of one export run, from the parameters to the upload.
#include "app/export_pattern.h"
#include "app/pattern_check.h"
#include "app/run_params.h"
#include "app/run_report.h"
#include "app/terminal_progress.h"
#include "app/run_settings.h"
#include "app/run_switches.h"
#include "infra/settings_keys.h"
#include "delivery/ftp_upload.h"
#include "delivery/unsent_files.h"
#include "infra/errors.h"
#include "infra/logger.h"
#include "infra/utils.h"
#include "pattern/export_types.h"
#include "pattern/pattern_import.h"
#include "pattern/pattern_sections.h"
#include "pattern/pattern_vocabulary.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace lgx {

namespace {

constexpr const char* kExsUser = "EXS_USER";

// Why the pattern file of "-L" cannot be imported; empty when it can be read.
std::string ImportFileProblem(const std::string& file) {
    if (file.empty()) return "Не указан файл схемы для загрузки (-L)";
    if (!FileExists(file)) return "Не найден файл схемы " + file;
    try {
        ReadPatternFileText(file);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

}  // namespace

std::string TdmExportPattern::Run() {
    return Run(ProcessArgsAfterProgram());
}

std::string TdmExportPattern::Run(const std::vector<std::string>& Args) {
    std::string Result;
    FUseInterface = false;
    FOutcome = ExportOutcome();
    FRunStep = outcome_step::kSettings;
    try {
        ForceDirEx(TmpDir());
        ForceDirEx(TrashDir());
        // What an earlier run left in Tmp was never delivered: it is kept aside, not deleted.
        for (const std::string& line : KeepUnsentFiles(TmpDir(), UnsentDir())) WriteLog(line, FUpdateLog);
        if (auto file = FindImportFileSwitch(Args)) {
            FRunStep = outcome_step::kImport;
            CurrentRunReport().Kind = run_kind::kImport;
            CurrentRunReport().Details["file"] = *file;
            // "-L" always imports: a file that cannot be read stops the run
            // before anything is exported, and the status says so.
            if (std::string problem = ImportFileProblem(*file); !problem.empty()) {
                if (FileExists(ProgramIniName())) FIniName = ProgramIniName();
                throw ELgxError(problem);
            }
            LoadPattern(*file);
            // The report names the pattern as an export would: its short name.
            const std::string stored = ImportedPatternName(*file);
            CurrentRunReport().Pattern = stored.substr(stored.find_last_of('\\') + 1);
            return Result;
        }
        if (FindSwitchValue(Args, std::string(sw::Resend))) {
            CurrentRunReport().Kind = run_kind::kResend;
            ResendUnsent(Args);
            return Result;
        }
        RunSteps(Args);
        Result = FParams.SingleDepFile ? std::string() : FParams.OutFName;
        // The files as written, before a delivery moves them.
        CurrentRunReport().DescribeFiles(FOutcome.Files);
        if (FParams.Target == "FTP") {
            FRunStep = outcome_step::kDelivery;
            CopyDirToFtp(TmpDir(), FParams.FTP, FUpdateLog, UploadOptions());
            MoveDir(TmpDir(), TrashDir());
            FRunStep = outcome_step::kStatus;
            RecordDelivered();
        }
        ReportOutcome();
    } catch (const std::exception& e) {
        RecordFailure(Args, e.what());
        throw;
    }
    return Result;
}

void TdmExportPattern::RecordFailure(const std::vector<std::string>& Args, const std::string& message) {
    // The export's own failure keeps its class, step and files; any other
    // failure is one of the step under way.
    if (!FOutcome.Failed()) {
        ExportOutcome failure = ExportOutcome::Failure(
            FRunStep, message,
            FRunStep == outcome_step::kDelivery ? TOutcomeClass::DeliveryFailed : TOutcomeClass::Error);
        failure.Files = std::move(FOutcome.Files);
        failure.OutputName = std::move(FOutcome.OutputName);
        FOutcome = std::move(failure);
    }
    FOutcome.Message = message;
    CurrentRunReport().DescribeFiles(FOutcome.Files);
    ReportOutcome();
    std::string ini = FIniName;
    std::string pattern = FParams.PatternName;
    if (ini.empty()) {
        // The import has no INI file of its own: its error reaches the log
        // through the entry only.
        if (FindImportFileSwitch(Args)) return;
        // Without the program's INI file there is no status entry to keep:
        // the log (or standard error) tells.
        if (!FileExists(ProgramIniName())) return;
        ini = ProgramIniName();
        pattern = PatternNameOf(ini, Args);
        if (CurrentRunReport().Pattern.empty()) CurrentRunReport().Pattern = pattern;
    }
    try {
        WriteStatus(ini, pattern, FOutcome, FUpdateLog);
    } catch (const std::exception& statusError) {
        WriteLog("Ошибка записи статуса : " + std::string(statusError.what()), FUpdateLog);
    }
}

void TdmExportPattern::RecordDelivered() {
    // The file now lies on the server (and in Trash): the status names the
    // remote file instead of the upload folder's path.
    const std::string& local = FParams.OutFName;
    std::string& status = FOutcome.Message;
    if (local.empty() || status.compare(0, local.size(), local) != 0) return;
    std::string remote;
    if (FOutcome.Files.size() > 1 && local == FileListName(FOutcome.Files)) {
        // A set of files: each of them by its remote name.
        for (const TWrittenFile& f : FOutcome.Files)
            remote += (remote.empty() ? "" : ", ") + FtpRemoteName(FParams.FTP, ExtractFileName(f.Path));
    } else {
        remote = FtpRemoteName(FParams.FTP, ExtractFileName(local));
    }
    status = remote + status.substr(local.size());
    WriteStatus(FIniName, FParams.PatternName, FOutcome, FUpdateLog);
}

void TdmExportPattern::LoadPattern(const std::string& FileName) {
    ImportPatternFile(FileName, dm_.Connect, dm_.trWrite, [this](const std::string& s) { WriteLog(s, FUpdateLog); });
}

void TdmExportPattern::RunSteps(const std::vector<std::string>& Args) {
    // A person watching a terminal sees a progress line; logs and scheduled runs do not.
    if (!FOnProgress) FOnProgress = MakeTerminalProgress();
    if (!Checking()) WriteLog("Режим выгрузки данных.", FUpdateLog);
    PatternManager.SetFolder(kExportPatternFolder);
    ReadIni(Args);
    // A check of a file needs no stored pattern name.
    if (auto file = FindImportFileSwitch(Args); Checking() && file && FParams.PatternName.empty())
        FParams.PatternName = ImportedShortName(*file);
    TestInputParams();
    CurrentRunReport().PeriodStart = FParams.B_Date;
    CurrentRunReport().PeriodEnd = FParams.E_Date;

    TXmlNode root = LoadNamedPattern(Args);
    FObjXml = FObjNode.WriteToString();
    // The selection finds "ПараметрыВыгрузки" (the grouping) under the root.
    Selection.SetPattern(FObjNode.Raw(), FSetupNode.Raw(), root.Raw());
    Selection.SetLogCallback(FUpdateLog);
    Selection.FProgress = FOnProgress;
    Selection.FindVarColumn = [](const std::string& name) -> std::optional<std::string> {
        const TStrDict& bindings = dmExportTypes->FParams();
        auto it = bindings.find(name);
        if (it == bindings.end()) return std::nullopt;
        return it->second;
    };

    WriteLog(root.ReadAttrStrDef(pv::kRootName), FUpdateLog);
    WriteLog("Версия схемы : " + root.ReadAttrStrDef(pv::kRootVersion), FUpdateLog);
    WriteLog("Дата редактирования : " + root.ReadAttrStrDef(pv::kRootEditDate), FUpdateLog);

    // From here on the run works as its own user (a different name or
    // password closes the administrator's connection).
    dm_.Connect.SetUsername(FParams.UserName);
    dm_.Connect.SetPassword(FParams.Password);
    if (!dm_.Connect.Connected()) dm_.Connect.Open();

    if (!dmExportTypes) {
        dmExportTypes = new TdmExportTypes(&dm_.Connect);
        FFreeET = true;
    }
    dmExportTypes->DocVars.clear();
    dmExportTypes->FreeVars.clear();
    dmExportTypes->InvoiceVars.clear();
    dmExportTypes->CategoryVars.clear();
    FillFreeVars();

    for (const auto& w : ReadUploadTarget(FParamNode.Raw(), FParams)) WriteLog(w, FUpdateLog);
    FParams.SInventExtCode = ReadStartInventoryCode(FParamNode.Raw());

    qrDepartment.Open();
    FParams.Interval = FSetupNode.ReadAttrIntAs<int16_t>(pv::kTovInterval.name, int16_t(pv::kTovInterval.def));
    if (FParams.Interval == 0) FParams.Interval = static_cast<int16_t>(dmExportTypes->OrgInterval());
    FParams.MonthAllign = dmExportTypes->OrgMonthAlign();

    if (TXmlNode n = FParamNode.NodeByName("ВидТовара")) FParams.SMedKinds = n.Value();
    if (TXmlNode n = FParamNode.NodeByName("ИсключитьККМ")) FParams.SKkmsExclude = n.Value();
    CheckIdList(FParams.SMedKinds, "списка видов товара (ВидТовара)");
    CheckIdList(FParams.SKkmsExclude, "списка исключаемых касс (ИсключитьККМ)");

    ReadRunSwitches(FSetupNode.Raw(), FParams);
    for (const auto& w : ResolveIncompatibleSwitches(FParams)) WriteLog(w, FUpdateLog);
    const bool checkReports = GoodsReportCheckWanted(FSetupNode.Raw());
    FParams.IgnoreBad = IgnoreBadReports(FSetupNode.Raw());

    if (FParams.Target == "FTP") FParams.OutPath = TmpDir();
    ReportDelivery();

    ResolveDepartments();
    CurrentRunReport().Departments.emplace();
    for (int16_t dep : ParseDepList(FParams.SDeps)) CurrentRunReport().Departments->push_back(dep);
    WarnAboutReturns();

    FDepCount = static_cast<int16_t>(ParseDepList(FParams.SDeps).size());
    Selection.BuildDeps();

    FRunStep = outcome_step::kGoodsReports;
    if (checkReports) TestTO();
    WriteStartParams(dm_.Connect.Database());

    FRunStep = outcome_step::kSelection;
    if (root.ReadAttrStrDef(pv::kRootPatternType) == pv::kTypeByDocuments) {
        FisExportDoc = true;
        DoExportDoc();
        FOutcome.Message = FParams.OutFName;
    } else {
        DoExport();
        FOutcome.Message = FParams.OutFName + " Выгружено " + std::to_string(FResCount) + " строк ";
    }
    if (Checking()) return;  // the status keeps the last export's outcome
    FRunStep = outcome_step::kStatus;
    WriteStatus(FIniName, FParams.PatternName, FOutcome, FUpdateLog);
}

void TdmExportPattern::LoadRunPattern(const std::vector<std::string>& Args, TDiagnostics& diag) {
    if (auto file = FindImportFileSwitch(Args); Checking() && file) {
        FPattern->LoadFromUnicodeText(ReadPatternFileText(*file), diag);
        return;
    }
    // Patterns are read with the administrator's connection the update check left.
    if (!PatternManager.LoadPatternN(FParams.PatternName, diag)) throw ELgxError("Ошибка загрузки схемы");
}

TXmlNode TdmExportPattern::LoadNamedPattern(const std::vector<std::string>& Args) {
    CurrentRunReport().Pattern = FParams.PatternName;
    // The pattern and its sections; a check collects every problem of them
    // and ends after them when there are any.
    TDiagnostics firstRaises;
    TDiagnostics& diag = Checking() ? FCheck->Problems : firstRaises;
    const size_t before = diag.Problems().size();
    LoadRunPattern(Args, diag);
    if (diag.Problems().size() != before) throw ECheckEnded();  // nothing to read in it
    const TPatternSections sections = ReadPatternSections(*FPattern, diag);
    if (diag.Problems().size() != before) throw ECheckEnded();
    FSetupNode = sections.setup;
    FObjNode = sections.objects;
    FParamNode = sections.params;
    ReportPatternKind(sections.root);
    return sections.root;
}

void TdmExportPattern::FillFreeVars() {
    TXmlNode other = FParamNode.NodeByName("Прочие");
    if (!other) return;
    for (const TXmlNode& el : other.Elements())
        for (const auto& [name, value] : el.Attributes())
            DictAdd(dmExportTypes->FreeVars, el.Name() + "_" + name, value);
}

void TdmExportPattern::ResolveDepartments() {
    if (FParams.SDeps.empty()) FParams.SDeps = FPattern->Root().ReadAttrStrDef(pv::kRootDeps);
    // The codes reach SQL text: only integers pass.
    ParseDepList(FParams.SDeps);
    if (FParams.UserName != kExsUser) dmExportTypes->TestDepAccess(FParams.SDeps, FUpdateLog);
    if (FParams.SDeps.empty() || ParseDepList(FParams.SDeps).empty()) throw ELgxError("Список отделов пуст");
}

void TdmExportPattern::WarnAboutReturns() {
    qrParams.Open();
    try {
        if (FObjXml.find("<ИсключитьВозвраты>Да") != std::string::npos) {
            WriteLog("Внимание! В Схеме включено исключение возвратов из продаж.", FUpdateLog);
            WriteLog("   Товарные отчеты должны быть раcсчитаны с параметром \"Выделять возвраты\" "
                     "(Настройки\\Общие параметры\\Товарные отчеты)",
                     FUpdateLog);
            if (!qrParams.IsEmpty() && !qrParams.FBN("TOV_RETURN_SEPARATE").AsBoolean())
                WriteLog("ВНИМАНИЕ! Отключен параметр \"Выделять возвраты\"!. Данные могут быть некорректны.",
                         FUpdateLog);
        }
    } catch (...) {
        qrParams.Close();
        throw;
    }
    qrParams.Close();
}

}  // namespace lgx
