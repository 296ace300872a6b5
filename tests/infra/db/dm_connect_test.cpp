/*
 * Runs TdmConnect against a real embedded Firebird file: reading the settings, opening, logging
 * and rolling back a failed write. The fixture builds the file through its own connection, closes
 * it and points dm at the same folder; a test then writes the settings text it needs and opens the
 * database through dm. The last test needs no database and checks the defaults alone.
 */
#include "infra/db/dm_connect.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "embedded_db.h"
#include "infra/logger.h"

namespace lgx {
namespace {

class DmConnectTest : public testing::EmbeddedDb {
protected:
    void SetUp() override {
        EmbeddedDb::SetUp();
        Exec("create table ORGANIZATION (SYSVERNO integer)");
        Exec("insert into ORGANIZATION values (4711)");
        Exec("create table W (ID integer not null primary key)");
        Exec("insert into W values (1)");
        // The fixture's own attachment ends here, so that dm is the one that opens the file. The
        // base TearDown opens it again to drop the database.
        db.Close();
        dm.SetSettingsDir(dir_.string());
    }
    void TearDown() override {
        // Order matters: dm must leave the file before the base class drops the database, because
        // errors of that drop are swallowed there.
        dm.Connect.Close();
        TLogger::Reset();
        EmbeddedDb::TearDown();
    }
    void WriteIni(const std::string& text) { std::ofstream(dm.SettingsFile()) << text; }
    std::string LogText() {
        std::ifstream in(TLogger::GetLogFile());
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    TdmConnect dm;
};

TEST_F(DmConnectTest, MissingSettingsFailBeforeConnecting) {
    const std::string file = dm.SettingsFile();
    try {
        dm.OpenDB("SYSDBA", "", "");
        FAIL();
    } catch (const ELgxError& e) {
        EXPECT_EQ(std::string(e.what()), "Не найден файл " + file);
    }
    // A missing section, a missing Path and an empty Path must all end in the same message.
    for (const char* text : {"[Exe]\nExeSuffix=1\n", "[Db]\nServer=embedded\n", "[Db]\nPath=\n"}) {
        WriteIni(text);
        try {
            dm.GetDbPath();
            FAIL() << text;
        } catch (const ELgxError& e) {
            EXPECT_EQ(std::string(e.what()), "В файле " + file + " не найден путь к базе данных.") << text;
        }
    }
    EXPECT_FALSE(dm.GetConnected());
    // The path is good this time, so the port that is not a number is what makes the opening fail.
    WriteIni("[Db]\nPath=" + path_ + "\nServer=embedded\nPort=abc\n");
    EXPECT_THROW(dm.OpenDB("SYSDBA", "", ""), ELgxError);
    EXPECT_FALSE(dm.GetConnected());
}

TEST_F(DmConnectTest, OpenDBLogsPathVersionAndSeparatorWithoutThePassword) {
    setenv("LEDGRIX_COMMON_DATA", dir_.c_str(), 1);
    TLogger::Init(3, false);
    WriteIni("[Db]\nPath=" + path_ + "\nServer=embedded\n");
    dm.OpenDB("SYSDBA", "secret-pass", "");
    EXPECT_TRUE(dm.GetConnected());
    EXPECT_EQ(dm.Connect.Role(), "ADMROLE");
    EXPECT_FALSE(dm.qrPred.Active());
    std::string log = LogText();
    EXPECT_NE(log.find("БД: " + path_), std::string::npos) << log;
    EXPECT_NE(log.find("Версия БД: 4711"), std::string::npos) << log;
    EXPECT_NE(log.find(TLogger::SingleLine()), std::string::npos) << log;
    EXPECT_EQ(log.find("secret-pass"), std::string::npos);
    unsetenv("LEDGRIX_COMMON_DATA");
}

TEST_F(DmConnectTest, ImplicitOpenAndWriteRollbackOnError) {
    WriteIni("[Db]\nPath=" + path_ + "\nServer=embedded\nAdminPassword=s3cret\n");
    EXPECT_EQ(dm.AdminUser(), "SYSDBA");
    EXPECT_EQ(dm.AdminPassword(), "s3cret");
    dm.OpenDB(dm.AdminUser(), "", "");
    dm.Connect.Close();
    // The run sets the user and opens by its first query.
    dm.Connect.SetUsername("SYSDBA");
    TIBCQueryEx q(&dm.Connect);
    q.SetTransaction(&dm.trWrite);
    q.SetAutoCommit(false);
    q.SetSQL("insert into W values (:ID)");
    // Row 2 is new, so the insert succeeds, and with auto-commit off its transaction stays open.
    q.ExecWP({2});
    EXPECT_TRUE(dm.trWrite.Active());
    try {
        // Row 1 exists since SetUp, so this breaks the primary key.
        q.ExecWP({1});
        FAIL();
    } catch (const EDbError& e) {
        // Comparing from position 0 checks only the beginning of the message; what follows it is
        // free to vary.
        EXPECT_EQ(std::string(e.what()).rfind("Запись не уникальна.", 0), 0u);
    }
    EXPECT_FALSE(dm.trWrite.Active());  // rolled back: row 2 is gone too
    TIBCQueryEx r(&dm.Connect);
    r.SetSQL("select count(*) C from W");
    r.Open();
    EXPECT_EQ(r.FBN("C").AsInteger(), 1);
}

TEST(DmConnectDefaults, AdministratorDefaultsWithoutSettings) {
    TdmConnect dm;
    dm.SetSettingsDir("/nonexistent-folder");
    EXPECT_EQ(dm.AdminUser(), "SYSDBA");
    EXPECT_EQ(dm.AdminPassword(), "masterkey");
    EXPECT_TRUE(dm.FRollbackOnError);
    EXPECT_FALSE(dm.GetConnected());
}

}  // namespace
}  // namespace lgx
