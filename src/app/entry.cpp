#include "app/entry.h"

#include <exception>

#include "app/export_pattern.h"
#include "app/pattern_check.h"
#include "app/run_metrics.h"
#include "app/run_params.h"
#include "app/run_report.h"
#include "app/run_watch.h"
#include "lgx_version.h"
#include "delivery/progress_log.h"
#include "infra/app_globals.h"
#include "infra/db/dm_connect.h"
#include "infra/errors.h"
#include "infra/logger.h"
#include "infra/settings_keys.h"
#include "infra/utils.h"
#include "infra/text_utils.h"
#include "platform/console.h"
#include "platform/instance_lock.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/run_facts.h"
#include "platform/terminal.h"

namespace lgx {

bool NeedRestart = false;

std::vector<std::string> HelpLines() {
    const std::string exe = ExeFileName();
    return {
        "*Модуль выгрузки данных из ПО \"Велтарика\" в бухгалтерское ПО на основе схем * 2017 г.*",
        "",
        "  Модуль необходимо запускать из каталога ПО \"Велтарика\"",
        "  Результаты работы протоколируются в файле " + ChangeFileExt(exe, ".log"),
        "  Путь к БД определяется из файла настройки ПО \"Велтарика\" ZrvDB.ini",
        "  Для запуска могут использоваться как параметры из файла настройки ",
        "  " + ChangeFileExt(exe, ".ini") + ", так и параметры из коммандной строки.",
        "  Параметры из коммандной строки имеют более высокий приоритет.",
        "  Параметры запуска из коммандной строки:",
        "  Ledgrix -L  <Имя файла схемы>",
        "  <Имя файла схемы>   - загрузка схемы в БД ",
        "  или ",
        "  Ledgrix </DEPS:S_DEP_ID> ",
        "           </PATTERN:PATTERN_NAME> ",
        "           </T:T_ID> </T1:T1_VAL> </T2:T2_VAL>",
        "           </PATH:OUT_DIR> </FNAME:OUT_FILENAME>",
        "",
        "  </DEPS:S_DEP_ID>  список кодов выгружаемых отделов",
        "                    через запятую (1001,1002)",
        "  </T:T_ID>         интервал выгрузки :",
        "        1 - за заданное кол-во дней включая текущую дату,",
        "            кол-во дней указывается в парамете </T1:T1_VAL>",
        "        2 - за заданный месяц, номер месяца.года",
        "            указывается в параметре </T1:T1_VAL>",
        "        3 - за заданный интервал дат, интервал указывается",
        "            в параметрах </T1:T1_VAL> и  </T2:T2_VAL>",
        "  </PATTERN:PATTERN_NAME> название схемы выгрузки",
        "  </PATH:OUT_DIR>       каталог выгрузки данных",
        "  </FNAME:OUT_FILENAME> имя файла для выгрузки данных, если пусто, то берется из схемы",
        "  </?>                  вывод справки на экран",
        "",
        "Для выхода нажмите клавишу <Enter>",
    };
}

void ShowHelp(bool waitOnlyAtTerminal) {
    PrepareConsoleOutput();
    for (const auto& line : HelpLines()) ConsoleWriteLine(line);
    if (!waitOnlyAtTerminal || StdInIsTerminal()) ConsoleWaitForEnter();
}

std::string VersionLine() {
    return "Ledgrix " + std::string(LGX_VERSION_STRING) + " (" + LGX_BUILD_DATE + ", " + PlatformName() + ")";
}

bool VersionRequested() {
    const auto& args = ProcessArgs();
    return args.size() > 1 && args[1] == "-" + std::string(sw::Version);
}

void ShowVersion() {
    PrepareConsoleOutput();
    ConsoleWriteLine(VersionLine());
}

namespace {

// The executable the self-update put in place; the restart starts this path
// (the running image's own name already points at the ".old" file).
std::string UpdatedExe;

// Frees the two modules on every way out of the run: the connection is
// closed first, the export module (whose queries use the connection) goes
// before the connection module.
struct ModulesGuard {
    ~ModulesGuard() {
        try {
            if (dmConnect && dmConnect->GetConnected()) dmConnect->Connect.Close();
        } catch (...) {
        }
        delete dmExportPattern;
        dmExportPattern = nullptr;
        delete dmConnect;
        dmConnect = nullptr;
    }
};

}  // namespace

bool RunExportModules() {
    ModulesGuard guard;
    dmConnect = new TdmConnect();
    dmExportPattern = new TdmExportPattern(*dmConnect);
    const std::vector<std::string> rest = ProcessArgsAfterProgram();
    // A check changes nothing: no update, no status entry.
    if (IsCheckRun(rest)) {
        dmExportPattern->RunCheck(rest);
        return false;
    }
    try {
        if (dmExportPattern->TryUpdateExe()) {
            UpdatedExe = dmExportPattern->UpdatedExeFile();
            return true;
        }
    } catch (const std::exception& e) {
        // Opening the database failed before the run began: the status entry
        // must not keep the previous run's outcome.
        dmExportPattern->RecordFailure(rest, e.what());
        throw;
    }
    dmExportPattern->Run();
    return false;
}

void RestartExe() {
    bool started = UpdatedExe.empty() ? RestartSelf() : StartProcess(UpdatedExe, ProcessArgsAfterProgram());
    if (!started)
        TLogger::LogStrTime("Ошибка запуска процесса " + ProcessCommandLine() + ": " + LastErrorMessage());
}

namespace {

// The exit code the run ends with: 0 unless the exit codes are turned on.
int RunExitCode = 0;

// A run that could write neither its log nor its status entry says so on
// standard error, in one line, so that a scheduler's mail shows it.
void ReportWhenNothingRecorded(const std::string& outcome) {
    const std::string logFailure = TLogger::WriteFailure();
    if (logFailure.empty() || StatusEntryWritten()) return;
    std::string line = "Ledgrix: " + outcome + "; журнал не записан: " + logFailure;
    const std::string statusProblem = StatusWriteProblem();
    line += statusProblem.empty() ? "; статус не записан" : "; статус не записан: " + statusProblem;
    ConsoleErrorLine(OnOneLine(std::move(line)));
}

void WriteWatchedRun(const std::string& escaped) {
    TRunReport& report = CurrentRunReport();
    report.EndMs = UnixTimeMs();
    if (!escaped.empty() && !report.OutcomeSet) {
        // A failure before the run could record one (the log, the modules).
        ExportOutcome failure = ExportOutcome::Failure(outcome_step::kSettings, escaped);
        report.SetOutcome(failure, StatusText(failure, false));
    }
    if (report.Kind == run_kind::kUpdate) report.SetOutcome(ExportOutcome::Done(""), "");
    report.LogFile = TLogger::WriteFailure().empty() ? TLogger::GetLogFile() : std::string();
    const TWatchSettings watch = ReadWatchSettings(ProgramIniName(), ProcessArgsAfterProgram(), TLogger::GetLogDir());
    if (watch.ExitCodes) RunExitCode = ExitCodeOf(report.Class);
    if (!watch.ReportFile.empty()) {
        const std::string line = RunReportLine(report, LGX_VERSION_STRING, HostName(), ProcessId());
        if (std::string why = AppendRunReport(watch.ReportFile, line); !why.empty())
            TLogger::LogStrTime("Ошибка записи отчёта о выгрузке " + watch.ReportFile + " : " + why);
    }
    if (!watch.MetricsFile.empty()) {
        if (std::string why = ReplaceMetricsFile(watch.MetricsFile, RunMetricsText(report)); !why.empty())
            TLogger::LogStrTime("Ошибка записи файла метрик " + watch.MetricsFile + " : " + why);
    }
}

// The end of a run for those who watch it: the run report's line, the
// metrics file, the exit code. None of them changes the run's outcome; one
// that cannot be written adds a line to the log.
void FinishWatchedRun(const std::string& escaped) {
    try {
        WriteWatchedRun(escaped);
    } catch (const std::exception& e) {
        TLogger::LogStrTime("Ошибка записи отчёта о выгрузке : " + std::string(e.what()));
    } catch (...) {
        TLogger::LogStrTime("Ошибка записи отчёта о выгрузке : Неизвестное исключение");
    }
}

// A person at a terminal sees how the run ended and where its log is; logs
// and scheduled runs keep their output as it is.
void TellTerminal(const std::string& outcome) {
    if (!StdErrIsTerminal()) {
        ReportWhenNothingRecorded(outcome);
        return;
    }
    ConsoleErrorLine(TerminalOutcomeLine(CurrentRunReport(), TLogger::GetLogFile(), TLogger::WriteFailure(),
                                         StatusWriteProblem()));
}

void LogEscaped(const std::exception& e) {
    TLogger::LogExcept(e, "", true);
    FinishWatchedRun(e.what());
    TLogger::LogAppFinish(false);
    TellTerminal(std::string("ошибка: ") + e.what());
}

// Steps from the log start to the finish block; nothing escapes.
void ExportRun() {
    try {
        glAppPrintRoot = "Office";
        TLogger::Init(3, false);
        TLogger::LogAppStart(true);
        CurrentRunReport().CommandLine = ArgsWithoutPasswords(ProcessArgs());
        CurrentRunReport().Installation = ExeSuffix;
        if (RunExportModules()) {
            // The old process ends without a finish block; the new one starts its own.
            NeedRestart = true;
            CurrentRunReport().Kind = run_kind::kUpdate;
            CurrentRunReport().Details["updated_exe"] = UpdatedExe;
            FinishWatchedRun("");
            return;
        }
        FinishWatchedRun("");
        TLogger::LogAppFinish(true);
        TellTerminal("выполнено");
    } catch (const std::exception& e) {
        LogEscaped(e);
    } catch (...) {
        LogEscaped(ELgxError("Неизвестное исключение"));
    }
}

// "--help", "-h" and "/?" show the help; "--version" the version line.
bool IsHelpSwitch(const std::string& arg) {
    return arg == "/" + std::string(sw::Help) || arg == "-" + std::string(sw::HelpLong) ||
           arg == "-" + std::string(sw::HelpShort);
}

}  // namespace

int RunEntry() {
    NeedRestart = false;
    RunExitCode = 0;
    CurrentRunReport().StartMs = UnixTimeMs();
    const auto& args = ProcessArgs();
    // The version touches nothing: no lock, no INI file, no log, no database.
    if (VersionRequested()) {
        try {
            ShowVersion();
        } catch (...) {
        }
        return 0;
    }
    InstanceLock AMutex;
    if (!AMutex.Acquire("Ledgrix" + ExeSuffix)) {
        // Silent for schedulers; a person at a terminal learns why nothing happened.
        if (StdErrIsTerminal())
            ConsoleErrorLine("Ledgrix: уже выполняется другой запуск (Ledgrix" + ExeSuffix + "), ничего не сделано");
        return 0;
    }
    try {
        if (args.size() > 1 && IsHelpSwitch(args[1]))
            // "/?" waits for a line of any input; "--help" and "-h" only for a person typing.
            ShowHelp(args[1] != "/" + std::string(sw::Help));
        else
            ExportRun();
    } catch (...) {
        // The help's console output is the only thing left that could fail.
    }
    AMutex.Release();
    if (NeedRestart) RestartExe();
    return RunExitCode;
}

}  // namespace lgx
