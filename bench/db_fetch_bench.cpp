// Fetch speed and memory of the in-memory result set against a bare Firebird
// OO API fetch loop of the same statement, and re-execution speed of a
// prepared single-row query, on a temporary embedded database.
//
//   bench_db_fetch_bench            (LGX_BENCH_ROWS rows, default 1000000)
#include <benchmark/benchmark.h>
#include <firebird/Interface.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "infra/db/connection.h"
#include "infra/db/ibc_query.h"
#include "infra/db/transaction.h"
#include "support/scratch_db.h"

using namespace lgx;

namespace {

// Measures how much the in-memory result set costs compared with the engine's own cursor. main
// builds one generated table and publishes it through g_db, then the library runs three benchmarks
// in registration order. The bare fetch goes first because the fetch-all benchmark divides its
// rate by the one left in g_bareRate. Each benchmark also leaves its figures in globals, from
// which main prints the closing summary. Both fetch loops use this one statement, so its column
// list has to agree with the per-row size computed in BenchDb.
constexpr const char* kSelect =
    "select ID, DEP_ID, DOC_ID, IID, MED_ID, NUM, QTTY, SPRICE, SSUM, RSUM, NDSSUM, "
    "DOCDATE, VALID_DATE, CREATED, CLOSED, DOCNO, MED_NAME, SERIA, GTD, RATE from BIG";

// An empty variable counts as unset, so both give the default of one million rows.
size_t Rows() {
    const char* e = std::getenv("LGX_BENCH_ROWS");
    return e && *e ? size_t(std::strtoull(e, nullptr, 10)) : 1000000;
}

// The second field of statm is the resident size in pages, hence the skipped first field and the
// multiplication by the page size.
size_t CurrentRss() {
    std::ifstream in("/proc/self/statm");
    size_t pages = 0, rss = 0;
    in >> pages >> rss;
    return rss * size_t(sysconf(_SC_PAGESIZE));
}

double Seconds(std::chrono::steady_clock::time_point a) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

struct BenchDb : bench::ScratchDb {
    size_t rows = Rows();
    // Denominator of both memory ratios, computed once after the table is filled.
    size_t packedBytes = 0;  // the values at their natural sizes (text: bytes + 2)

    BenchDb() : ScratchDb("bench") {
        Exec("create table BIG (ID integer, DEP_ID integer, DOC_ID bigint, IID bigint, MED_ID integer, "
             "NUM smallint, QTTY numeric(15,3), SPRICE numeric(15,2), SSUM numeric(15,2), RSUM numeric(15,2), "
             "NDSSUM numeric(15,2), DOCDATE date, VALID_DATE date, CREATED timestamp, CLOSED timestamp, "
             "DOCNO varchar(20), MED_NAME varchar(80), SERIA varchar(20), GTD varchar(30), "
             "RATE double precision)");
        auto t0 = std::chrono::steady_clock::now();
        // The loop runs inside the engine, so filling the table costs one statement rather than
        // one per row. The values follow from the row number: rows 0 to 6 share DOC_ID 0, row 7
        // starts DOC_ID 1, and GTD is null in every third row, so the fetch also meets nulls. IDs
        // run from 0 to rows - 1, which the re-execution benchmark relies on.
        Exec("execute block as declare i integer = 0; begin while (i < " + std::to_string(rows) +
             ") do begin insert into BIG values (:i, mod(:i, 40), :i / 7, :i * 3, mod(:i, 5000), mod(:i, 7), "
             ":i * 0.001, mod(:i, 1000) + 0.25, :i * 0.01, mod(:i, 777) * 1.5, mod(:i, 99) * 0.1, "
             "dateadd(mod(:i, 365) day to date '2024-01-01'), dateadd(mod(:i, 900) day to date '2025-01-01'), "
             "dateadd(:i second to timestamp '2024-01-01 08:00:00'), "
             "dateadd(:i millisecond to timestamp '2024-02-01 09:00:00'), "
             "'Д-' || :i, 'Препарат № ' || mod(:i, 5000) || ' таблетки 10 мг', 'S' || mod(:i, 97), "
             "iif(mod(:i, 3) = 0, null, '10130000/' || :i), :i / 3.0); i = i + 1; end end");
        // Built after the inserts, so it is not maintained row by row; the lookups by ID in the
        // re-execution benchmark need it to avoid scanning the table.
        Exec("create index BIG_ID on BIG (ID)");
        std::fprintf(stderr, "generated %zu rows in %.1f s\n", rows, Seconds(t0));
        TIBCQueryEx q(&db);
        q.SetSQL("select sum(octet_length(DOCNO) + octet_length(MED_NAME) + octet_length(SERIA) + "
                 "coalesce(octet_length(GTD), 0)) as TXT from BIG");
        q.Open();
        // Fixed part per row: 4 ints/smallints, 2 bigints, 5 numerics, 2 dates, 2 timestamps, 1 double,
        // 4 texts with a 2-byte length.
        size_t fixed = 4 + 4 + 8 + 8 + 4 + 2 + 5 * 8 + 2 * 4 + 2 * 8 + 8 + 4 * 2;
        // The fixed part comes to 110 bytes, so 1,000,000 rows give 110,000,000 bytes plus the
        // text bytes. A null GTD adds no text but still counts its 2-byte length.
        packedBytes = rows * fixed + size_t(q.FBN("TXT").AsInteger());
    }
};

// Benchmark functions receive only the state, so the database reaches them through this pointer;
// main sets it before running them.
BenchDb* g_db = nullptr;
double g_bareCpu = 0, g_queryCpu = 0;  // CPU seconds of the process for the fetch
double g_bareRate = 0, g_queryRate = 0, g_memRatio = 0, g_rssRatio = 0, g_execRate = 0;

// The same statement fetched with nothing but the OO API into one message buffer.
void BM_BareOoApiFetch(benchmark::State& state) {
    using namespace Firebird;
    IMaster* master = fb_get_master_interface();
    IStatus* st = master->getStatus();
    CheckStatusWrapper status(st);
    g_db->tr.StartTransaction();
    IAttachment* att = g_db->db.Handle();
    ITransaction* tra = g_db->tr.Handle();
    IStatement* stmt = att->prepare(&status, tra, 0, kSelect, 3, IStatement::PREPARE_PREFETCH_METADATA);
    IMessageMetadata* meta = stmt->getOutputMetadata(&status);
    // One buffer of the message length serves every row: each fetch overwrites the last, so this
    // loop holds no result set.
    std::vector<unsigned char> buf(meta->getMessageLength(&status));
    {  // warm-up: both loops then read from the same page cache
        IResultSet* rs = stmt->openCursor(&status, tra, nullptr, nullptr, meta, 0);
        while (rs->fetchNext(&status, buf.data()) == IStatus::RESULT_OK) {
        }
        rs->close(&status);
    }
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        // The engine is embedded, so the process's CPU time includes its work as well as the
        // loop's.
        std::clock_t c0 = std::clock();
        IResultSet* rs = stmt->openCursor(&status, tra, nullptr, nullptr, meta, 0);
        size_t n = 0;
        while (rs->fetchNext(&status, buf.data()) == IStatus::RESULT_OK) ++n;
        // A successful close also releases the cursor, so no separate release follows; the same
        // holds for freeing the statement below.
        rs->close(&status);
        double s = Seconds(t0);
        g_bareCpu = double(std::clock() - c0) / CLOCKS_PER_SEC;
        g_bareRate = double(n) / s;
        state.counters["rows_per_s"] = g_bareRate;
    }
    meta->release();
    stmt->free(&status);
    st->dispose();
}

