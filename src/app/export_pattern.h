// The export module: one export run of the process. It owns the run's
// parameter record (read from the program's INI file, the command line and the
// pattern), the loaded pattern and the run's queries; before the run it lets
// the self-update replace the executable with a newer signed build.
//
// Run either imports a pattern file ("-L <file>") or exports: parameters,
// pattern, settings, the run's own database user, departments, goods-report
// check, start banner, then DoExport (pattern-driven writers) or DoExportDoc
// (customer exporters), the status entry and, for an FTP pattern, the upload.
//
// RunCheck (/CHECK, /PREVIEW:N) takes the same steps up to the point of
// writing and changes nothing: the connection only reads, the goods reports
// are not calculated, the writers run dry, and every problem is collected
// instead of ending the run at the first (see pattern_check.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "infra/diagnostics.h"
#include "infra/export_params.h"
#include "infra/export_outcome.h"
#include "delivery/ftp_upload.h"
#include "delivery/progress_log.h"
#include "infra/db/dm_connect.h"
#include "infra/db/ibc_query.h"
#include "infra/text_encoder.h"
#include "pattern/pattern_document.h"
#include "pattern/pattern_manager.h"
#include "pattern/xml_node.h"
#include "platform/staged_file_set.h"
#include "selection/export_selection.h"

namespace lgx {

class TdmExportPattern {
public:
    // The module's queries use the connection and transactions of Connect.
    explicit TdmExportPattern(TdmConnect& Connect);
    ~TdmExportPattern();
    TdmExportPattern(const TdmExportPattern&) = delete;
    TdmExportPattern& operator=(const TdmExportPattern&) = delete;

    int16_t FOutFrmt = 0;
    int16_t FDepCount = 0;
    TExpParams FParams;
    std::string FIniName;          // full path of the program's INI file
    TUpdateLogEvent FUpdateLog;    // empty: every report goes to the log
    int32_t FResCount = 0;
    bool FUseInterface = false;
    std::unique_ptr<TPatternDocument> FPattern;  // shared with PatternManager
    TXmlNode FObjNode;    // "ОбъектыВыгрузки"
    TXmlNode FParamNode;  // "ПараметрыВыгрузки"
    TXmlNode FSetupNode;  // "Настройки"
    bool FFreeET = false;  // this module created dmExportTypes and frees it
    TExportProgressEvent FOnProgress;
    bool FisExportDoc = false;
    // The run's outcome: the export's class, files and failed step, with the
    // text the status entry records as its message.
    ExportOutcome FOutcome;
    // The run's text encoder: every writer and customer exporter takes it
    // over with its file's code page, so its policy for characters a file
    // cannot hold is the run's one, and its record of changed texts (named
    // in one warning line after the writing) is the run's.
    TTextEncoder FEncoder;

    TPatternManager PatternManager;
    // Operations query, department list and parameters, FDeps, FMultyQuery.
    TExportSelection Selection;
    TIBCQueryEx& qrData;
    TIBCQueryEx& qrDepartment;
    TIBCQueryEx qrParams;
    TIBCQueryEx qrDocSum;
    TIBCQueryEx qrItem;
    TIBCQueryEx qrExe;  // UPD_EXE by upper-cased EXE_NAME
    TDeps& FDeps() { return Selection.FDeps; }

    void DataModuleCreate();
    void DataModuleDestroy();

    // INI file and switches (arguments after the program name) into FParams.
    void ReadIni(const std::vector<std::string>& Args);
    void ReadIni();  // with the process's own arguments
    // Checks the pattern name and computes the period.
    void TestInputParams();
    // The start banner; DbPath is the connection's database path.
    void WriteStartParams(const std::string& DbPath);

    // One export run (or the "-L" import) with the process's arguments;
    // failures are recorded in the status entry and raised again. The result
    // is the output file name, empty for one file per department and for the
    // import.
    std::string Run();
    std::string Run(const std::vector<std::string>& Args);
    // Records a failed export run in the status entry, whatever step failed
    // (FOutcome keeps the export's own failure, or becomes one of the step):
    // before the run's settings are read (the database cannot be opened, the
    // host settings are missing) it goes to the program's INI file with the
    // pattern named there or by "/PATTERN". A pattern import records none.
    void RecordFailure(const std::vector<std::string>& Args, const std::string& message);
    // Pattern-driven export of all departments; FOutcome receives the merged
    // outcome of the departments, and a failed one (a department without
    // data among them) raises "Данные не выгружены : " + its message.
    void DoExport();
    // One file per department: the department files of the run put in place
    // together, or none of them when a write failed; the outcome says which.
    void PutDepartmentFiles(TStagedFileSet& files, ExportOutcome& outcome);
    // Export through the customer exporter of the pattern's export code;
    // FOutcome receives its outcome, and a failed one raises as DoExport's.
    void DoExportDoc();
    // Stores a pattern file in the database.
    void LoadPattern(const std::string& FileName);
    // "/RESEND": uploads every file of Unsent/ with the FTP settings of the
    // named pattern; each delivered file moves to Trash/, the others stay.
    // The status names how many went and how many are left; a file left
    // fails the run as a failed delivery.
    void ResendUnsent(const std::vector<std::string>& Args);

