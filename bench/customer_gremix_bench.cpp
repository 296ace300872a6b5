// TdmBuhGremix (export code 7) over a month of a generated chain, run in this
// process the way the dispatch runs it (both queries prepared once, period
// and departments set), against a bare OO API fetch of its main query with
// the same parameters. Printed: rows, wall time of both and their ratio (goal:
// the export takes at most 1.5 times the bare fetch), the document-sum query's
// executions, the bytes of the fetched result set and the peak memory the
// export added beyond it (the XML is written as it is made, so this stays
// small whatever the period).
//
//   bench_customer_gremix_bench  LGX_BENCH_HOSTDB  a generated database (read only)
//                                LGX_BENCH_SCALE   else one is generated (default 2)
//                                LGX_BENCH_KEEP    keep the folder with the written file
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "customers/exporter_registry.h"
#include "infra/format.h"
#include "support/bare_fetch.h"
#include "support/bench_host_db.h"

using namespace lgx;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    return text;
}

// Resident memory of the process in MB: now (VmRSS) and the peak (VmHWM),
// which ResetPeak sets back to now.
double StatusMb(const char* key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::string(key).size())) / 1024.0;
    return 0;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

int Run(const fs::path& dir) {
    const std::string path = bench::BenchHostDb(dir, false);
    bench::BenchConnection conn(path);
    const std::string deps = conn.AllDepartments();
    const TCustomerExporterInfo* info = FindCustomerExporter(7);
    if (!info || !info->Create) throw std::runtime_error("export code 7 has no member");
    std::unique_ptr<TCustomerExporter> member = info->Create();

    TExpParams params;
    params.B_Date = EncodeDate(2024, 3, 1);
    params.E_Date = EncodeDate(2024, 3, 31);
    params.OutPath = (dir / "out").string();
    fs::create_directories(params.OutPath);

    TIBCQueryEx qrData(&conn.db, "qrData"), qrDocSum(&conn.db, "qrDocSum");
    qrData.SetSQL(Joined(member->GetSQL()));
    qrDocSum.SetSQL(Joined(member->GetSQLDocSum()));
    qrData.ParamByName("B_DATE").SetAsDate(params.B_Date);
    qrData.ParamByName("E_DATE").SetAsDate(params.E_Date);
    qrData.SetMacro("SDEPS", " and D.DEP_ID in (" + deps + ")");
    qrDocSum.SetMacro("SDEPS", " and D.DEP_ID in (" + deps + ")");
    auto t0 = Clock::now();
    qrData.Prepare();
    qrDocSum.Prepare();
    const double prepare = Since(t0);

    // Both fetches then read from the same page cache. The second one's peak
    // is what the engine itself needs for the query (sorting, buffers).
    bench::BareFetch(conn.db, conn.tr, qrData);
    ResetPeak();
    const double bareBefore = StatusMb("VmRSS:");
    const bench::BareFetchResult bare = bench::BareFetch(conn.db, conn.tr, qrData);
    const double bareExtra = StatusMb("VmHWM:") - bareBefore;

    size_t sumRuns = 0;
    double sumSeconds = 0;
    Clock::time_point sumStart;
    qrDocSum.BeforeOpen = [&sumStart](TIBCQueryEx&) { sumStart = Clock::now(); };
    qrDocSum.AfterOpen = [&](TIBCQueryEx&) {
        ++sumRuns;
        sumSeconds += Since(sumStart);
    };
    size_t resultBytes = 0;
    qrData.AfterOpen = [&resultBytes](TIBCQueryEx& q) { resultBytes = q.MemoryBytes(); };
    TCustomerExportCall call{params};
    call.qrData = &qrData;
    call.qrDocSum = &qrDocSum;
    ResetPeak();
    const double before = StatusMb("VmRSS:");
    t0 = Clock::now();
    const ExportOutcome outcome = member->DoExport(call);
    const std::string& result = outcome.Message;
    const std::string& file = outcome.OutputName;
    const double run = Since(t0);
    const double peak = StatusMb("VmHWM:");
    if (outcome.Failed()) throw std::runtime_error(result);

    const uintmax_t bytes = fs::exists(file) ? fs::file_size(file) : 0;
    const double resultMb = double(resultBytes) / (1024.0 * 1024.0);
    std::printf("database                %s (%zu departments)\n", path.c_str(), bench::DepartmentCount(deps));
    std::printf("result                  %s -> %s (%.1f MB)\n", result.c_str(), file.c_str(),
                double(bytes) / (1024.0 * 1024.0));
    std::printf("prepare, two queries    %.3f s\n", prepare);
    std::printf("bare fetch              %zu rows in %.3f s\n", bare.rows, bare.seconds);
    std::printf("export                  %zu rows in %.3f s\n", bare.rows, run);
    std::printf("document-sum query      %zu executions in %.3f s\n", sumRuns, sumSeconds);
    std::printf("export / bare fetch     %.2f (goal <= 1.5)\n", bare.seconds > 0 ? run / bare.seconds : 0);
    std::printf("memory before export    %.1f MB resident\n", before);
    std::printf("peak during bare fetch  +%.1f MB (the engine's own)\n", bareExtra);
    std::printf("peak during export      %.1f MB: +%.1f MB, of which the fetched result set %.1f MB and the "
                "engine's %.1f MB; the rest (the writing) %.1f MB\n",
                peak, peak - before, resultMb, bareExtra, peak - before - resultMb - bareExtra);
    return 0;
}

}  // namespace

int main() {
    return bench::RunInTempDir("gremix", Run);
}
