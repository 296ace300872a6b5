// Whole runs of the built program as those who watch them see it: the line on
// a terminal (and none in a pipe), the help and version switches, the run
// report's JSON lines, the exit codes, the metrics file and "/RESEND".
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <regex>
#include <sstream>

#include "delivery/ftp_test_server.h"
#include "fault_run.h"
#include "infra/ini_file.h"
#include "platform/instance_lock.h"
#include "support/scoped_env.h"
#include "lgx_version.h"
#include "pattern_run.h"
#include "support/command_output.h"

namespace lgx {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::DocsTxt;
using test::kNoReports;
using test::PatternText;

// Runs a program with standard error on a pseudo-terminal and standard input
// at its end; what the terminal showed goes to the file of the first argument.
const char* kOnTerminal = R"(import os, subprocess, sys
master, slave = os.openpty()
p = subprocess.Popen(sys.argv[2:], stdin=subprocess.DEVNULL, stderr=slave)
os.close(slave)
out = b''
while True:
    try:
        data = os.read(master, 65536)
    except OSError:
        break
    if not data:
        break
    out += data
rc = p.wait()
open(sys.argv[1], 'wb').write(out)
sys.exit(rc)
)";

// Every field of a report line, as docs/operations.md lists them.
const char* kReportFields[] = {"version", "host", "pid", "installation", "kind", "start", "end", "duration_s", "command_line",
                               "pattern", "pattern_kind", "export_code", "period_start", "period_end",
                               "departments", "files", "delivery", "status", "outcome", "error", "log", "details"};

// The text pattern delivered by FTP to the port.
PatternText DocsByFtp(int port) {
    // The same documents as the plain text pattern; just the parameters are replaced, so a failed
    // run differs from a good one by its delivery.
    PatternText p = DocsTxt();
    p.params = "<Выгрузка>FTP</Выгрузка><FTP Host=\"127.0.0.1\" Port=\"" + std::to_string(port) + "\" User=\"" +
               test::FtpServer::kUser + "\" Password=\"" + test::FtpServer::kPass +
               "\" Dir=\"/in\"/><Кодировка>UTF-8</Кодировка><Документы>[ДокНом];[ОтделИД]</Документы>";
    return p;
}

// A port nobody listens on: every connection is refused.
int RefusedPort() {
    // The server picks a port and closes it when the function returns, so later connections to
    // that number find no listener.
    test::FtpServer probe;
    return probe.port();
}

