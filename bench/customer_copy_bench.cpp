// The DBF customer exporters over a month of a whole generated chain: members
// 8 (TdmBuhPirsel) and 16 (TdmBuhQuoral), one table with a record per goods
// line, and 22 (TdmBuhCalvet) and 20 (TdmBuhTorvil), one table per document
// type, against a bare OO API fetch of the same final statement in the same
// process. The member runs as the program runs it: its SQL prepared in a
// query, the period parameters and the department macro set, DoExport writing
// its tables into the temporary folder and copying them to an output folder.
//
// Printed per member: records, wall time of the member and of the bare fetch
// (best of two, interleaved), their ratio, records/s, the bytes the result set
// holds and the growth of the process's peak memory over the run.
//
//   bench_customer_copy_bench  LGX_BENCH_HOSTDB  a generated database (used in place)
//                              LGX_BENCH_SCALE   else one is generated (default 2)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "customers/customer_module.h"
#include "customers/exporter_registry.h"
#include "infra/format.h"
#include "support/bare_fetch.h"
#include "support/bench_host_db.h"

using namespace lgx;
namespace fs = std::filesystem;

namespace {

long PeakRssKb() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

double Seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The member's main query as the run sets it up.
void Prepare(TIBCQueryEx& q, const TCustomerExporter& member, const TExpParams& p) {
    q.Close();
    q.SetSQL("");
    for (const std::string& line : member.GetSQL()) q.AddSQL(line);
    q.TrySetMacro("SDEPS", " and D.DEP_ID in (" + p.SDeps + ")");
    q.Prepare();
    q.ParamByName("B_DATE").SetAsDate(p.B_Date);
    q.ParamByName("E_DATE").SetAsDate(p.E_Date);
}

int Run(const fs::path& dir) {
    const std::string db = bench::BenchHostDb(dir, false);
    bench::BenchConnection c(db);
    TExpParams params;
    params.SDeps = c.AllDepartments();
    params.B_Date = EncodeDate(2024, 3, 1);
    params.E_Date = EncodeDate(2024, 3, 31);
    params.OutPath = (dir / "out").string();
    fs::create_directories(params.OutPath);
    setenv("TMPDIR", dir.c_str(), 1);
    std::printf("database %s, %zu departments, March 2024\n", db.c_str(), bench::DepartmentCount(params.SDeps));

    for (int code : {8, 16, 22, 20}) {
        const TCustomerExporterInfo* info = FindCustomerExporter(code);
        if (!info || !info->Create) continue;
        double member = 1e18, bare = 1e18;
        size_t rows = 0, heldBytes = 0;
        long growthKb = 0;
        std::string status;
        for (int round = 0; round < 2; ++round) {
            std::unique_ptr<TCustomerExporter> m = info->Create();
            TIBCQueryEx q(&c.db, "qrData");
            Prepare(q, *m, params);
            const bench::BareFetchResult b = bench::BareFetch(c.db, c.tr, q);
            bare = std::min(bare, b.seconds);

            const long before = PeakRssKb();
            TCustomerExportCall call{params};
            call.qrData = &q;
            const auto t0 = std::chrono::steady_clock::now();
            // The query is closed by the member at its end: count the rows it held
            // through the progress callback.
            size_t seen = 0;
            call.OnProgress = [&](int total, int, const std::string&) {
                if (seen == 0) heldBytes = q.MemoryBytes();
                seen = size_t(total);
            };
            status = m->DoExport(call).Message;
            member = std::min(member, Seconds(t0));
            growthKb = std::max(growthKb, PeakRssKb() - before);
            rows = seen;
            if (b.rows != rows) std::printf("  row counts differ: member %zu, bare fetch %zu\n", rows, b.rows);
        }
        std::printf("member %d %s: %zu records; member %.2f s, bare fetch %.2f s, ratio %.2f; %.0f records/s\n", code,
                    info->ModuleName, rows, member, bare, member / bare, rows / member);
        std::printf("  result set %.1f MB (%.0f bytes per row); peak memory grew by %.1f MB; result:%s\n",
                    heldBytes / 1e6, rows ? double(heldBytes) / rows : 0.0, growthKb / 1024.0, status.c_str());
    }
    return 0;
}

}  // namespace

int main() { return bench::RunInTempDir("customer_copy", Run); }
