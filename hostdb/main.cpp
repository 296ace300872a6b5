// hostdb-gen: builds a stand-in of the host pharmacy system's database for tests, the
// demo and benchmarks.
//
//   hostdb-gen --db PATH [--scale N] [--months M] [--seed S] [--cache PAGES] [--hostdb DIR]
//              [--replan-after REPORTS]
//
// The database at PATH is replaced: created through the embedded engine with the
// default character set WIN1251, the schema of hostdb/schema applied, the hand-made
// fixture (hostdb/fixture.sql, departments 900 and 901, then the further
// fixtures hostdb/fixture_*.sql in name order) loaded, then a chain of 12*N
// departments (ids 1..12N, two per node, skipping 900-999 and 9000-9099) with M months
// of documents (default 1) ending with March 2024 (M = 12: April 2023 to March 2024)
// and their goods reports (10-day reports ending on the 10th, the 20th and the last day
// of each month). The hand-made fixtures hold March 2024 only. Deliberate gaps, all in
// March 2024:
//   - departments with id % 5 == 3 have no report ending 31.03 (missing);
//   - departments with id % 4 == 2 have their report 11.03-20.03 out of date (STATUS 0):
//     a write-off of 15.03 was taken back after the calculation;
//   - department partners with id % 7 == 0, every fourth supplier and every third
//     wholesale client have no accounting code; every fifth supplier has no INN;
//     every fiftieth product has no unit.
// --cache sets the pages of database cache the generator works with (default 65536,
// 1 GB; the database itself keeps the engine's default). --replan-after sets after how
// many goods reports the goods-report tables get statistics and the procedure new plans
// (default 150, 0 never; see gen_reports.cpp). The same scale, months and seed always
// give the same data; each phase prints its seconds.
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <string>
#include <vector>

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
    std::fprintf(stderr, "usage: hostdb-gen --db PATH [--scale N] [--months M] [--seed S] [--cache PAGES] [--hostdb DIR] "
                 "[--replan-after REPORTS]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // phases show as they end, also in a log file
    std::string path, dir = LGX_HOSTDB_DIR;
    int scale = 1, months = 1, cachePages = hostdb::kCachePages, replanAfter = hostdb::kReportsBeforeReplanning;
    unsigned long long seed = 1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return Usage();
        if (a == "--db") path = argv[++i];
        else if (a == "--scale") scale = std::atoi(argv[++i]);
        else if (a == "--months") months = std::atoi(argv[++i]);
        else if (a == "--cache") cachePages = std::atoi(argv[++i]);
        else if (a == "--seed") seed = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--hostdb") dir = argv[++i];
        else if (a == "--replan-after") replanAfter = std::atoi(argv[++i]);
        else return Usage();
    }
    if (path.empty() || scale < 1 || months < 1 || months > 1200 || replanAfter < 0) return Usage();

    const auto start = std::chrono::steady_clock::now();
    auto t0 = start;
    std::clock_t c0 = std::clock();
    // Seconds since the previous call (or the start), and the processor seconds of the
    // process (the engine's threads included): on a busy machine the two part ways.
    auto lap = [&] {
        const auto now = std::chrono::steady_clock::now();
        const std::clock_t c = std::clock();
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.1f s (cpu %.1f s)", std::chrono::duration<double>(now - t0).count(),
                      double(c - c0) / CLOCKS_PER_SEC);
        t0 = now;
        c0 = c;
        return std::string(buf);
    };
    try {
        hostdb::CreateEmptyDatabase(path);
        hostdb::GenContext g(path, scale, seed, cachePages);
        std::printf("database cache: %lld pages\n", (long long)g.CachePages());
        hostdb::ApplySchema(g, dir);
        hostdb::ApplyScript(g, dir + "/fixture.sql");
        for (const std::string& extra : hostdb::ExtraFixtures(dir)) hostdb::ApplyScript(g, extra);
        std::printf("schema and fixture: %s\n", lap().c_str());
        g.Reconnect();

        g.Exec("ALTER TRIGGER DOCS_BU_TOV_STATE INACTIVE");
        g.Exec("ALTER TRIGGER DOCS_AIUD_TOV_STALE INACTIVE");
        g.Exec("ALTER TRIGGER DOCITEM_AIUD_TOV_STALE INACTIVE");
        const std::vector<std::string> setAside = hostdb::DeactivatePlainIndexes(g);
        hostdb::Chain chain;
        chain.months = hostdb::MonthsEndingWith(hostdb::kYear, hostdb::kMonth, months);
        hostdb::GenerateReference(g, chain);
        std::printf("reference: %s\n", lap().c_str());
        hostdb::GenerateDocuments(g, chain);
        std::printf("documents: %lld rows in %d month(s), %s\n", (long long)g.RowsWritten(), months, lap().c_str());
        // A fresh attachment holds no statement on the tables whose indexes are built.
        g.Reconnect();
        hostdb::ActivateIndexes(g, setAside);
        hostdb::RefreshIndexStatistics(g);
        std::printf("indexes and statistics: %s\n", lap().c_str());
        hostdb::GenerateReports(g, chain, replanAfter);
        g.Commit();
        std::printf("goods reports: %s\n", lap().c_str());
        hostdb::RefreshIndexStatistics(g);
        std::printf("final statistics: %s\n", lap().c_str());
        std::printf("total: %.1f s\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hostdb-gen: %s\n", e.what());
        return 1;
    }
    GiveToServerAccount(path);
    return 0;
}