// Each test gets its own folder with the program, its settings, its data and its output. Store
// puts the pattern in place, WriteIni sets the options, and a run then leaves its traces in the
// status, the log and the report, which the helpers read back.
class WatchedRunTest : public test::PatternRunTest {
protected:
    // Retries without waiting, so that a refused delivery fails at once.
    void WriteIni(const std::string& extra) { PatternRunTest::WriteIni("FTP_RETRY_DELAY=0\n" + extra); }
    void SetUp() override {
        PatternRunTest::SetUp();
        // Without this check a skipped base SetUp would be followed by writing settings into an
        // installation that was not prepared.
        if (!IsSkipped()) WriteIni("");
    }
    // Put in front of a shell command: the run starts in the test's folder and keeps its data and
    // temporary files there, away from a real installation.
    std::string Env() const {
        return "cd '" + tmp_.dir() + "' && LEDGRIX_COMMON_DATA='" + (tmp_ / "data") + "' TMPDIR='" + (tmp_ / "tmp") +
               "' ";
    }
    // Runs with standard error on a terminal; returns what the terminal showed
    // (line ends as "\n"), the exit code in *code.
    std::string RunOnTerminal(const std::string& args, int* code = nullptr) {
        // The script opens the pseudo-terminal, because a shell redirection can give the program a
        // file or a pipe but no terminal.
        const std::string script = tmp_.Write("on_terminal.py", kOnTerminal);
        const std::string shown = tmp_ / "terminal.txt";
        // "out.txt" is relative to the folder Env() changes to, so Output() finds it. The
        // arguments go to the shell as they are, so callers quote blanks and wildcards themselves.
        const std::string cmd = Env() + "/usr/bin/python3 '" + script + "' '" + shown + "' '" + exe_ + "' " + args +
                                " > out.txt";
        const int status = std::system(cmd.c_str());
        // The script ends with the program's own exit code; -1 marks a shell that did not end
        // normally.
        if (code) *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::string text = test::ReadFileText(shown);
        // A terminal turns "\n" into "\r\n" on output. Without the carriage returns the text
        // compares with what the program wrote.
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        return text;
    }
    std::string Output() const { return test::ReadFileText(tmp_ / "out.txt"); }
    // Runs the program with standard input an open pipe nobody writes to;
    // true when it ended by itself within `seconds` (else it is killed).
    bool EndsWithInputOpen(const std::string& arg, double seconds) {
        int fds[2];
        if (::pipe(fds) != 0) return false;
        // These strings must outlive the fork: envp points into them, and the child uses them up
        // to the exec call.
        const std::string tmpEnv = "TMPDIR=" + (tmp_ / "tmp"), dataEnv = "LEDGRIX_COMMON_DATA=" + (tmp_ / "data");
        // The child gets just these two variables, not the environment of the test.
        char* envp[] = {const_cast<char*>(tmpEnv.c_str()), const_cast<char*>(dataEnv.c_str()), nullptr};
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(fds[0], 0);
            ::close(fds[1]);
            // Output goes to the null device, so the program sees no terminal and cannot block on
            // a full pipe.
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execle(exe_.c_str(), exe_.c_str(), arg.c_str(), static_cast<char*>(nullptr), envp);
            ::_exit(127);
        }
        ::close(fds[0]);
        // The parent keeps the write end of the pipe open during the whole wait. Closing it
        // earlier would give the program an end of input, and a wait for a key would go unnoticed.
        bool ended = false;
        // 50 polls a second, 20 ms apart: 30 seconds are 1500 polls.
        for (int i = 0; i < seconds * 50 && !ended; ++i) {
            // With WNOHANG waitpid returns 0 while the child still runs; when it returns the
            // number, the child is also collected and must not be waited for again.
            ended = ::waitpid(pid, nullptr, WNOHANG) == pid;
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // A program still waiting for input is killed and then collected, so that it does not
        // outlive the test.
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        ::close(fds[1]);
        return ended;
    }
    std::string ReportFile() const { return WorkDir() + "Log/runs.jsonl"; }
    // The report's lines, each parsed; a line that is no JSON object fails the test.
    std::vector<json> ReportLines(const std::string& file = {}) const {
        std::vector<json> lines;
        std::istringstream in(test::ReadFileText(file.empty() ? ReportFile() : file));
        for (std::string line; std::getline(in, line);) {
            // With the last argument false a broken line gives a discarded value instead of an
            // exception, so the check below can show the line itself.
            json j = json::parse(line, nullptr, false);
            EXPECT_TRUE(j.is_object()) << line;
            for (const char* field : kReportFields) EXPECT_TRUE(j.contains(field)) << field << " in " << line;
            lines.push_back(std::move(j));
        }
        return lines;
    }
    json LastReport() {
        // Runs append to the report, so the last line belongs to the latest run. An empty object
        // stands in when there is none, as back() must not be called on an empty vector.
        auto lines = ReportLines();
        EXPECT_FALSE(lines.empty());
        return lines.empty() ? json::object() : lines.back();
    }
    // A fresh work folder (log, report, Tmp, Unsent) and no status.
    void Fresh() {
        fs::remove_all(tmp_.path() / "data");
        fs::remove_all(out_);
        // The settings are loaded and saved again with one key less, so what WriteIni put there
        // stays. A status read after the next run can then come from that run alone.
        IniFile ini = IniFile::Load(tmp_ / "app/Ledgrix.ini");
        ini.DeleteKey("Результат", "Статус");
        ini.Save();
    }
    static std::string Sha256(const std::string& path) {
        // The sum is made by a separate tool, not by the program's own code; the first 64
        // characters are the digest, the rest of the line is the file name.
        return test::CommandOutput("sha256sum '" + path + "' | cut -c1-64 | tr -d '\\n'");
    }
};

