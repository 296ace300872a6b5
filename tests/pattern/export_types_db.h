// Host databases for the export-support tests: a template made once per build
// from the host schema and the hand-made fixture (isql-fb through the embedded
// engine, guarded by a file lock since test cases run as separate processes),
// copied into each test's own folder.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "infra/db/connection.h"
#include "infra/db/ibc_query.h"
#include "infra/db/transaction.h"

namespace lgx::test {

inline std::string EnvOr(const char* name, const char* def) {
    const char* e = std::getenv(name);
    return e && *e ? e : def;
}

// The schema-and-fixture database, rebuilt when a script is newer than it.
inline std::string FixtureTemplate() {
    namespace fs = std::filesystem;
    const std::string src = EnvOr("LGX_SOURCE_DIR", LGX_SOURCE_DIR);
    const std::string dir = EnvOr("LGX_BINARY_DIR", LGX_BINARY_DIR) + std::string("/export-types-test");
    fs::create_directories(dir);
    const std::string db = dir + "/fixture.fdb", ok = dir + "/ok";
    int lock = ::open((dir + "/lock").c_str(), O_CREAT | O_RDWR, 0644);
    ::flock(lock, LOCK_EX);
    std::error_code ec;
    bool fresh = fs::exists(db) && fs::exists(ok);
    if (fresh) {
        auto made = fs::last_write_time(ok);
        for (auto& e : fs::directory_iterator(src + "/hostdb/schema"))
            if (fs::last_write_time(e.path()) > made) fresh = false;
        if (fs::last_write_time(src + "/hostdb/fixture.sql") > made) fresh = false;
    }
    if (!fresh) {
        fs::remove(ok, ec);
        std::string cmd = "bash '" + src + "/hostdb/make-schema-db.sh' '" + db + "' --fixture > '" + dir + "/make.log' 2>&1";
        if (std::system(cmd.c_str()) != 0) {
            ::flock(lock, LOCK_UN);
            ::close(lock);
            throw std::runtime_error("could not build the fixture database: " + cmd);
        }
        ::close(::open(ok.c_str(), O_CREAT | O_WRONLY, 0644));
    }
    ::flock(lock, LOCK_UN);
    ::close(lock);
    return db;
}

// A copy of the fixture database in the test's own folder.
class FixtureDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        dir_ = fs::temp_directory_path() / ("lgx_et_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "host.fdb").string();
        fs::copy_file(FixtureTemplate(), path_);
    }
    void TearDown() override {
        for (auto* c : {&admin, &user}) c->Close();
        std::filesystem::remove_all(dir_);
    }

    // Embedded attachment as `name` with the program's role; reads in trRead.
    void Attach(TDbConnection& c, TDbTransaction& tr, const std::string& name) {
        c.SetServer(TDbConnection::kEmbedded);
        c.SetDatabase(path_);
        c.SetUsername(name);
        c.SetRole("ADMROLE");
        c.SetDefaultTransaction(&tr);
        c.Open();
    }
    void AttachAdmin() { Attach(admin, adminRead, "SYSDBA"); }
    // Runs a statement as SYSDBA and commits it.
    void Exec(const std::string& sql) {
        if (!admin.Connected()) AttachAdmin();
        TIBCQueryEx q(&admin, "qrExec");
        q.SetTransaction(&adminWrite);
        q.SetSQL(sql);
        q.ExecSQL();
    }

    std::filesystem::path dir_;
    std::string path_;
    TDbConnection admin;
    TDbTransaction adminRead{&admin, TIsolation::ReadCommittedReadOnly};
    TDbTransaction adminWrite{&admin, TIsolation::Snapshot};
    TDbConnection user;
    TDbTransaction userRead{&user, TIsolation::ReadCommittedReadOnly};
};

}  // namespace lgx::test