    // A check (/CHECK) or preview (/PREVIEW:N) of the pattern the arguments
    // name ("-L <file>": the file instead of the stored pattern): every
    // problem an export would meet, one line each on standard output and in
    // the log, then the summary; a preview prints its records first. Nothing
    // is written: no file, no status entry, nothing in the database. Returns
    // the number of problems.
    size_t RunCheck(const std::vector<std::string>& Args);
    // Whether the run is a check or a preview.
    bool Checking() const { return FCheck != nullptr; }

    // Replaces the running executable by a newer signed build of UPD_EXE; true
    // when it did and the process must restart. Opens the database as the
    // administrator of the settings file and closes it on every way out.
    bool TryUpdateExe();
    // The path the update put the new build at; empty without an update.
    const std::string& UpdatedExeFile() const { return FUpdatedExe; }

    // The work folder of the installation and its upload folders.
    static std::string WorkDir();
    static std::string TmpDir();
    static std::string TrashDir();
    // Where files a run left undelivered in Tmp are kept for sending again.
    static std::string UnsentDir();

private:
    // What a check run collects.
    struct TCheckRun {
        size_t PreviewRecords = 0;  // 0: a check, else a preview of that many records
        TDiagnostics Problems{TDiagnostics::TMode::Collect};
    };

    void RunSteps(const std::vector<std::string>& Args);
    // The pattern of the run into FPattern: the stored one, or in a check
    // the file of "-L" when given.
    void LoadRunPattern(const std::vector<std::string>& Args, TDiagnostics& diag);
    // A check: the NAME of the pattern being checked ("" before it is loaded).
    std::string CheckedPatternName() const;
    // A check: a problem of the run, named after the pattern.
    void ReportProblem(const std::string& message);
    // A check: the engine refused the operations statement (message); each
    // operation whose part it refuses alone is a problem naming it.
    void ReportRefusedOperations(const std::string& message);
    // A check: the texts the run's encoder changed, as one problem.
    void ReportEncodingChanges();
    // Loads the pattern FParams names (a check: or the file of "-L" in Args),
    // checks its root and finds its three sections; returns the root.
    TXmlNode LoadNamedPattern(const std::vector<std::string>& Args = {});
    // What the run report learns from the run as it goes.
    void ReportPatternKind(const TXmlNode& root);
    void ReportDelivery();
    void ReportOutcome();
    // The upload settings of the run, the per-file results going to the run report.
    TFtpUploadOptions UploadOptions();
    // After a successful upload: the status names the file on the server.
    void RecordDelivered();
    void ReadPatternSettings();
    void FillFreeVars();
    void ResolveDepartments();
    void WarnAboutReturns();
    // Replaces the query's text by Lines and prepares it.
    void SetQr(TIBCQueryEx& Q, const std::vector<std::string>& Lines);

    // Steps of other parts of the selection and of the writers.
    void TestTO();
    void PrepareData();
    int32_t FillData();
    void ControlDicLink();
    void ControlDic();
    // Both reference checks of the selected result (a check reports a failure
    // and goes on).
    void CheckReferences();
    // The writer of the format; returns its outcome.
    // staging: the set the file goes to (one file per department), or null.
    ExportOutcome ExportToFormat(int16_t Frmt, TStagedFileSet* staging);

    TdmConnect& dm_;
    std::string FUpdatedExe;
    std::string FObjXml;  // text of "ОбъектыВыгрузки"
    std::string_view FRunStep = outcome_step::kUpdate;  // the step of the run under way
    std::unique_ptr<TCheckRun> FCheck;  // null: an export
};

// The process's export module, created and freed by the program entry.
extern TdmExportPattern* dmExportPattern;

}  // namespace lgx
