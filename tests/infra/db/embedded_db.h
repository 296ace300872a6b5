// A fresh database file in a temporary folder, opened through the embedded
// engine, with the read and write transactions the program uses.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "infra/db/connection.h"
#include "infra/db/ibc_query.h"
#include "infra/db/transaction.h"

namespace lgx::testing {

class EmbeddedDb : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("lgx_db_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "test.fdb").string();
        db.SetServer(TDbConnection::kEmbedded);
        db.SetDatabase(path_);
        db.SetUsername("SYSDBA");
        db.CreateDatabase();
        db.SetDefaultTransaction(&trRead);
    }
    void TearDown() override {
        try {
            if (!db.Connected()) db.Open();
            db.DropDatabase();
        } catch (...) {
        }
        std::filesystem::remove_all(dir_);
    }

    std::filesystem::path dir_;
    std::string path_;
    TDbConnection db;
    TDbTransaction trRead{&db, TIsolation::ReadCommittedReadOnly};
    TDbTransaction trWrite{&db, TIsolation::Snapshot};

    // Runs DDL/DML in the write transaction and commits it.
    void Exec(const std::string& sql) {
        TIBCQueryEx q(&db);
        q.SetTransaction(&trWrite);
        q.SetParamCheck(false);
        q.SetSQL(sql);
        q.ExecSQL();
    }
};

}  // namespace lgx::testing
