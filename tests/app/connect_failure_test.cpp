// A run that fails before or while it connects still ends with a status
// entry that tells the truth, and a run whose log folder cannot be written
// keeps its log in the user's state folder, or says on standard error that
// nothing could be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <functional>

#include "app_process.h"
#include "support/fb_server.h"

namespace lgx::test {
namespace {

namespace fs = std::filesystem;

class ConnectFailureTest : public AppProcessTest {
protected:
    void SetUp() override {
        AppProcessTest::SetUp();
        if (IsSkipped()) return;
        WriteLastStatus();
    }

    // Back to a working installation with a previous night's success, which a
    // failed run must not leave standing.
    void Reset() {
        fs::copy_file(AppHostDbTemplate(), db_, fs::copy_options::overwrite_existing);
        WriteZrvIni("");
        fs::remove_all(WorkDir() + "Log");
        WriteLastStatus();
    }
    void WriteLastStatus() {
        tmp_.Write("app/Ledgrix.ini",
                   "[PARAMS]\nUSERNAME=SYSDBA\nPASSWORD=x\nPATTERN=Из файла\n"
                   "[Результат]\nСхема=Вчера\nДата-время выгрузки=01.01.2000 00:00:00\n"
                   "Статус=Выполнено (вчера)\n");
    }

    // Runs with extra environment settings in front of the usual ones.
    int RunWithEnv(const std::string& env, const std::string& args) {
        std::string cmd = "cd '" + tmp_.dir() + "' && " + env + " TMPDIR='" + (tmp_ / "tmp") + "' '" + exe_ + "' " +
                          args + " < /dev/null > out.txt 2> err.txt";
        int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Err() const { return ReadFileText(tmp_ / "err.txt"); }
};

TEST_F(ConnectFailureTest, EveryFailureBeforeTheExportReplacesTheLastStatus) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* args;
        std::string pattern;   // the status entry's "Схема"
        std::string contains;  // part of the status text
    } cases[] = {
        {"no host settings file", [&] { fs::remove(tmp_ / "app/ZrvDB.ini"); }, "", "Из файла",
         "Не найден файл " + (tmp_ / "app/ZrvDB.ini")},
        {"no database path", [&] { tmp_.Write("app/ZrvDB.ini", "[Db]\nServer=embedded\n"); }, "'/PATTERN:Ночная'",
         "Ночная", "не найден путь к базе данных"},
        {"database file missing", [&] { fs::remove(db_); }, "", "Из файла", "host.fdb"},
        {"not a database", [&] { tmp_.Write("host.fdb", std::string(4096, 'x')); }, "", "Из файла", "host.fdb"},
        {"nothing listens on the port",
         [&] { tmp_.Write("app/ZrvDB.ini", "[Db]\nPath=" + db_ + "\nServer=127.0.0.1\nPort=1\n"); }, "",
         "Из файла", "127.0.0.1"},
        {"port that is not a port",
         [&] { tmp_.Write("app/ZrvDB.ini", "[Db]\nPath=" + db_ + "\nServer=127.0.0.1\nPort=70000\n"); }, "",
         "Из файла", "70000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        c.arrange();
        EXPECT_EQ(Run(c.args), 0);
        const std::string status = Status();
        EXPECT_EQ(status.rfind("Ошибка", 0), 0u) << status << "\n" << LogText();
        EXPECT_NE(status.find(c.contains), std::string::npos) << status;
        EXPECT_EQ(Status("Схема"), c.pattern);
        EXPECT_NE(Status("Дата-время выгрузки"), "01.01.2000 00:00:00");
        EXPECT_NE(LogText().find(" finished by error"), std::string::npos);
    }
}

TEST_F(ConnectFailureTest, WrongAdministratorPasswordOfTheServerIsRecorded) {
    LGX_REQUIRE_FB_SERVER();
    tmp_.Write("app/ZrvDB.ini", "[Db]\nPath=" + db_ + "\nServer=127.0.0.1\nPort=3050\nAdminPassword=wrong-" +
                                    std::to_string(::getpid()) + "\n");
    EXPECT_EQ(Run(""), 0);
    const std::string status = Status();
    EXPECT_EQ(status.rfind("Ошибка", 0), 0u) << status;
    EXPECT_EQ(status.find("wrong-"), std::string::npos) << "the password is never shown: " << status;
}

TEST_F(ConnectFailureTest, ImportRecordsNoStatusWhenTheDatabaseIsMissing) {
    fs::remove(db_);
    tmp_.Write("p.xml", "<x/>");
    EXPECT_EQ(Run("-L p.xml"), 0);
    EXPECT_EQ(Status(), "Выполнено (вчера)") << "a pattern import keeps the export's status";
    EXPECT_NE(LogText().find(" finished by error"), std::string::npos);
}

TEST_F(ConnectFailureTest, UnwritableLogFolderMovesTheLogToTheUserStateFolder) {
    // A regular file where a folder must be: no folder can be made below it, not even by root.
    const std::string blocked = tmp_.Write("blocked", "");
    fs::remove(db_);
    EXPECT_EQ(RunWithEnv("LEDGRIX_COMMON_DATA='" + blocked + "/data' XDG_STATE_HOME='" + (tmp_ / "state") + "'", ""),
              0);
    const fs::path logDir = tmp_ / "state/ZRV/Ledgrix/Log";
    std::string log;
    for (auto& e : fs::directory_iterator(logDir)) log += ReadFileText(e.path().string());
    EXPECT_NE(log.find(" Журнал не записывается (" + blocked + "/data/ZRV/Ledgrix/Log/"), std::string::npos) << log;
    EXPECT_NE(log.find("журнал ведётся в папке " + logDir.string() + "/"), std::string::npos) << log;
    EXPECT_NE(log.find(" finished by error"), std::string::npos) << log;
    EXPECT_EQ(Status().rfind("Ошибка", 0), 0u);
    EXPECT_EQ(Err(), "") << "the log and the status were written";
}

TEST_F(ConnectFailureTest, NothingWritableIsSaidInOneLineOnStandardError) {
    const std::string blocked = tmp_.Write("blocked", "");
    fs::remove(tmp_ / "app/Ledgrix.ini");  // no status entry to write either
    EXPECT_EQ(RunWithEnv("LEDGRIX_COMMON_DATA='" + blocked + "/data' XDG_STATE_HOME='" + blocked + "/state'", ""), 0);
    const std::string err = Err();
    EXPECT_EQ(err.rfind("Ledgrix: ошибка: ", 0), 0u) << err;
    EXPECT_NE(err.find("; журнал не записан: " + blocked + "/data/ZRV/Ledgrix/Log/"), std::string::npos) << err;
    EXPECT_NE(err.find(blocked + "/state/ZRV/Ledgrix/Log/"), std::string::npos) << err;
    EXPECT_NE(err.find("; статус не записан"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

}  // namespace
}  // namespace lgx::test
