// Connections through the Firebird server on 127.0.0.1:3050 (started by
// scripts/firebird-server.sh; SYSDBA password LGX_FB_PASSWORD, default
// "masterkey"). Skipped with a note when no server answers there, except on
// CI, where a missing server is a failure.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "infra/db/dm_connect.h"
#include "infra/db/ibc_query.h"
#include "infra/db/zrv_except.h"
#include "support/fb_server.h"

namespace lgx {
namespace {

std::string AdminPassword() { return test::FbServerPassword(); }

// Gives each test its own directory and a database created in it through the server, with admin_
// attached as SYSDBA. A test that creates server users must add them to users_: Firebird keeps
// users outside the database file, so dropping the database would leave them behind.
class ServerMode : public ::testing::Test {
protected:
    void SetUp() override {
        LGX_REQUIRE_FB_SERVER();
        tag_ = std::to_string(::getpid());
        // The process id keeps parallel runs apart and the test name keeps tests of one run apart.
        // A directory left by an earlier process with the same id is removed before use.
        dir_ = std::filesystem::temp_directory_path() / ("lgx_srv_" + tag_ + "_" +
                                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        // A server that runs as its own user must be able to create the file here.
        std::filesystem::permissions(dir_, std::filesystem::perms::all);
        path_ = (dir_ / "server.fdb").string();
        admin_.SetServer("127.0.0.1");
        admin_.SetPort(3050);
        admin_.SetDatabase(path_);
        admin_.SetUsername("SYSDBA");
        admin_.SetPassword(AdminPassword());
        admin_.CreateDatabase();
        admin_.SetDefaultTransaction(&adminTr_);
    }
    void TearDown() override {
        if (path_.empty()) return;  // skipped
        try {
            // A test may have closed admin_, as the role test does, and both drops need an
            // attachment.
            if (!admin_.Connected()) admin_.Open();
            for (auto& u : users_) admin_.ExecSQL("drop user " + u);
            admin_.DropDatabase();
        } catch (...) {
        }
        std::filesystem::remove_all(dir_);
    }
    // Runs one statement in adminWr_, because the connection's default transaction is read-only.
    // Parameter checking is off, so a colon in the text is not taken for a parameter. The tests
    // rely on the result being committed on return, since they read it from other connections.
    void Exec(const std::string& sql) {
        TIBCQueryEx q(&admin_);
        q.SetTransaction(&adminWr_);
        q.SetParamCheck(false);
        q.SetSQL(sql);
        q.ExecSQL();
    }

    std::string tag_;
    std::filesystem::path dir_;
    std::string path_;
    std::vector<std::string> users_;
    TDbConnection admin_;
    // Both transactions hold a pointer to admin_, so they are declared after it: members are
    // destroyed in reverse order, and the connection outlives them.
    TDbTransaction adminTr_{&admin_, TIsolation::ReadCommittedReadOnly};
    TDbTransaction adminWr_{&admin_, TIsolation::Snapshot};
};

TEST_F(ServerMode, RefusedPasswordIsReportedWithoutThePassword) {
    TDbConnection c;
    c.SetServer("localhost");
    // The database exists, as SetUp created it, so the password is the one thing wrong in this
    // login.
    c.SetDatabase(path_);
    c.SetUsername("SYSDBA");
    c.SetPassword("wrong-" + tag_);
    try {
        c.Open();
        FAIL() << "connected with a wrong password";
    } catch (const EDbError& e) {
        EXPECT_EQ(e.ErrorNumber(), fberr::LoginFailed);
        std::string m = e.what();
        EXPECT_NE(m.find("user name and password are not defined"), std::string::npos) << m;
        EXPECT_EQ(m.find("wrong-" + tag_), std::string::npos) << m;
    }
    EXPECT_FALSE(c.Connected());
}

// The file name travels as UTF-8 to the server too, which keeps the
// letters in the name of the file it creates and opens.
TEST_F(ServerMode, DatabaseWithCyrillicNameOpensThroughTheServer) {
    const std::filesystem::path folder = dir_ / "папка";
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::all);
    const std::string path = (folder / "база.fdb").string();
    TDbConnection db;
    db.SetServer("127.0.0.1");
    db.SetPort(3050);
    db.SetDatabase(path);
    db.SetUsername("SYSDBA");
    db.SetPassword(AdminPassword());
    ASSERT_NO_THROW(db.CreateDatabase());
    // Closing first makes the later Open find the file by name again, so creating and opening are
    // each tested.
    db.Close();
    EXPECT_TRUE(std::filesystem::exists(path));
    TDbTransaction tr(&db, TIsolation::ReadCommittedReadOnly);
    db.SetDefaultTransaction(&tr);
    ASSERT_NO_THROW(db.Open());
    TIBCQueryEx q(&db, "qrCheck");
    q.SetSQL("select 'ёлка' from RDB$DATABASE");
    ASSERT_NO_THROW(q.Open());
    EXPECT_EQ(q.Fields(0).AsString(), "ёлка");
    q.Close();
    db.DropDatabase();
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ServerMode, UserWithRoleThroughTheConnectionModule) {
    // Upper case matters: Firebird folds unquoted names to upper case, and current_user is
    // compared with this string below. Process id 4711, for example, gives LGX_T4711.
    std::string user = "LGX_T" + tag_;
    Exec("create user " + user + " password 'pw" + tag_ + "'");
    // Recorded only once the create has succeeded, so TearDown does not try to drop a user that
    // was never made.
    users_.push_back(user);
    Exec("create role ADMROLE");
    Exec("create table ORGANIZATION (SYSVERNO integer)");
    Exec("insert into ORGANIZATION values (17)");
    Exec("grant select on ORGANIZATION to role ADMROLE");
    Exec("grant ADMROLE to user " + user);
    admin_.Close();

    TdmConnect dm;
    dm.SetSettingsDir(dir_.string());
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before OpenDB needs the settings.
    std::ofstream(dm.SettingsFile()) << "[Db]\nPath=" << path_ << "\nServer=127.0.0.1\nPort=3050\n";
    dm.OpenDB(user, "pw" + tag_, "");
    EXPECT_TRUE(dm.GetConnected());
    TIBCQueryEx q(&dm.Connect);
    q.SetSQL("select current_user as U, current_role as R, (select SYSVERNO from ORGANIZATION) V "
             "from rdb$database");
    q.Open();
    EXPECT_EQ(q.FBN("U").AsString(), user);
    // In Firebird a plain grant does not activate a role; the attachment has to ask for it. This
    // value therefore shows that the module attached with ADMROLE, and the select on ORGANIZATION
    // depends on it.
    EXPECT_EQ(q.FBN("R").AsString(), "ADMROLE");
    EXPECT_EQ(q.FBN("V").AsInteger(), 17);
    dm.Connect.Close();

    // Without the role the table is not readable.
    TDbConnection plain;
    TDbTransaction tr(&plain, TIsolation::ReadCommittedReadOnly);
    plain.SetDefaultTransaction(&tr);
    plain.SetDatabase(path_);
    plain.SetUsername(user);
    plain.SetPassword("pw" + tag_);
    TIBCQueryEx r(&plain);
    r.SetSQL("select SYSVERNO from ORGANIZATION");
    try {
        r.Open();
        FAIL() << "read without the role";
    } catch (const EDbError& e) {
        EXPECT_NE(std::string(e.what()).find("no permission"), std::string::npos) << e.what();
    }
}

TEST_F(ServerMode, LostConnectionIsFatalAndRaisedWithTheServerText) {
    TdmConnect dm;
    dm.SetSettingsDir(dir_.string());
    std::ofstream(dm.SettingsFile()) << "[Db]\nPath=" << path_ << "\nServer=127.0.0.1\n";
    Exec("create table ORGANIZATION (SYSVERNO integer)");
    Exec("insert into ORGANIZATION values (1)");
    // The login as SYSDBA matters: the delete below picks remote attachments of that user and
    // spares only current_connection, which is admin_'s own.
    dm.OpenDB("SYSDBA", AdminPassword(), "");
    // The administrator ends the module's attachment.
    Exec("delete from mon$attachments where mon$attachment_id <> current_connection "
         "and mon$remote_protocol is not null and mon$user = 'SYSDBA'");
    // The fatal record outlives a single call, so it is emptied here to make sure that what
    // FatalExcept returns below comes from this query. It is emptied again at the end so that
    // later tests start without it.
    ClearFatal();
    TIBCQueryEx q(&dm.Connect);
    q.SetSQL("select 1 as ONE from rdb$database");
    try {
        q.Open();
        FAIL() << "query on a closed attachment";
    } catch (const EDbError& e) {
        EXPECT_TRUE(e.IsConnectionLost()) << e.ErrorNumber() << " " << e.what();
        EXPECT_TRUE(FatalExcept());
    }
    ClearFatal();
}

}  // namespace
}  // namespace lgx
