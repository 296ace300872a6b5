// hostdb-gen: builds a stand-in of the host pharmacy system's database for tests, the
// demo and benchmarks.
//
//   hostdb-gen --db PATH [--scale N] [--seed S] [--hostdb DIR]
//
// The database at PATH is replaced: created through the embedded engine with the
// default character set WIN1251, the schema of hostdb/schema applied, the hand-made
// fixture (hostdb/fixture.sql, departments 900 and 901, then the further
// fixtures hostdb/fixture_*.sql in name order) loaded, then a chain of 12*N
// departments (ids 1..12N, two per node, skipping 900-999 and 9000-9099) with a month of documents (March 2024) and its
// goods reports (10-day reports ending 10.03, 20.03, 31.03). Deliberate gaps:
//   - departments with id % 5 == 3 have no report ending 31.03 (missing);
//   - departments with id % 4 == 2 have their report 11.03-20.03 out of date (STATUS 0):
//     a write-off of 15.03 was taken back after the calculation;
//   - department partners with id % 7 == 0, every fourth supplier and every third
//     wholesale client have no accounting code; every fifth supplier has no INN;
//     every fiftieth product has no unit.
// The same scale and seed always give the same data.
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "chain_model.h"
#include "create_db.h"
#include "schema_apply.h"

#ifndef LGX_HOSTDB_DIR
#define LGX_HOSTDB_DIR "hostdb"
#endif

namespace {

// A database made by root through the embedded engine is handed to the account of the
// local Firebird server, so that server-mode tests can open it too (mode stays 0660).
void GiveToServerAccount(const std::string& path) {
    if (::geteuid() != 0) return;
    if (const passwd* pw = ::getpwnam("firebird")) {
        if (::chown(path.c_str(), pw->pw_uid, pw->pw_gid) != 0)
            std::fprintf(stderr, "hostdb-gen: cannot give %s to the firebird account\n", path.c_str());
    }
}

int Usage() {
    std::fprintf(stderr, "usage: hostdb-gen --db PATH [--scale N] [--seed S] [--hostdb DIR]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string path, dir = LGX_HOSTDB_DIR;
    int scale = 1;
    unsigned long long seed = 1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return Usage();
        if (a == "--db") path = argv[++i];
        else if (a == "--scale") scale = std::atoi(argv[++i]);
        else if (a == "--seed") seed = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--hostdb") dir = argv[++i];
        else return Usage();
    }
    if (path.empty() || scale < 1) return Usage();

    auto t0 = std::chrono::steady_clock::now();
    auto secs = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    try {
        hostdb::CreateEmptyDatabase(path);
        hostdb::GenContext g(path, scale, seed);
        hostdb::ApplySchema(g, dir);
        hostdb::ApplyScript(g, dir + "/fixture.sql");
        for (const std::string& extra : hostdb::ExtraFixtures(dir)) hostdb::ApplyScript(g, extra);
        std::printf("schema and fixture: %.1f s\n", secs());
        g.Reconnect();

        g.Exec("ALTER TRIGGER DOCS_BU_TOV_STATE INACTIVE");
        g.Exec("ALTER TRIGGER DOCS_AIUD_TOV_STALE INACTIVE");
        g.Exec("ALTER TRIGGER DOCITEM_AIUD_TOV_STALE INACTIVE");
        hostdb::Chain chain;
        hostdb::GenerateReference(g, chain);
        hostdb::GenerateDocuments(g, chain);
        std::printf("documents: %lld rows, %.1f s\n", (long long)g.RowsWritten(), secs());
        hostdb::RefreshIndexStatistics(g);
        hostdb::GenerateReports(g, chain);
        g.Commit();
        hostdb::RefreshIndexStatistics(g);
        std::printf("goods reports: %.1f s\n", secs());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hostdb-gen: %s\n", e.what());
        return 1;
    }
    GiveToServerAccount(path);
    return 0;
}