void BM_QueryFetchAll(benchmark::State& state) {
    TIBCQueryEx q(&g_db->db);
    q.SetSQL(kSelect);
    // Prepared outside the timed part, as in the bare loop, so both times cover execution and
    // fetch alone.
    q.Prepare();
    for (auto _ : state) {
        size_t rssBefore = CurrentRss();
        auto t0 = std::chrono::steady_clock::now();
        std::clock_t c0 = std::clock();
        // Open brings in the whole set, so the clock can stop right after it and RecordCount is
        // the full row count.
        q.Open();
        double s = Seconds(t0);
        g_queryCpu = double(std::clock() - c0) / CLOCKS_PER_SEC;
        size_t rssAfter = CurrentRss();
        g_queryRate = double(q.RecordCount()) / s;
        // Read before Close, while the query still holds its rows.
        g_memRatio = double(q.MemoryBytes()) / double(g_db->packedBytes);
        g_rssRatio = double(rssAfter - rssBefore) / double(g_db->packedBytes);
        state.counters["rows_per_s"] = g_queryRate;
        state.counters["vs_bare"] = g_bareRate > 0 ? g_queryRate / g_bareRate : 0;
        state.counters["mem_vs_packed"] = g_memRatio;
        state.counters["rss_vs_packed"] = g_rssRatio;
        if (q.RecordCount() != g_db->rows) state.SkipWithError("row count differs");
        q.Close();
    }
}

void BM_ReexecutePrepared(benchmark::State& state) {
    TIBCQueryEx q(&g_db->db);
    q.SetSQL("select DOCNO, SSUM, DOCDATE from BIG where ID = :ID");
    const int n = 50000;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i) {
            q.Close();
            // The stride spreads the lookups over the table, and the remainder keeps each ID
            // within the generated range: with 1,000,000 rows, i = 127 gives 1,005,713 and so ID
            // 5713. The largest product, 49,999 * 7919, still fits an int.
            q.ParamByName("ID").SetValue(int64_t((i * 7919) % g_db->rows));
            q.Open();
            // Reading a field makes the conversion part of each execution, and the call keeps the
            // compiler from dropping the unused value.
            benchmark::DoNotOptimize(q.FBN("SSUM").AsDecimal());
        }
        g_execRate = n / Seconds(t0);
        state.counters["executions_per_s"] = g_execRate;
    }
}

}  // namespace

// One iteration each, since a single pass already covers the whole table; otherwise the library
// would repeat the body until its minimum time was reached.
BENCHMARK(BM_BareOoApiFetch)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryFetchAll)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReexecutePrepared)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    BenchDb db;
    g_db = &db;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nrows: %zu, packed value bytes: %zu\n", db.rows, db.packedBytes);
    std::printf("bare OO API fetch:      %.0f rows/s\n", g_bareRate);
    std::printf("TIBCQueryEx fetch all:  %.0f rows/s (%.2f of the bare loop, goal >= 0.70)\n", g_queryRate,
                g_bareRate > 0 ? g_queryRate / g_bareRate : 0.0);
    // The ratio is bare time over query time, so it reads like the rate ratio above: 2.0 s against
    // 2.5 s gives 0.80.
    std::printf("CPU time of the fetch:  bare %.2f s, TIBCQueryEx %.2f s (speed ratio by CPU %.2f; the machine's\n"
                "                        load inflates wall times, CPU time includes first touch of the new memory)\n",
                g_bareCpu, g_queryCpu, g_queryCpu > 0 ? g_bareCpu / g_queryCpu : 0.0);
    std::printf("result set memory:      %.2f x packed size (held bytes; goal <= 1.50), RSS growth %.2f x\n",
                g_memRatio, g_rssRatio);
    std::printf("prepared re-execution:  %.0f executions/s (goal >= 20000)\n", g_execRate);
    g_db = nullptr;
    return 0;
}
