// Whole runs of the built Ledgrix: a copy of the executable in a temporary
// folder with its Ledgrix.ini and a "ZrvDB.ini" that points at a host
// database of its own (a generated one, embedded engine).
#pragma once

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "infra/db/connection.h"
#include "infra/db/ibc_query.h"
#include "infra/db/transaction.h"
#include "infra/ini_file.h"
#include "support/temp_dir.h"

namespace lgx::test {

namespace fs = std::filesystem;

// The generated host database (hostdb-gen, scale 1: the fixture departments
// 900 and 901 and a chain with a month of documents and goods reports), made
// once per build folder (again when the generator is rebuilt or a script of
// hostdb/ changes) under a private
// name and renamed into place. Empty when the generator is not built.
inline std::string AppHostDbTemplate() {
    fs::path gen = fs::path(LGX_BINARY_DIR) / "hostdb-gen";
    fs::path dir = fs::path(LGX_BINARY_DIR) / "test-data";
    fs::path tpl = dir / "app_hostdb.fdb";
    std::error_code ec;
    if (!fs::exists(gen, ec)) return {};
    // Made again when the generator or one of its scripts is newer.
    auto newest = fs::last_write_time(gen, ec);
    for (auto& e : fs::recursive_directory_iterator(fs::path(LGX_SOURCE_DIR) / "hostdb", ec))
        if (e.path().extension() == ".sql" && e.last_write_time(ec) > newest) newest = e.last_write_time(ec);
    if (fs::exists(tpl, ec) && fs::last_write_time(tpl, ec) > newest) return tpl.string();
    fs::create_directories(dir);
    fs::path tmp = dir / ("app_hostdb." + std::to_string(::getpid()) + ".fdb");
    std::string cmd = "'" + gen.string() + "' --db '" + tmp.string() + "' --scale 1 --seed 1 >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) {
        fs::remove(tmp, ec);
        throw std::runtime_error("hostdb-gen failed: " + cmd);
    }
    fs::rename(tmp, tpl);
    return tpl.string();
}

class AppProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        built_ = std::string(LGX_BINARY_DIR) + "/Ledgrix";
        if (!fs::exists(built_)) GTEST_SKIP() << "build the Ledgrix target first";
        fs::create_directories(tmp_ / "app");
        fs::create_directories(tmp_ / "tmp");
        exe_ = tmp_ / "app/Ledgrix";
        fs::copy_file(built_, exe_);
        std::string tpl = AppHostDbTemplate();
        if (tpl.empty()) GTEST_SKIP() << "build the hostdb-gen target first";
        db_ = tmp_ / "host.fdb";
        fs::copy_file(tpl, db_);
        WriteZrvIni("");
        tmp_.Write("app/Ledgrix.ini", "[PARAMS]\nUSERNAME=SYSDBA\nPASSWORD=x\n");
    }

    // "ZrvDB.ini" with the database and any further lines.
    void WriteZrvIni(const std::string& extra) {
        tmp_.Write("app/ZrvDB.ini", "[Db]\nPath=" + db_ + "\nServer=embedded\n" + extra);
    }

    // Runs the executable in the temporary folder; returns the exit code.
    int Run(const std::string& args) {
        std::string cmd = "cd '" + tmp_.dir() + "' && LEDGRIX_COMMON_DATA='" + (tmp_ / "data") + "' TMPDIR='" +
                          (tmp_ / "tmp") + "' '" + exe_ + "' " + args + " < /dev/null > out.txt 2>&1";
        int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string WorkDir() const { return tmp_ / "data/ZRV/Ledgrix/"; }
    // The text of every log file of the installation.
    std::string LogText() const {
        std::string text;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(WorkDir() + "Log", ec))
            if (e.path().extension() == ".log") text += ReadFileText(e.path().string());
        return text;
    }
    std::string Status(const std::string& key = "Статус") const {
        return IniFile::Load(tmp_ / "app/Ledgrix.ini").ReadString("Результат", key);
    }

    // Waits until the log holds `count` finish lines (a restarted process
    // runs on after the first one has ended).
    bool WaitForFinishes(int count, int seconds = 60) {
        for (int i = 0; i < seconds * 10; ++i) {
            std::string t = LogText();
            int n = 0;
            for (size_t p = t.find(" finished "); p != std::string::npos; p = t.find(" finished ", p + 1)) ++n;
            if (n >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // Runs one statement against the test's database and commits it.
    void Exec(const std::string& sql, const std::vector<Value>& params = {}) {
        TDbConnection db;
        OpenTestDb(db);
        TDbTransaction tr(&db, TIsolation::ReadCommitted);
        db.SetDefaultTransaction(&tr);
        TIBCQueryEx q(&db, "qrTest");
        q.SetSQL(sql);
        q.ExecWP(params);
        if (tr.Active()) tr.Commit();
        db.Close();
    }
    // The first row of a query on the test's database, its columns as text.
    std::vector<std::string> QueryRow(const std::string& sql) {
        TDbConnection db;
        OpenTestDb(db);
        TDbTransaction tr(&db, TIsolation::ReadCommittedReadOnly);
        db.SetDefaultTransaction(&tr);
        std::vector<std::string> row;
        {
            TIBCQueryEx q(&db, "qrTest");
            q.SetSQL(sql);
            q.Open();
            for (size_t i = 0; i < q.FieldCount(); ++i) row.push_back(q.Fields(i).AsString());
        }
        if (tr.Active()) tr.Commit();
        db.Close();
        return row;
    }
    void OpenTestDb(TDbConnection& db) const {
        db.SetServer(TDbConnection::kEmbedded);
        db.SetDatabase(db_);
        db.SetUsername("SYSDBA");
    }

    TempDir tmp_;
    std::string built_, exe_, db_;
};

}  // namespace lgx::test