TEST_F(WatchedRunTest, TerminalSeesTheOutcomeLineAndAPipeSeesNothing) {
    Store(DocsTxt());
    std::string shown = RunOnTerminal("");
    std::string log;
    for (auto& e : fs::directory_iterator(WorkDir() + "Log"))
        if (e.path().extension() == ".log") log = e.path().string();
    const std::string status = Status();
    // rfind with position 0 is a test for the beginning of the text; the count behind it is left
    // open.
    EXPECT_EQ(status.rfind("Выполнено (" + out_ + "docs.txt Выгружено ", 0), 0u) << status;
    EXPECT_NE(shown.find("\nLedgrix: " + status + "; журнал: " + log + "\n"), std::string::npos)
        << shown;
    ASSERT_FALSE(shown.empty());
    // The search starts before the closing line break, so it finds the break in front of the last
    // line. Nothing may be shown after the outcome.
    EXPECT_EQ(shown.substr(shown.rfind('\n', shown.size() - 2) + 1), "Ledgrix: " + status + "; журнал: " + log + "\n")
        << "the outcome line is the last one";

    // Standard error in a pipe: the run prints nothing at all.
    EXPECT_EQ(Run(""), 0);
    EXPECT_EQ(Output(), "");

    // A failure before the database is reached says what is missing and where.
    struct Case {
        // Each case takes one settings file away; `shows` is how the terminal output must begin,
        // with the full path of that file.
        const char* what;
        std::string remove;
        std::string shows;
    } cases[] = {
        {"no host settings", "app/ZrvDB.ini", "Ledgrix: Ошибка : Не найден файл " + (tmp_ / "app/ZrvDB.ini")},
        {"no program INI file", "app/Ledgrix.ini", "Ledgrix: Ошибка : не найден файл " + (tmp_ / "app/Ledgrix.ini")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is put back at the end of the pass, because the next case needs it.
        const std::string kept = test::ReadFileText(tmp_ / c.remove);
        fs::remove(tmp_ / c.remove);
        shown = RunOnTerminal("");
        EXPECT_EQ(shown.rfind(c.shows, 0), 0u) << shown;
        EXPECT_NE(shown.find("; журнал: " + WorkDir() + "Log/"), std::string::npos) << shown;
        // The failure shows in the log and at a terminal; the exit code stays 0, as no exit codes
        // were asked for.
        EXPECT_EQ(Run(""), 0);
        EXPECT_EQ(Output(), "") << "a pipe still sees nothing";
        tmp_.Write(c.remove, kept);
    }
}

TEST_F(WatchedRunTest, SecondStartIsToldOnlyAtATerminal) {
    // The lock of the installation (in its common data folder), held by this
    // test as another run would.
    InstanceLock first;
    {
        // The variable is needed just while the lock is taken, so that it lies where the program
        // will look. The lock itself is held by `first` beyond this block.
        test::ScopedEnv data("LEDGRIX_COMMON_DATA", tmp_ / "data");
        ASSERT_TRUE(first.Acquire("Ledgrix"));
    }
    // Begins with a value other than the one expected, so the 0 below must come from the run.
    int code = -1;
    // Not even "/EXITCODES" turns a busy installation into a failure: the second start ends with
    // 0.
    EXPECT_EQ(RunOnTerminal("/EXITCODES", &code), "Ledgrix: уже выполняется другой запуск (Ledgrix), ничего не сделано\n");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Run(""), 0);
    EXPECT_EQ(Output(), "");
    EXPECT_FALSE(fs::exists(WorkDir() + "Log")) << "no log, no report";
    first.Release();
}

TEST_F(WatchedRunTest, HelpAndVersionSwitches) {
    // The quotes keep the shell from taking "/?" as a wildcard for one-letter names in the root
    // folder.
    EXPECT_EQ(Run("'/?'"), 0);
    const std::string help = Output();
    // The text still asks for <Enter>, though the program has ended without one: standard input
    // here is no terminal.
    EXPECT_NE(help.find("Для выхода нажмите клавишу <Enter>\n"), std::string::npos) << help;
    for (const char* sw : {"--help", "-h"}) {
        SCOPED_TRACE(sw);
        EXPECT_EQ(Run(sw), 0);
        EXPECT_EQ(Output(), help);
        // On a terminal with standard input at its end it does not wait either.
        int code = -1;
        RunOnTerminal(sw, &code);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(Output(), help);
        // Standard input that is no terminal is not waited on, even while it stays open.
        EXPECT_TRUE(EndsWithInputOpen(sw, 30));
    }
    // The lock file lives in the work folder; the log folder stays unmade.
    EXPECT_FALSE(fs::exists(WorkDir() + "Log")) << "the help starts no log";

    // Remembered to show that asking for the version changes no setting. The work folder and the
    // host settings are removed next, so the switch must do without them and must not make them
    // anew.
    const std::string ini = test::ReadFileText(tmp_ / "app/Ledgrix.ini");
    fs::remove(tmp_ / "app/ZrvDB.ini");
    fs::remove_all(WorkDir());
    EXPECT_EQ(Run("--version"), 0);
    // The form is "Ledgrix <version> (<date>, Linux <machine>)" and nothing else, neither before
    // nor after.
    EXPECT_TRUE(std::regex_match(Output(), std::regex(std::string("Ledgrix ") + LGX_VERSION_STRING +
                                                      R"( \(\d{4}-\d\d-\d\d, Linux \S+\)\n)")))
        << Output();
    EXPECT_FALSE(fs::exists(WorkDir())) << "no lock, no log, no report";
    EXPECT_EQ(test::ReadFileText(tmp_ / "app/Ledgrix.ini"), ini) << "the INI file is untouched";
    EXPECT_FALSE(fs::exists(tmp_ / "app/ZrvDB.ini"));
}

