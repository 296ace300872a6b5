// TdmBuhSintar (export code 13) over a month of a generated chain, run in
// this process the way the dispatch runs it (its three queries prepared once,
// period and departments set), against a bare OO API fetch of its main query
// with the same parameters. Printed: rows and records per second of both,
// their ratio (goal: the export takes at most 2 times the bare fetch), and the
// executions of the document-sum and item queries with their rate (goal: at
// least 20,000 executions per second).
//
//   bench_customer_sintar_bench  LGX_BENCH_HOSTDB  a generated database (read only)
//                                LGX_BENCH_SCALE   else one is generated (default 2)
//                                LGX_BENCH_KEEP    keep the folder with the written table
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

// The record count of a DBF header (bytes 4 to 7, little-endian).
uint32_t DbfRecordCount(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char h[8] = {};
    if (!in.read(reinterpret_cast<char*>(h), 8)) return 0;
    return uint32_t(h[4]) | uint32_t(h[5]) << 8 | uint32_t(h[6]) << 16 | uint32_t(h[7]) << 24;
}

// Executions of a query and the time from opening to the end of its fetch.
struct ExecMeter {
    size_t count = 0;
    double seconds = 0;
    Clock::time_point started;

    void Attach(TIBCQueryEx& q) {
        q.BeforeOpen = [this](TIBCQueryEx&) { started = Clock::now(); };
        q.AfterOpen = [this](TIBCQueryEx&) {
            ++count;
            seconds += Since(started);
        };
    }
    double Rate() const { return seconds > 0 ? double(count) / seconds : 0; }
};

int Run(const fs::path& dir) {
    const std::string path = bench::BenchHostDb(dir, false);
    bench::BenchConnection conn(path);
    const std::string deps = conn.AllDepartments();
    const TCustomerExporterInfo* info = FindCustomerExporter(13);
    if (!info || !info->Create) throw std::runtime_error("export code 13 has no member");
    std::unique_ptr<TCustomerExporter> member = info->Create();

    TExpParams params;
    params.B_Date = EncodeDate(2024, 3, 1);
    params.E_Date = EncodeDate(2024, 3, 31);
    params.OutPath = (dir / "out").string();
    fs::create_directories(params.OutPath);

    TIBCQueryEx qrData(&conn.db, "qrData"), qrDocSum(&conn.db, "qrDocSum"), qrItem(&conn.db, "qrItem");
    qrData.SetSQL(Joined(member->GetSQL()));
    qrDocSum.SetSQL(Joined(member->GetSQLDocSum()));
    qrItem.SetSQL(Joined(member->GetSQLItem()));
    qrData.ParamByName("B_DATE").SetAsDate(params.B_Date);
    qrData.ParamByName("E_DATE").SetAsDate(params.E_Date);
    qrData.SetMacro("SDEPS", " and D.DEP_ID in (" + deps + ")");
    auto t0 = Clock::now();
    qrData.Prepare();
    qrDocSum.Prepare();
    qrItem.Prepare();
    const double prepare = Since(t0);

    // Both fetches then read from the same page cache.
    bench::BareFetch(conn.db, conn.tr, qrData);
    const bench::BareFetchResult bare = bench::BareFetch(conn.db, conn.tr, qrData);

    ExecMeter sums, items;
    sums.Attach(qrDocSum);
    items.Attach(qrItem);
    TCustomerExportCall call{params};
    call.qrData = &qrData;
    call.qrDocSum = &qrDocSum;
    call.qrItem = &qrItem;
    t0 = Clock::now();
    const ExportOutcome outcome = member->DoExport(call);
    const std::string& result = outcome.Message;
    const std::string& file = outcome.OutputName;
    const double run = Since(t0);
    if (outcome.Failed()) throw std::runtime_error(result);

    const uintmax_t bytes = fs::exists(file) ? fs::file_size(file) : 0;
    const uint32_t records = DbfRecordCount(file);
    std::printf("database                %s (%zu departments)\n", path.c_str(), bench::DepartmentCount(deps));
    std::printf("result                  %s -> %s (%ju bytes)\n", result.c_str(), file.c_str(), bytes);
    std::printf("prepare, three queries  %.3f s\n", prepare);
    std::printf("bare fetch              %zu rows in %.3f s: %.0f rows/s\n", bare.rows, bare.seconds,
                bare.seconds > 0 ? double(bare.rows) / bare.seconds : 0);
    std::printf("export                  %zu rows, %u records in %.3f s: %.0f rows/s, %.0f records/s\n",
                bare.rows, records, run, run > 0 ? double(bare.rows) / run : 0, run > 0 ? records / run : 0);
    std::printf("export / bare fetch     %.2f (goal <= 2)\n", bare.seconds > 0 ? run / bare.seconds : 0);
    std::printf("document-sum query      %zu executions in %.3f s: %.0f per s (goal >= 20000)\n", sums.count,
                sums.seconds, sums.Rate());
    std::printf("item query              %zu executions in %.3f s: %.0f per s (goal >= 20000)\n", items.count,
                items.seconds, items.Rate());
    std::printf("export without sub-queries %.3f s: %.2f of the bare fetch\n", run - sums.seconds - items.seconds,
                bare.seconds > 0 ? (run - sums.seconds - items.seconds) / bare.seconds : 0);
    return 0;
}

}  // namespace

int main() {
    return bench::RunInTempDir("sintar", Run);
}
