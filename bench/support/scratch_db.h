// A fresh embedded database in a temporary folder of its own for a benchmark
// that builds its data with SQL, with a read transaction (the default) and a
// write transaction; dropped with its folder at the end.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "infra/db/connection.h"
#include "infra/db/ibc_query.h"
#include "infra/db/transaction.h"

namespace lgx::bench {

struct ScratchDb {
    std::filesystem::path dir;
    TDbConnection db;
    TDbTransaction tr{&db, TIsolation::ReadCommittedReadOnly};
    TDbTransaction wr{&db, TIsolation::Snapshot};

    explicit ScratchDb(const std::string& tag)
        : dir(std::filesystem::temp_directory_path() / ("lgx_" + tag + "_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir);
        db.SetServer(TDbConnection::kEmbedded);
        db.SetDatabase((dir / "bench.fdb").string());
        db.SetUsername("SYSDBA");
        db.CreateDatabase();
        db.SetDefaultTransaction(&tr);
    }
    ~ScratchDb() {
        try {
            if (!db.Connected()) db.Open();
            db.DropDatabase();
        } catch (...) {
        }
        std::filesystem::remove_all(dir);
    }
    ScratchDb(const ScratchDb&) = delete;
    ScratchDb& operator=(const ScratchDb&) = delete;

    // Runs DDL or DML in the write transaction and commits it.
    void Exec(const std::string& sql) {
        TIBCQueryEx q(&db);
        q.SetTransaction(&wr);
        q.SetParamCheck(false);
        q.SetSQL(sql);
        q.ExecSQL();
    }
};

}  // namespace lgx::bench