TEST_F(WatchedRunTest, ReportLineOfATextExport) {
    Store(DocsTxt());
    // "-pass" and its value are on the command line so that the checks below can show that neither
    // reaches the report.
    EXPECT_EQ(Run("-pass secret-arg"), 0);
    const json r = LastReport();
    const std::string file = out_ + "docs.txt";
    EXPECT_EQ(r["version"], LGX_VERSION_STRING);
    // gethostname may leave out the closing zero when it cuts a long name; the last byte of the
    // zeroed array is kept for it.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    EXPECT_EQ(r["host"], host);
    EXPECT_GT(r["pid"].get<int>(), 0);
    EXPECT_EQ(r["installation"], "");
    EXPECT_EQ(r["kind"], "export");
    const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d)");
    EXPECT_TRUE(std::regex_match(r["start"].get<std::string>(), iso)) << r["start"];
    EXPECT_TRUE(std::regex_match(r["end"].get<std::string>(), iso)) << r["end"];
    // Texts of the same fixed form and with the same offset sort as their times do, so they need
    // no parsing.
    EXPECT_LE(r["start"].get<std::string>(), r["end"].get<std::string>());
    EXPECT_GE(r["duration_s"].get<double>(), 0.0);
    EXPECT_EQ(r["command_line"], json::array({exe_})) << "the password switch and what follows are left out";
    EXPECT_EQ(r["pattern"], "Тест");
    EXPECT_EQ(r["pattern_kind"], "TXT");
    EXPECT_TRUE(r["export_code"].is_null());
    EXPECT_EQ(r["period_start"], "2024-03-01");
    // The date alone is compared; what may follow it in the field is left open.
    EXPECT_EQ(r["period_end"].get<std::string>().substr(0, 10), "2024-03-11");
    EXPECT_EQ(r["departments"], json({{"count", 1}, {"list", {900}}}));
    ASSERT_EQ(r["files"].size(), 1u) << r;
    EXPECT_EQ(r["files"][0]["path"], file);
    EXPECT_EQ(r["files"][0]["size"], fs::file_size(file));
    EXPECT_EQ(r["files"][0]["sha256"], Sha256(file));
    const std::string status = Status();
    // The count the user sees in the status, the number after "Выгружено ", must be the one in the
    // report.
    const std::string rows = status.substr(status.find("Выгружено ") + std::string("Выгружено ").size());
    EXPECT_EQ(std::to_string(r["files"][0]["records"].get<int>()), rows.substr(0, rows.find(' ')));
    EXPECT_EQ(r["delivery"], json({{"kind", "local"}, {"folder", out_}}));
    EXPECT_EQ(r["status"], status);
    EXPECT_EQ(r["outcome"], "ok");
    EXPECT_TRUE(r["error"].is_null());
    EXPECT_TRUE(fs::exists(r["log"].get<std::string>()));
    // The raw text is searched, not single fields, so a secret would be found wherever it had
    // slipped in.
    const std::string text = test::ReadFileText(ReportFile());
    for (const char* secret : {"secret-arg", "masterkey"}) EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

TEST_F(WatchedRunTest, ImportIsReportedAndToldAtTheTerminal) {
    // The pattern takes its name from the file without the extension, "Импорт" here.
    const std::string file = tmp_.Write("Импорт.xml", DocsTxt().Xml());
    const std::string shown = RunOnTerminal("-L '" + file + "'");
    EXPECT_NE(shown.find("Ledgrix: Схема загружена; журнал: " + WorkDir() + "Log/"), std::string::npos) << shown;
    const json r = LastReport();
    EXPECT_EQ(r["kind"], "import");
    EXPECT_EQ(r["pattern"], "Импорт");
    EXPECT_EQ(r["details"]["file"], file);
    EXPECT_EQ(r["outcome"], "ok");
    // An import is no export run and leaves the status empty, while its result is still told at
    // the terminal.
    EXPECT_EQ(r["status"], "");
}

