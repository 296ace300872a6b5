// The program run against real faults: killed while it writes, a disk that
// runs full, an FTP server that refuses, drops or stalls. After each nothing
// is lost (the previous file intact, no temporary left for good, undelivered
// files kept) and nothing false is reported (the status never says
// "Выполнено" for a run that did not finish its work).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "app_process.h"
#include "delivery/ftp_test_server.h"
#include "support/fb_private_server.h"
#include "support/fb_server.h"
#include "fault_run.h"
#include "infra/ini_file.h"

namespace lgx::test {
namespace {

class FaultRunTest : public AppProcessTest {
public:
    std::string Log() const { return LogText(); }

protected:
    std::string out() const { return tmp_ / "out/"; }

    void WriteIni(const std::string& params, const std::string& deps) {
        tmp_.Write("app/Ledgrix.ini", "[PARAMS]\nUSERNAME=EXS_USER\nPASSWORD=x\n" + params + "OUTDIR=" + out() +
                                          "\n[DEPS]\n" + deps + "\n");
    }
    void SetStatus(const std::string& text) {
        IniFile ini = IniFile::Load(tmp_ / "app/Ledgrix.ini");
        ini.WriteString("Результат", "Статус", text);
        ini.Save();
    }
    std::unique_ptr<ProgramProcess> Start() {
        return std::make_unique<ProgramProcess>(tmp_.dir(), exe_, std::vector<std::string>{}, tmp_ / "data",
                                                tmp_ / "tmp");
    }
};

// Waits until the run's log holds the text; false when the run ends first.
bool WaitForLogLine(const FaultRunTest& t, ProgramProcess& p, const std::string& text, double seconds = 60) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (t.Log().find(text) != std::string::npos) return true;
        if (p.Done()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

struct ExportCase {
    const char* what;
    const char* pattern;  // a demo pattern
    const char* deps;
    const char* from;
    const char* to;
    const char* file;
};

// Each export: a good run, a run on a full disk, a run killed while its
// temporary is written, and the next run after the kill.
TEST_F(FaultRunTest, KilledOrOnAFullDiskTheExportKeepsThePreviousFile) {
    const ExportCase cases[] = {
        {"TXT", "Бухгалтерия_TXT", "1", "01.03.2024", "31.03.2024", "obor_20240301_20240331.txt"},
        {"DBF", "Бухгалтерия_DBF", "1", "01.03.2024", "31.03.2024", "oper_010324.dbf"},
        {"XLS", "Реестр_XLS", "1", "01.03.2024", "31.03.2024", "reestr_20240301-20240331.xls"},
        {"customer DBF", "Дунмар_ПоДокументам", "900", "01.03.2024", "10.03.2024", "Dunmar.dbf"},
    };
    // The DBF pattern checks partner INNs; the chain leaves one out on purpose.
    Exec("update PARTNERS set INN = '7700000000' where INN is null or INN = ''");
    SmallDisk disk(out(), "8m");
    std::string fullDiskSkipped;
    std::vector<std::string> killedBeforeRename;
    if (!disk.Mounted()) fullDiskSkipped = "no tmpfs could be mounted (" + disk.Error() + "; needs root)";

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Run("-L '" + std::string(LGX_SOURCE_DIR) + "/demo/patterns/" + c.pattern + ".xml'"), 0);
        WriteIni(std::string("PATTERN=") + c.pattern + "\nTYPE_ID=3\nTYPE_V1=" + c.from + "\nTYPE_V2=" + c.to + "\n",
                 c.deps);
        const std::string target = out() + c.file;

        ASSERT_EQ(Run(""), 0);
        ASSERT_EQ(Status().rfind("Выполнено (" + target, 0), 0u) << Status() << "\n" << LogText();
        const std::string good = ReadFileText(target);

        if (disk.Mounted()) {
            // Nothing is left on the disk: every write of the new file fails.
            disk.Fill("filler");
            ASSERT_EQ(Run(""), 0);
            EXPECT_EQ(Status().rfind("Выполнено", 0), std::string::npos) << Status();
            EXPECT_NE(Status().find("Ошибка"), std::string::npos) << Status();
            EXPECT_EQ(ReadFileText(target), good) << "a full disk leaves the previous file";
            EXPECT_TRUE(HiddenFiles(out()).empty()) << HiddenFiles(out()).front();
            fs::remove(out() + "filler");
        }

        // Killed while writing: the target keeps its content whatever the
        // moment; distinct bytes show any change. The status is left as it was.
        KillOutcome kill;
        for (int attempt = 0; attempt < 3; ++attempt) {
            tmp_.Write("out/" + std::string(c.file), "the previous file");
            SetStatus("состояние до прогона");
            auto p = Start();
            kill = KillWhenTempIsWritten(*p, out(), c.file);
            if (kill.killed && !kill.targetReplaced) break;  // else the kill came after the rename
        }
        ASSERT_TRUE(kill.killed) << LogText();
        if (kill.targetReplaced) {
            // A small file can be renamed into place before the kill lands:
            // then it is the whole new file, never a part of it.
            EXPECT_EQ(ReadFileText(target), good);
        } else {
            killedBeforeRename.push_back(c.what);
            EXPECT_EQ(ReadFileText(target), "the previous file");
            EXPECT_EQ(Status(), "состояние до прогона");
        }

        // The next run of the same export clears what the killed one left.
        ASSERT_EQ(Run(""), 0);
        EXPECT_EQ(Status().rfind("Выполнено (" + target, 0), 0u) << Status();
        EXPECT_EQ(ReadFileText(target), good);
        EXPECT_TRUE(HiddenFiles(out()).empty()) << "left: " << kill.temp;
    }
    // The kill must have caught at least one export mid-write, or the test
    // showed nothing about a killed run.
    EXPECT_FALSE(killedBeforeRename.empty()) << "every kill came after the rename";
    if (!fullDiskSkipped.empty()) GTEST_SKIP() << "full disk not tried: " << fullDiskSkipped;
}

// The database file emptied while the operations query runs (embedded
// engine): the run fails, says so, and the previous file stays.
TEST_F(FaultRunTest, DatabaseGoneMidRunIsAFailure) {
    ASSERT_EQ(Run("-L '" + std::string(LGX_SOURCE_DIR) + "/demo/patterns/Бухгалтерия_TXT.xml'"), 0);
    WriteIni("PATTERN=Бухгалтерия_TXT\nTYPE_ID=3\nTYPE_V1=01.03.2024\nTYPE_V2=31.03.2024\n", "1\n2\n4");
    const std::string target = out() + "obor_20240301_20240331.txt";
    tmp_.Write("out/obor_20240301_20240331.txt", "the previous file");
    SetStatus("состояние до прогона");
    fs::remove_all(tmp_.path() / "data");
    auto p = Start();
    ASSERT_TRUE(WaitForLogLine(*this, *p, "Производится формирование Sql запроса")) << LogText();
    fs::resize_file(db_, 0);
    ASSERT_TRUE(p->Wait(60)) << "the run hangs";
    const std::string log = LogText();
    EXPECT_EQ(Status().rfind("Выполнено", 0), std::string::npos) << Status() << "\n" << log;
    EXPECT_NE(Status().find("Ошибка"), std::string::npos) << Status() << "\n" << log;
    EXPECT_EQ(log.find(" finished successful"), std::string::npos) << log;
    EXPECT_EQ(ReadFileText(target), "the previous file");
    EXPECT_TRUE(HiddenFiles(out()).empty());
}

// The Firebird server killed while the operations query runs (server mode,
// a server of the test's own): the run fails, says so, and the previous file
// stays. A good run through the same server first shows that the setup works.
TEST_F(FaultRunTest, ServerStoppedMidRunIsAFailure) {
    PrivateFbServer server(tmp_.path());
    if (!server.Started()) {
        if (OnCi()) FAIL() << "no private Firebird server: " << server.Error();
        GTEST_SKIP() << "no private Firebird server: " << server.Error();
    }
    ASSERT_EQ(Run("-L '" + std::string(LGX_SOURCE_DIR) + "/demo/patterns/Бухгалтерия_TXT.xml'"), 0);
    tmp_.Write("app/ZrvDB.ini", "[Db]\nPath=" + db_ + "\nServer=127.0.0.1\nPort=" + std::to_string(server.port()) +
                                    "\nAdminPassword=" + server.password() + "\n");
    tmp_.Write("app/Ledgrix.ini", "[PARAMS]\nUSERNAME=SYSDBA\nPASSWORD=" + server.password() +
                                      "\nPATTERN=Бухгалтерия_TXT\nTYPE_ID=3\nTYPE_V1=01.03.2024\n"
                                      "TYPE_V2=31.03.2024\nOUTDIR=" + out() + "\n[DEPS]\n1\n2\n4\n");
    const std::string target = out() + "obor_20240301_20240331.txt";

    ASSERT_EQ(Run(""), 0);
    ASSERT_EQ(Status().rfind("Выполнено", 0), 0u) << Status() << "\n" << LogText();
    const std::string good = ReadFileText(target);
    ASSERT_FALSE(good.empty());

    SetStatus("состояние до прогона");
    fs::remove_all(tmp_.path() / "data");
    auto p = Start();
    ASSERT_TRUE(WaitForLogLine(*this, *p, "Производится формирование Sql запроса")) << LogText();
    server.Kill();
    ASSERT_TRUE(p->Wait(120)) << "the run hangs";
    const std::string log = LogText();
    EXPECT_NE(Status().find("Ошибка"), std::string::npos) << Status() << "\n" << log;
    EXPECT_EQ(log.find(" finished successful"), std::string::npos) << log;
    EXPECT_NE(log.find(" finished by error"), std::string::npos) << log;
    EXPECT_EQ(ReadFileText(target), good);
    EXPECT_TRUE(HiddenFiles(out()).empty());
}

// A port that accepts connections and never says a word.
class SilentServer {
public:
    SilentServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 16);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~SilentServer() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Refused, dropped mid-transfer, stalled: the run ends within its timeouts,
// records the failure, names the file in the log and keeps it in the upload
// folder (the next run sets it aside in Unsent/).
TEST_F(FaultRunTest, FailedDeliveryIsReportedAndTheFileKept) {
    std::unique_ptr<FtpServer> drop;
    std::unique_ptr<SilentServer> silent;
    struct Case {
        const char* what;
        std::function<int()> port;
    } cases[] = {
        {"refused", [] { return FreePort(); }},
        {"dropped", [&] {
             drop = std::make_unique<FtpServer>(LGX_SOURCE_DIR "/tests/delivery/ftp_drop_server.py",
                                                std::vector<std::string>{"-1"});
             fs::create_directories(drop->root() / "in");
             return drop->port();
         }},
        {"stalled", [&] {
             silent = std::make_unique<SilentServer>();
             return silent->port();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int port = c.port();
        const std::string xml =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<BUHPATTERN NAME=\"Доставка\" DEPS=\"900\" "
            "PATTERNTYPE=\"TXT формат\" FILENAME=\"docs.txt\"><Настройки НеПроверятьТО=\"Да\"/><ОбъектыВыгрузки>"
            "<Приход OBJID=\"0\" DOCTYPE=\"1\" DEPSTR=\"900\"><Операция/></Приход></ОбъектыВыгрузки>"
            "<ПараметрыВыгрузки><Выгрузка>FTP</Выгрузка><FTP Host=\"127.0.0.1\" Port=\"" +
            std::to_string(port) + "\" User=\"" + FtpServer::kUser + "\" Password=\"" + FtpServer::kPass +
            "\" Dir=\"/in\"/><Документы>[ДокНом];[ОтделИД]</Документы></ПараметрыВыгрузки></BUHPATTERN>";
        Exec("delete from PRINT_FORMS");
        Exec("insert into PRINT_FORMS (REP_NAME, REP_XML, CREATOR, CHANGE_TIME, DELETED) "
             "values (:N, :X, 0, current_timestamp, 0)",
             {Value("Office\\Экспорт в БП\\Доставка"), Value(xml)});
        fs::remove_all(tmp_.path() / "data");
        WriteIni("PATTERN=Доставка\nTYPE_ID=3\nTYPE_V1=01.03.2024\nTYPE_V2=11.03.2024\nFTP_RETRY_DELAY=0\n"
                 "FTP_TIMEOUT=1\n",
                 "900");
        const auto started = std::chrono::steady_clock::now();
        auto p = Start();
        ASSERT_TRUE(p->Wait(60)) << "the run hangs";
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_LT(seconds, 30) << "six attempts of at most a few seconds each";
        const std::string log = LogText();
        EXPECT_EQ(Status(), "Ошибка выгрузки файлов : Всего 1, выгружено 0, ошибок 1") << log;
        const std::string kept = WorkDir() + "Tmp/docs.txt";
        EXPECT_TRUE(fs::exists(kept));
        EXPECT_NE(log.find("Ошибка выгрузки файла " + kept), std::string::npos) << log;
        EXPECT_NE(log.find(" finished by error"), std::string::npos) << log;
        EXPECT_EQ(log.find(FtpServer::kPass), std::string::npos) << "the password stays out of the log";
        if (drop) {
            EXPECT_FALSE(fs::exists(drop->root() / "in/docs.txt"));
        }
    }
}

}  // namespace
}  // namespace lgx::test
