// A host database (the hostdb schema, default character set WIN1251) in a
// temporary folder for each test, opened through the embedded engine.
//
// The schema is applied once into a template file in the build folder
// (rebuilt when a schema script is newer) and copied for every test.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "infra/app_globals.h"
#include "infra/db/connection.h"
#include "infra/db/ibc_query.h"
#include "infra/db/transaction.h"
#include "support/temp_dir.h"

namespace lgx::testing {

inline std::string HostDbTemplate() {
    namespace fs = std::filesystem;
    const char* src = std::getenv("LGX_SOURCE_DIR");
    fs::path source = src && *src ? src : LGX_SOURCE_DIR;
    fs::path dir = fs::path(LGX_BINARY_DIR) / "test-data";
    fs::path tpl = dir / "pattern_hostdb.fdb";
    std::error_code ec;
    bool fresh = fs::exists(tpl, ec);
    if (fresh) {
        auto built = fs::last_write_time(tpl, ec);
        for (const auto& e : fs::directory_iterator(source / "hostdb" / "schema"))
            if (fs::last_write_time(e.path(), ec) > built) fresh = false;
    }
    if (!fresh) {
        fs::create_directories(dir);
        // Built under a private name and renamed, so parallel test processes
        // never see half a file.
        fs::path tmp = dir / ("pattern_hostdb." + std::to_string(::getpid()) + ".fdb");
        std::string cmd = "'" + (source / "hostdb" / "make-schema-db.sh").string() + "' '" + tmp.string() +
                          "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) {
            fs::remove(tmp, ec);
            throw std::runtime_error("make-schema-db.sh failed");
        }
        fs::rename(tmp, tpl);
    }
    return tpl.string();
}

class HostDb : public ::testing::Test {
protected:
    void SetUp() override {
        glAppPrintRoot = "Office";
        path_ = tmp_ / "host.fdb";
        std::filesystem::copy_file(HostDbTemplate(), path_);
        db.SetServer(TDbConnection::kEmbedded);
        db.SetDatabase(path_);
        db.SetUsername("SYSDBA");
        db.SetDefaultTransaction(&trRead);
    }
    void TearDown() override {
        try {
            db.Close();
        } catch (...) {
        }
    }

    // Runs one statement in a transaction of its own and commits it.
    void Exec(const std::string& sql, const std::vector<Value>& params = {}) {
        TDbTransaction tr(&db, TIsolation::ReadCommitted);
        TIBCQueryEx q(&db);
        q.SetTransaction(&tr);
        q.SetSQL(sql);
        q.ExecWP(params);
        if (tr.Active()) tr.Commit();
    }
    void Store(const std::string& repName, const std::string& xml, int deleted = 0) {
        Exec("insert into PRINT_FORMS (REP_NAME, REP_XML, CREATOR, CHANGE_TIME, DELETED) "
             "values (:N, :X, 0, current_timestamp, :D)",
             {Value(repName), Value(xml), Value(deleted)});
    }

    test::TempDir tmp_;
    std::string path_;
    TDbConnection db;
    TDbTransaction trRead{&db, TIsolation::ReadCommittedReadOnly};
    TDbTransaction trWrite{&db, TIsolation::Snapshot};
};

}  // namespace lgx::testing