TEST_F(WatchedRunTest, ReportLinesOfFailedAndDocumentWiseRuns) {
    PatternText dbf = DocsTxt();
    dbf.type = "DBF формат";
    dbf.fileName = "docs.dbf";
    // The second field takes a text that is no number: the first record fails.
    dbf.params = "<ТипФайла/><ФайлОпераций>"
                 "<R FNAME=\"DOCNO\" FTYPE=\"ftString\" FSIZE=\"20\" FVALUE=\"[ДокНом]\" FKEY=\"0\"/>"
                 "<R FNAME=\"NUM\" FTYPE=\"ftBCD\" FSIZE=\"6\" FPRECISION=\"1\" FVALUE=\"x[ДокНом]\" FKEY=\"0\"/>"
                 "</ФайлОпераций>";
    Store(dbf);
    Fresh();
    EXPECT_EQ(Run(""), 0);
    // Read before the next Fresh(), which deletes the report with the rest of the data folder.
    json r = LastReport();
    EXPECT_EQ(r["pattern_kind"], "DBF");
    EXPECT_EQ(r["outcome"], "error");
    EXPECT_EQ(r["status"], Status());
    // The step tells where the run broke off: here at writing a record, further down at the
    // selection of data.
    EXPECT_EQ(r["error"]["step"], "write") << r;
    EXPECT_EQ(r["error"]["message"].get<std::string>().rfind("Данные не выгружены : Ошибка : Строка ", 0), 0u) << r;
    EXPECT_EQ(r["files"], json::array()) << "nothing was kept";

    PatternText customer;
    customer.settings = kNoReports;
    // The export code alone makes this a document-wise export, and the report repeats the code as
    // a number.
    customer.params = "<КодВыгрузки>8</КодВыгрузки>";
    Store(customer);
    Fresh();
    EXPECT_EQ(Run(""), 0);
    r = LastReport();
    EXPECT_EQ(r["pattern_kind"], "DOCUMENTS");
    EXPECT_EQ(r["export_code"], 8);
    EXPECT_EQ(r["outcome"], "ok") << r;
    EXPECT_EQ(r["status"], Status());
    ASSERT_FALSE(r["files"].empty()) << r;
    // How many files such an export makes is left open; each of them must be described as it lies
    // on the disk.
    for (const json& f : r["files"]) {
        const std::string path = f["path"];
        EXPECT_EQ(f["size"], fs::file_size(path));
        EXPECT_EQ(f["sha256"], Sha256(path));
        EXPECT_GE(f["records"].get<int>(), 0);
    }

    // No data in the period: its own class, with the step that needed data.
    PatternText empty = DocsTxt();
    // An empty result needs both: a department of its own and, on the command line, a period in
    // 2001.
    empty.objects = "<Приход OBJID=\"0\" DOCTYPE=\"1\" DEPSTR=\"901\"><Операция/></Приход>";
    empty.deps = "901";
    Store(empty);
    Fresh();
    EXPECT_EQ(Run("/T:3 '/T1:01.01.2001' '/T2:02.01.2001'"), 0);
    r = LastReport();
    EXPECT_EQ(r["outcome"], "no_data") << r;
    EXPECT_EQ(r["error"]["step"], "selection") << r;
    EXPECT_EQ(r["period_start"], "2001-01-01");
}

