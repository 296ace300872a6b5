// Speed of the reference link check over a large opened result, against a bare
// walk of the same rows that only moves the cursor, on a temporary embedded
// database. Every partner and department is linked but a few, as in a real
// month of a chain.
//
//   bench_reference_checks_bench    (LGX_BENCH_ROWS rows, default 1000000)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "infra/db/connection.h"
#include "infra/db/ibc_query.h"
#include "infra/db/transaction.h"
#include "selection/reference_checks.h"
#include "support/scratch_db.h"

using namespace lgx;

namespace {

size_t Rows() {
    const char* e = std::getenv("LGX_BENCH_ROWS");
    return e && *e ? size_t(std::strtoull(e, nullptr, 10)) : 1000000;
}

struct BenchDb : bench::ScratchDb {
    TIBCQueryEx qrData{&db, "qrData"};

    BenchDb() : ScratchDb("bench_refs") {
        Exec("create table RES (DOCTYPE smallint, PARTNER_CODE varchar(20), PARTNER_NAME varchar(60), "
             "PARTNER_INN varchar(20), DEP_ID integer, DEP_CODE varchar(20), DEP_NAME varchar(60))");
        Exec("execute block as declare i integer = 0; begin while (i < " + std::to_string(Rows()) +
             ") do begin insert into RES values (decode(mod(:i, 5), 0, 1, 1, 3, 2, 13, 3, 16, 40), "
             "iif(mod(:i, 100000) = 7, '', 'K' || mod(:i, 300)), 'Контрагент № ' || mod(:i, 300), "
             "'7700' || mod(:i, 300), mod(:i, 40), iif(mod(:i, 250000) = 9, null, 'D' || mod(:i, 40)), "
             "'Аптека № ' || mod(:i, 40)); i = i + 1; end end");
        qrData.SetSQL("select * from RES");
        qrData.Open();
    }
    ~BenchDb() { qrData.Close(); }
};

BenchDb& Db() {
    static BenchDb b;
    return b;
}

void BM_BareWalk(benchmark::State& state) {
    TIBCQueryEx& q = Db().qrData;
    for (auto _ : state) {
        size_t n = 0;
        for (q.First(); !q.Eof(); q.Next()) ++n;
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(q.RecordCount()));
}
BENCHMARK(BM_BareWalk)->Unit(benchmark::kMillisecond);

void BM_ControlDicLink(benchmark::State& state) {
    TIBCQueryEx& q = Db().qrData;
    TReferenceChecks checks(&Db().db, &Db().tr);
    checks.SetLogCallback([](const std::string&) {});
    checks.SetPatternText("[ОтделКод] [КонтрОтделКод] [КонтрПоставщикКод] [КонтрПоставщикИНН] [КонтрОптКлиентКод]");
    for (auto _ : state) {
        try {
            checks.ControlDicLink(q);
        } catch (const std::exception&) {
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(q.RecordCount()));
}
BENCHMARK(BM_ControlDicLink)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
