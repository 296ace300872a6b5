// A private copy of the generated host database (scale 1, fixture departments
// 900 and 901 included) for one test, opened through the embedded engine.
//
// The database is generated once per build tree by hostdb-gen into
// LGX_BINARY_DIR/test-data/selection-host.fdb (again when the generator or the
// hostdb scripts are newer), under a file lock so that parallel test processes
// wait for one generation; every test then works on its own copy.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "infra/db/connection.h"
#include "infra/db/ibc_query.h"
#include "infra/db/transaction.h"

namespace lgx::testing {

inline std::string EnvOr(const char* name, const char* def) {
    const char* v = std::getenv(name);
    return v && *v ? v : def;
}

// The path of the generated database; generates it when missing or stale.
inline std::string GeneratedHostDb() {
    namespace fs = std::filesystem;
    const fs::path src = EnvOr("LGX_SOURCE_DIR", LGX_SOURCE_DIR);
    const fs::path bin = EnvOr("LGX_BINARY_DIR", LGX_BINARY_DIR);
    const fs::path gen = bin / "hostdb-gen";
    const fs::path dir = bin / "test-data";
    const fs::path db = dir / "selection-host.fdb";
    fs::create_directories(dir);
    if (!fs::exists(gen)) {
        ADD_FAILURE() << "hostdb-gen is not built: " << gen;
        return db.string();
    }
    int lock = ::open((dir / "selection-host.lock").c_str(), O_CREAT | O_RDWR, 0644);
    ::flock(lock, LOCK_EX);
    auto newest = fs::last_write_time(gen);
    for (auto& e : fs::recursive_directory_iterator(src / "hostdb"))
        if (e.is_regular_file() && e.path().extension() == ".sql" && e.last_write_time() > newest)
            newest = e.last_write_time();
    if (!fs::exists(db) || fs::last_write_time(db) < newest) {
        const fs::path tmp = dir / "selection-host.tmp.fdb";
        std::string cmd = gen.string() + " --db " + tmp.string() + " --scale 1 --hostdb " + (src / "hostdb").string() +
                          " > " + (dir / "selection-host.log").string() + " 2>&1";
        if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "hostdb-gen failed: " << cmd;
        else fs::rename(tmp, db);
    }
    ::flock(lock, LOCK_UN);
    ::close(lock);
    return db.string();
}

class HostDb : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        dir_ = fs::temp_directory_path() /
               ("lgx_sel_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "host.fdb").string();
        fs::copy_file(GeneratedHostDb(), path_);
        db.SetServer(TDbConnection::kEmbedded);
        db.SetDatabase(path_);
        db.SetUsername("SYSDBA");
        db.SetDefaultTransaction(&trRead);
        db.Open();
    }
    void TearDown() override {
        try {
            db.Close();
        } catch (...) {
        }
        std::filesystem::remove_all(dir_);
    }

    std::filesystem::path dir_;
    std::string path_;
    TDbConnection db;
    TDbTransaction trRead{&db, TIsolation::ReadCommittedReadOnly};
};

}  // namespace lgx::testing