TEST_F(WatchedRunTest, ReportOfAFailedFtpDeliveryAndExitCodes) {
    const int port = RefusedPort();
    Store(DocsByFtp(port));
    WriteIni("EXIT_CODES=1\n");
    // With the setting on, a delivery that failed gives 3, although the file itself was written.
    EXPECT_EQ(Run(""), 3);
    const json r = LastReport();
    EXPECT_EQ(r["outcome"], "delivery_failed");
    EXPECT_EQ(r["status"], "Ошибка выгрузки файлов : Всего 1, выгружено 0, ошибок 1");
    EXPECT_EQ(r["error"]["step"], "delivery");
    EXPECT_EQ(r["delivery"]["kind"], "ftp");
    EXPECT_EQ(r["delivery"]["url"], "ftp://127.0.0.1:" + std::to_string(port) + "/in/");
    EXPECT_EQ(r["delivery"]["undelivered"], 1);
    ASSERT_EQ(r["delivery"]["files"].size(), 1u) << r;
    EXPECT_EQ(r["delivery"]["files"][0]["file"], "docs.txt");
    // All the attempts are made and counted, which is quick here because the fixture sets the
    // delay between them to 0.
    EXPECT_EQ(r["delivery"]["files"][0]["attempts"], 6);
    EXPECT_EQ(r["delivery"]["files"][0]["outcome"], "failed");
    EXPECT_FALSE(r["delivery"]["files"][0]["error"].get<std::string>().empty());
    ASSERT_EQ(r["files"].size(), 1u);
    // The file that could not be sent is still in Tmp, unchanged, and this is what a later
    // "/RESEND" works with.
    EXPECT_EQ(r["files"][0]["sha256"], Sha256(WorkDir() + "Tmp/docs.txt"));
    const std::string text = test::ReadFileText(ReportFile());
    for (const char* secret : {test::FtpServer::kPass, test::FtpServer::kUser})
        EXPECT_EQ(text.find(secret), std::string::npos) << "no credentials in the report: " << secret;

    // The exit code follows the outcome only when asked, by the key or the switch.
    PatternText wrongRoot;
    wrongRoot.settings = kNoReports;
    // A pattern whose root element has another name cannot be used, which gives a plain error
    // without any delivery.
    wrongRoot.root = "OTHERPATTERN";
    PatternText emptyPeriod = DocsTxt();
    struct Case {
        const char* what;
        PatternText p;
        std::string args;
        int code;  // with the exit codes on
    } cases[] = {
        {"ok", DocsTxt(), "", 0},
        {"no data", emptyPeriod, "/T:3 '/T1:01.01.2001' '/T2:02.01.2001'", 2},
        {"error", wrongRoot, "", 1},
        {"delivery failed", DocsByFtp(port), "", 3},
    };
    // Four runs for each outcome: the setting on, no setting, the switch without the setting, and
    // the setting written as 0. The outcome is the same in all of them, so a difference in the
    // exit code comes from how it was asked for.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Store(c.p);
        WriteIni("EXIT_CODES=1\n");
        EXPECT_EQ(Run(c.args), c.code);
        WriteIni("");
        EXPECT_EQ(Run(c.args), 0) << "without the setting the exit code stays 0";
        EXPECT_EQ(Run(c.args + " /EXITCODES"), c.code);
        WriteIni("EXIT_CODES=0\n");
        EXPECT_EQ(Run(c.args), 0);
    }
}

