// The department access check as a restricted user: through the embedded
// engine (the user name given at attach is CURRENT_USER) and, when the test
// server answers on 127.0.0.1:3050, with a real server login.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export_types_db.h"
#include "support/fb_server.h"
#include "infra/errors.h"
#include "pattern/export_types.h"

namespace lgx {
namespace {

// Three logins cover the cases: LGX_LIMITED is tied to department 900 alone, LGX_ADMIN has the
// administrator flag and no department rows, and LGX_NOBODY has the role but no row inserted in
// USERS.
class DepAccessTest : public test::FixtureDbTest {
protected:
    // The base class must run first, since Exec attaches to the database copy it makes.
    void SetUp() override {
        FixtureDbTest::SetUp();
        Exec("insert into USERS (USER_ID, USER_NAME, LOGIN, ISADMIN) values (901, 'Ограниченный', 'LGX_LIMITED', 0)");
        Exec("insert into USERDEPS (USER_ID, DEP_ID) values (901, 900)");
        Exec("insert into USERS (USER_ID, USER_NAME, LOGIN, ISADMIN) values (902, 'Администратор', 'LGX_ADMIN', 1)");
        // Attach asks for ADMROLE, which the engine gives an ordinary user only after a grant.
        Exec("grant ADMROLE to user LGX_ADMIN");
        Exec("grant ADMROLE to user LGX_NOBODY");
    }

    // Runs the check as `login`; returns the list and collects the report lines.
    std::string Check(const std::string& login, std::string deps) {
        // One connection is reused for different logins, so it is closed before the name changes.
        user.Close();
        Attach(user, userRead, login);
        TdmExportTypes et(&user);
        log.clear();
        // TestDepAccess rewrites the list in place. deps is this method's own copy, so the
        // caller's text stays as it was and the shortened list is returned.
        et.TestDepAccess(deps, [this](const std::string& s) { log.push_back(s); });
        return deps;
    }

