// Test access to generated host databases: one scale-1 database per build, made by
// hostdb-gen on first use (guarded by a file lock, since test cases run as separate
// processes), copied into a test's own folder when the test changes it.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "gen_context.h"
#include "infra/db/connection.h"
#include "infra/db/ibc_query.h"
#include "infra/db/transaction.h"
#include "support/temp_dir.h"

namespace hostdb::test {

inline std::string BinaryDir() {
    const char* e = std::getenv("LGX_BINARY_DIR");
    return e ? e : LGX_BINARY_DIR;
}

inline lgx::DateTime Date(int y, int m, int d) { return hostdb::CivilDate(y, m, d); }

// Runs the generator; throws when it fails.
inline void Generate(const std::string& path, int scale, int seed, int months = 1, const std::string& extra = "") {
    std::string cmd = BinaryDir() + "/hostdb-gen --db '" + path + "' --scale " + std::to_string(scale) +
                      " --seed " + std::to_string(seed) + " --months " + std::to_string(months) + extra + " > /dev/null";
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("hostdb-gen failed: " + cmd);
}

// The scale-1 database (seed 1) of this test process. It is generated once per build
// (again when the generator is newer) and each process works on its own copy: the
// embedded engine locks a database file for one process.
inline std::string SharedDatabase() {
    namespace fs = std::filesystem;
    static std::string copy;
    if (!copy.empty()) return copy;
    std::string dir = BinaryDir() + "/hostdb-test";
    fs::create_directories(dir);
    std::string db = dir + "/scale1.fdb";
    int lock = ::open((dir + "/lock").c_str(), O_CREAT | O_RDWR, 0644);
    ::flock(lock, LOCK_EX);
    std::error_code ec;
    // Made again when the generator or one of its scripts is newer.
    auto gen = fs::last_write_time(BinaryDir() + "/hostdb-gen", ec);
    for (auto& e : fs::recursive_directory_iterator(std::string(LGX_SOURCE_DIR) + "/hostdb", ec))
        if (e.path().extension() == ".sql" && e.last_write_time(ec) > gen) gen = e.last_write_time(ec);
    bool fresh = fs::exists(db) && fs::exists(dir + "/ok") && fs::last_write_time(dir + "/ok") > gen;
    if (!fresh) {
        fs::remove(dir + "/ok", ec);
        Generate(db, 1, 1);
        ::close(::open((dir + "/ok").c_str(), O_CREAT | O_WRONLY, 0644));
    }
    static lgx::test::TempDir own;
    fs::copy_file(db, own / "scale1.fdb", fs::copy_options::overwrite_existing);
    ::flock(lock, LOCK_UN);
    ::close(lock);
    copy = own / "scale1.fdb";
    return copy;
}

// An embedded attachment with one read-write transaction as the default.
struct Db {
    explicit Db(const std::string& path, const std::string& user = "SYSDBA", const std::string& role = "ADMROLE")
        : tr(&conn, lgx::TIsolation::ReadCommitted) {
        conn.SetServer(lgx::TDbConnection::kEmbedded);
        conn.SetDatabase(path);
        conn.SetUsername(user);
        conn.SetRole(role);
        conn.SetDefaultTransaction(&tr);
        conn.Open();
    }
    ~Db() {
        tr.RollbackQuietly();
        conn.Close();
    }
    // Opens a query with positional parameter values and returns it on its first row.
    std::unique_ptr<lgx::TIBCQueryEx> Query(const std::string& sql, const std::vector<lgx::Value>& params = {}) {
        auto q = std::make_unique<lgx::TIBCQueryEx>(&conn, "qrTest");
        q->SetAutoCommit(false);
        q->SetSQL(sql);
        q->OpenWP(params);
        return q;
    }
    // The first column of the first row as text ("" when there is no row).
    std::string Scalar(const std::string& sql, const std::vector<lgx::Value>& params = {}) {
        auto q = Query(sql, params);
        return q->IsEmpty() ? "" : q->Fields(0).AsString();
    }
    void Exec(const std::string& sql, const std::vector<lgx::Value>& params = {}) {
        lgx::TIBCQueryEx q(&conn, "qrExec");
        q.SetAutoCommit(false);
        q.SetSQL(sql);
        q.ExecWP(params);
    }

    lgx::TDbConnection conn;
    lgx::TDbTransaction tr;
};

}  // namespace hostdb::test