TEST_F(WatchedRunTest, ReportFileSettingAndAReportThatCannotBeWritten) {
    Store(DocsTxt());
    struct Case {
        const char* what;
        std::string setting;
        // The full path expected; a relative name in the setting is taken from the log folder.
        std::string file;  // empty: no report anywhere
    } cases[] = {
        {"a name of its own, in the log folder", "RUN_REPORT=watch/ledgrix.jsonl\n", WorkDir() + "Log/watch/ledgrix.jsonl"},
        {"an absolute path", "RUN_REPORT=" + (tmp_ / "reports/all.jsonl") + "\n", tmp_ / "reports/all.jsonl"},
        {"empty: off", "RUN_REPORT=\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteIni(c.setting);
        // Fresh() keeps the settings just written, so it can come after them; it removes the
        // report of the case before.
        Fresh();
        EXPECT_EQ(Run(""), 0);
        EXPECT_FALSE(fs::exists(ReportFile()));
        if (c.file.empty()) {
            // A report switched off is not worth a word in the log, unlike one that cannot be
            // written.
            EXPECT_EQ(LogText().find("отчёт"), std::string::npos);
        } else {
            EXPECT_EQ(ReportLines(c.file).size(), 1u);
        }
    }

    // A report that cannot be written is a line of the log, not a failure.
    fs::create_directories(tmp_ / "taken.jsonl");
    // The name is taken by a folder, so opening it for writing fails for every user, root
    // included. The exit codes are on, so that a run counted as failed could not hide behind a 0.
    WriteIni("RUN_REPORT=" + (tmp_ / "taken.jsonl") + "\nEXIT_CODES=1\n");
    Fresh();
    EXPECT_EQ(Run(""), 0);
    EXPECT_EQ(Status().rfind("Выполнено (", 0), 0u) << Status();
    const std::string log = LogText();
    EXPECT_NE(log.find(" Ошибка записи отчёта о выгрузке " + (tmp_ / "taken.jsonl") + " : "), std::string::npos) << log;
    EXPECT_NE(log.find(" finished successful\n"), std::string::npos) << log;
}

TEST_F(WatchedRunTest, KilledRunLeavesTheEarlierReportLinesIntact) {
    Store(DocsTxt());
    EXPECT_EQ(Run(""), 0);
    EXPECT_EQ(Run(""), 0);
    // Two whole lines, kept to compare byte for byte with the file after the run that is killed.
    const std::string before = test::ReadFileText(ReportFile());
    ASSERT_EQ(ReportLines().size(), 2u);
    // Killed while it writes its output file, before it could report.
    test::ProgramProcess p(tmp_.dir(), exe_, {}, tmp_ / "data", tmp_ / "tmp");
    // Waits until the output has been begun under its temporary name, then kills the process;
    // `killed` below rules out that it had finished by itself.
    const test::KillOutcome k = test::KillWhenTempIsWritten(p, out_, "docs.txt");
    EXPECT_TRUE(k.killed);
    EXPECT_EQ(test::ReadFileText(ReportFile()), before) << "the earlier lines are untouched";
    // The next run appends after them.
    EXPECT_EQ(Run(""), 0);
    const auto lines = ReportLines();
    ASSERT_EQ(lines.size(), 3u);
    // The file still begins with the two old lines, and the third one is the new run's: nothing is
    // left of the killed run.
    EXPECT_EQ(test::ReadFileText(ReportFile()).rfind(before, 0), 0u);
    EXPECT_EQ(lines.back()["outcome"], "ok");
}

TEST_F(WatchedRunTest, MetricsFileReadByThePrometheusParser) {
    Store(DocsTxt());
    const std::string metrics = tmp_ / "textfile/ledgrix.prom";
    WriteIni("METRICS_FILE=" + metrics + "\n");
    EXPECT_EQ(Run(""), 0);
    const json r = LastReport();
    // Prints one line for each sample: type, name, labels sorted by name, value. Sorting makes the
    // text independent of the order in the file, and float gives whole numbers as "1.0".
    const std::string parser = R"(/usr/bin/python3 -c '
import sys
from prometheus_client.parser import text_string_to_metric_families
for family in text_string_to_metric_families(open(sys.argv[1], encoding="utf-8").read()):
    for s in family.samples:
        labels = ",".join(k + "=" + v for k, v in sorted(s.labels.items()))
        print(family.type, s.name, labels, repr(float(s.value)))
' )";
    int code = -1;
    // Error output is taken along, so a file the parser rejects shows its message in the failed
    // check.
    const std::string parsed = test::CommandOutput(parser + "'" + metrics + "' 2>&1", &code);
    ASSERT_EQ(code, 0) << parsed;
    // The line break is part of the search, so a value must match to its end: " 1.0" does not pass
    // for " 1.05".
    auto has = [&](const std::string& line) { return parsed.find(line + "\n") != std::string::npos; };
    const std::string label = "installation=,pattern=Тест";
    auto outcome = [](const std::string& cls) { return "installation=,outcome=" + cls + ",pattern=Тест"; };
    EXPECT_TRUE(has("gauge ledgrix_last_run_outcome " + outcome("ok") + " 1.0")) << parsed;
    // There is a sample for each class of outcome: 1 for the one that happened and 0 for the
    // others, so a query finds all four after any run.
    for (const char* other : {"no_data", "error", "delivery_failed"})
        EXPECT_TRUE(has("gauge ledgrix_last_run_outcome " + outcome(other) + " 0.0")) << parsed;
    const auto records = r["files"][0]["records"].get<int64_t>();
    EXPECT_TRUE(has("gauge ledgrix_last_run_records_written " + label + " " + std::to_string(records) + ".0"))
        << parsed;
    EXPECT_TRUE(has("gauge ledgrix_last_run_bytes_written " + label + " " +
                    std::to_string(r["files"][0]["size"].get<int64_t>()) + ".0"))
        << parsed;
    EXPECT_TRUE(has("gauge ledgrix_last_run_files_undelivered " + label + " 0.0")) << parsed;
    for (const char* name : {"ledgrix_last_run_start_timestamp_seconds", "ledgrix_last_run_end_timestamp_seconds",
                             "ledgrix_last_run_duration_seconds"})
        EXPECT_NE(parsed.find(std::string("gauge ") + name + " " + label + " "), std::string::npos) << name;
    // Goes to the sample, then over its name, the blank and the labels; stod skips the blank in
    // front of the number.
    const double start = std::stod(parsed.substr(parsed.find("ledgrix_last_run_start_timestamp_seconds " + label) +
                                                 std::string("ledgrix_last_run_start_timestamp_seconds ").size() +
                                                 label.size()));
    // Two minutes of room for the run and the parser; a value in milliseconds or shifted by a time
    // zone would be far outside.
    EXPECT_NEAR(start, static_cast<double>(::time(nullptr)), 120.0);
    // A temporary left behind would show up here as a hidden file in the folder of the metrics.
    EXPECT_TRUE(test::HiddenFiles(tmp_ / "textfile").empty()) << "no temporary is left";

    // The next run replaces the file with its own outcome.
    PatternText wrongRoot;
    wrongRoot.root = "OTHERPATTERN";
    Store(wrongRoot);
    EXPECT_EQ(Run(""), 0);
    const std::string again = test::CommandOutput(parser + "'" + metrics + "' 2>&1", &code);
    ASSERT_EQ(code, 0) << again;
    EXPECT_NE(again.find("gauge ledgrix_last_run_outcome " + outcome("error") + " 1.0\n"), std::string::npos)
        << again;
    // The sample of the earlier outcome is back at 0, so the two runs do not both count as the
    // last one.
    EXPECT_NE(again.find("gauge ledgrix_last_run_outcome " + outcome("ok") + " 0.0\n"), std::string::npos) << again;
}

TEST_F(WatchedRunTest, ResendSendsTheFilesAFailedDeliveryLeft) {
    const int refused = RefusedPort();
    Store(DocsByFtp(refused));
    EXPECT_EQ(Run(""), 0);
    const std::string unsent = WorkDir() + "Unsent/docs.txt";
    // The file as the failed run made it; what is kept, sent and put in Trash later must all equal
    // it.
    const std::string sent = test::ReadFileText(WorkDir() + "Tmp/docs.txt");
    ASSERT_FALSE(sent.empty());

    // A second failure: the file moves from Tmp to Unsent and stays there.
    EXPECT_EQ(Run("/RESEND /EXITCODES"), 3);
    EXPECT_EQ(test::ReadFileText(unsent), sent);
    EXPECT_EQ(Status(), "Ошибка повторной отправки файлов : отправлено 0, осталось 1");
    EXPECT_NE(LogText().find(" Файл не отправлен и остаётся в " + unsent + "\n"), std::string::npos) << LogText();
    json r = LastReport();
    EXPECT_EQ(r["kind"], "resend");
    EXPECT_EQ(r["outcome"], "delivery_failed");
    // "left" counts what still waits in Unsent; that it is not 0 is what makes the outcome a
    // failed delivery.
    EXPECT_EQ(r["details"], json({{"sent", 0}, {"left", 1}}));
    EXPECT_EQ(r["status"], Status());

    // The server answers: the file goes up byte for byte and moves to Trash.
    test::FtpServer server;
    // The pattern delivers to "/in", so the folder is made under the server's root first.
    fs::create_directories(server.root() / "in");
    // The resend takes the address from the pattern as it is stored now, not from the run that
    // failed, so a corrected port is enough to get the file through.
    Store(DocsByFtp(server.port()));
    EXPECT_EQ(Run("/RESEND /EXITCODES"), 0);
    EXPECT_EQ(test::ReadFileText((server.root() / "in/docs.txt").string()), sent);
    EXPECT_FALSE(fs::exists(unsent));
    // A file that was sent is kept in Trash and leaves Unsent, so another "/RESEND" would not send
    // it twice.
    EXPECT_EQ(test::ReadFileText(WorkDir() + "Trash/docs.txt"), sent);
    EXPECT_EQ(Status(), "Выполнено (Повторная отправка : отправлено 1, осталось 0)");
    r = LastReport();
    EXPECT_EQ(r["outcome"], "ok");
    EXPECT_EQ(r["details"], json({{"sent", 1}, {"left", 0}}));
    EXPECT_EQ(r["delivery"]["files"][0]["outcome"], "delivered");
    EXPECT_EQ(test::ReadFileText(ReportFile()).find(test::FtpServer::kPass), std::string::npos);

    // A pattern without FTP delivery cannot resend.
    Store(DocsTxt());
    EXPECT_EQ(Run("/RESEND"), 0);
    // The exit code stays 0 without "/EXITCODES", so the status is where this refusal shows.
    EXPECT_EQ(Status(), "Ошибка : Схема Тест не выгружает файлы на FTP: повторная отправка невозможна");
}

}  // namespace
}  // namespace lgx