    std::vector<std::string> log;
};

using Lines = std::vector<std::string>;

TEST_F(DepAccessTest, RestrictedUserKeepsHisDepartments) {
    // In "900,901,77777" the first code is kept, 901 exists but is refused, and 77777 is unknown;
    // the report has a heading and then one line per dropped code. Blanks are trimmed, but a
    // repeated code stays repeated. "901" was found and refused, so the list becomes empty,
    // whereas a list with no known code at all is returned unchanged and without a report.
    struct Case {
        const char* deps;
        const char* kept;
        Lines report;
    } cases[] = {
        {"900,901,77777", "900",
         {"ВНИМАНИЕ!", "   901 Склад Эталон : Нет прав на отдел", "   77777.Отдел не найден"}},
        {"901,900", "900", {"ВНИМАНИЕ!", "   901 Склад Эталон : Нет прав на отдел"}},
        {"900", "900", {}},
        {" 900 , 900", "900,900", {}},
        {"900,,901", "900", {"ВНИМАНИЕ!", "   901 Склад Эталон : Нет прав на отдел"}},  // empty words name nothing
        {"900,", "900", {}},
        {"901", "", {"ВНИМАНИЕ!", "   901 Склад Эталон : Нет прав на отдел"}},
        {"77777,88888", "77777,88888", {}},  // nothing found: the list stays
        {"", "", {}},
    };
    for (const auto& c : cases) {
        // Check fills log as it runs, so the kept list has to be tested before the report.
        EXPECT_EQ(Check("LGX_LIMITED", c.deps), c.kept) << c.deps;
        EXPECT_EQ(log, c.report) << c.deps;
    }
}

TEST_F(DepAccessTest, AdministratorSeesEveryDepartmentAndAnUnknownUserNone) {
    // The codes come back in the order given, 901 before 900, and not sorted.
    EXPECT_EQ(Check("LGX_ADMIN", "901,900"), "901,900");
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Check("LGX_NOBODY", "900,901"), "");
    EXPECT_EQ(log, (Lines{"ВНИМАНИЕ!", "   900 Аптека Эталон : Нет прав на отдел",
                          "   901 Склад Эталон : Нет прав на отдел"}));
}

TEST_F(DepAccessTest, CodesThatAreNotIntegersNeverReachTheDatabase) {
    // The last entry consists of digits but exceeds the 32-bit range, so it is refused like the
    // malformed ones. One bad code rejects the whole list, including the valid 900.
    for (const char* deps : {"900,abc", "900) or (1=1", "900;delete from USERS", "9000000000"}) {
        try {
            Check("LGX_LIMITED", deps);
            ADD_FAILURE() << "accepted " << deps;
        } catch (const ELgxError& e) {
            EXPECT_NE(std::string(e.what()).find("не является кодом отдела"), std::string::npos) << e.what();
        }
        // Check clears the log before the call, so an empty log shows the error came before any
        // report line.
        EXPECT_TRUE(log.empty());
    }
    EXPECT_EQ(Check("LGX_ADMIN", "900,901"), "900,901");  // USERS untouched
}

TEST_F(DepAccessTest, LongListsAreCheckedInParts) {
    std::string deps;
    // Codes 100000 to 101199 are unknown and 900 stands last, so the result depends on the end of
    // the list being processed too. The report then has 1201 lines: the heading and 1200 codes,
    // with 101199 at index 1200.
    for (int i = 0; i < 1200; ++i) deps += std::to_string(100000 + i) + ",";
    deps += "900";
    EXPECT_EQ(Check("LGX_LIMITED", deps), "900");
    ASSERT_EQ(log.size(), 1201u);
    EXPECT_EQ(log[1200], "   101199.Отдел не найден");
}

// --- the same check through the Firebird server ---

class DepAccessServerTest : public test::FixtureDbTest {
protected:
    // The server requirement comes first, before a database is copied or an account made. TearDown
    // runs even when SetUp ends early, which is why it looks at created_ and path_.
    void SetUp() override {
        LGX_REQUIRE_FB_SERVER();
        FixtureDbTest::SetUp();
        // Server accounts live outside the database copy, so the process id keeps tests running at
        // the same time from sharing one.
        login_ = "LGX_DEPS" + std::to_string(::getpid());
        srv.SetServer("127.0.0.1");
        srv.SetPort(3050);
        srv.SetDatabase(path_);
        srv.SetUsername("SYSDBA");
        srv.SetPassword(test::EnvOr("LGX_FB_PASSWORD", "masterkey"));
        srv.SetDefaultTransaction(&srvRead);
        srv.Open();
        SrvExec("create or alter user " + login_ + " password 'deps_test'");
        // Set once the account exists, so TearDown drops it even if a later grant or insert fails.
        created_ = true;
        SrvExec("grant ADMROLE to user " + login_);
        SrvExec("insert into USERS (USER_ID, USER_NAME, LOGIN, ISADMIN) values (903, 'Серверный', '" + login_ + "', 0)");
        SrvExec("insert into USERDEPS (USER_ID, DEP_ID) values (903, 901)");
    }
    void TearDown() override {
        if (created_) {
            try {
                // The user's own connection goes first, then the account, then the SYSDBA
                // connection, and last the base class deletes the file. Errors in the first two
                // steps are swallowed so that the rest of the clean-up still happens.
                conn.Close();
                SrvExec("drop user " + login_);
            } catch (...) {
            }
        }
        srv.Close();
        if (!path_.empty()) FixtureDbTest::TearDown();
    }
    void SrvExec(const std::string& sql) {
        TIBCQueryEx q(&srv, "qrExec");
        // The default transaction of srv is read-only, so writing statements name this one
        // explicitly.
        q.SetTransaction(&srvWrite);
        q.SetSQL(sql);
        q.ExecSQL();
    }

    std::string login_;
    bool created_ = false;
    // Each transaction keeps its connection's address. Members are destroyed in reverse order, so
    // declaring the connection first lets it outlive them.
    TDbConnection srv;
    TDbTransaction srvRead{&srv, TIsolation::ReadCommittedReadOnly};
    TDbTransaction srvWrite{&srv, TIsolation::Snapshot};
    TDbConnection conn;
    TDbTransaction connRead{&conn, TIsolation::ReadCommittedReadOnly};
};

TEST_F(DepAccessServerTest, ServerLoginWithTheRoleKeepsOnlyHisDepartment) {
    conn.SetServer("127.0.0.1");
    conn.SetPort(3050);
    conn.SetDatabase(path_);
    conn.SetUsername(login_);
    conn.SetPassword("deps_test");
    conn.SetRole("ADMROLE");
    conn.SetDefaultTransaction(&connRead);
    conn.Open();
    TdmExportTypes et(&conn);
    Lines report;
    // This user has 901 and not 900, the reverse of LGX_LIMITED, so the first code is the one
    // dropped.
    std::string deps = "900,901";
    et.TestDepAccess(deps, [&](const std::string& s) { report.push_back(s); });
    EXPECT_EQ(deps, "901");
    EXPECT_EQ(report, (Lines{"ВНИМАНИЕ!", "   900 Аптека Эталон : Нет прав на отдел"}));
}

}  // namespace
}  // namespace lgx
