// The generated host database of a benchmark: an existing one named by
// LGX_BENCH_HOSTDB (large scales take long to generate) or one generated
// into the benchmark's folder at LGX_BENCH_SCALE (default 2), and a read
// connection to it on the embedded engine.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "infra/db/connection.h"
#include "infra/db/ibc_query.h"
#include "infra/db/transaction.h"
#include "infra/format.h"

namespace lgx::bench {

// The database to use. copy: an existing database is copied to dir first
// (for runs that write to it); otherwise it is used where it is.
inline std::string BenchHostDb(const std::filesystem::path& dir, bool copy) {
    const char* reuse = std::getenv("LGX_BENCH_HOSTDB");
    const std::filesystem::path own = dir / "host.fdb";
    if (reuse && *reuse) {
        if (!copy) return reuse;
        std::filesystem::copy_file(reuse, own);
        return own.string();
    }
    const char* scale = std::getenv("LGX_BENCH_SCALE");
    const std::string cmd = std::string(LGX_BINARY_DIR) + "/hostdb-gen --db '" + own.string() + "' --scale " +
                            (scale && *scale ? scale : "2") + " --hostdb '" + LGX_SOURCE_DIR + "/hostdb' > /dev/null";
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("hostdb-gen failed: " + cmd);
    return own.string();
}

// A SYSDBA connection on the embedded engine whose default transaction reads.
struct BenchConnection {
    TDbConnection db;
    TDbTransaction tr{&db, TIsolation::ReadCommittedReadOnly};

    explicit BenchConnection(const std::string& path) {
        db.SetServer(TDbConnection::kEmbedded);
        db.SetDatabase(path);
        db.SetUsername("SYSDBA");
        db.SetDefaultTransaction(&tr);
        db.Open();
    }

    // Every department of the chain as a comma list.
    std::string AllDepartments() {
        TIBCQueryEx list(&db);
        list.SetSQL("select DEP_ID from DEPARTMENT order by DEP_ID");
        std::string deps;
        for (list.Open(); !list.Eof(); list.Next()) deps += (deps.empty() ? "" : ",") + list.Fields(0).AsString();
        list.Close();
        return deps;
    }

    // The departments whose goods reports reach the end of March 2024, as the
    // nightly runs choose them (a run that checks the reports stops at a
    // department without them), as a comma list.
    std::string DepartmentsWithReports() {
        TIBCQueryEx q(&db);
        q.SetSQL("select D.DEP_ID from DEPARTMENT D where exists (select 1 from TOV_REPORTS R "
                 "where R.DEP_ID = D.DEP_ID and R.END_DATE >= :E) order by D.DEP_ID");
        q.ParamByName("E").SetAsDate(EncodeDate(2024, 3, 31));
        std::string deps;
        for (q.Open(); !q.Eof(); q.Next()) deps += (deps.empty() ? "" : ",") + q.Fields(0).AsString();
        q.Close();
        return deps;
    }
};

// Runs body in a fresh temporary folder named after tag and removes the folder
// afterwards (kept and named when LGX_BENCH_KEEP is set). A failure is printed;
// the result is the program's exit code.
inline int RunInTempDir(const std::string& tag, const std::function<int(const std::filesystem::path&)>& body) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("lgx_" + tag + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    int rc = 1;
    try {
        rc = body(dir);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
    }
    if (const char* keep = std::getenv("LGX_BENCH_KEEP"); keep && *keep)
        std::printf("kept %s\n", dir.c_str());
    else
        std::filesystem::remove_all(dir);
    return rc;
}

// The number of departments of a comma list.
inline size_t DepartmentCount(const std::string& deps) {
    return deps.empty() ? 0 : size_t(std::count(deps.begin(), deps.end(), ',') + 1);
}

}  // namespace lgx::bench
