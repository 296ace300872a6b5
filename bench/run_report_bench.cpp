// What the run report adds to a run: the SHA-256 digest of each written file
// (bytes/s, a 64 MB file read through FileSha256Hex) against a plain read of
// the same file in the same 64 KB blocks, and the time to build one report
// line with a hundred files listed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/file_digest.h"
#include "app/run_report.h"

namespace {

using namespace lgx;

constexpr size_t kFileBytes = 64u << 20;

// The file measured, made once and removed when the program ends.
struct DigestFile {
    std::string path = (std::filesystem::temp_directory_path() / "lgx_bench_digest.bin").string();
    DigestFile() {
        std::ofstream out(path, std::ios::binary);
        std::vector<char> block(1 << 16);
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 + 7);
        for (size_t n = 0; n < kFileBytes; n += block.size())
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    ~DigestFile() { std::remove(path.c_str()); }
};

const std::string& TestFile() {
    static const DigestFile file;
    return file.path;
}

void BM_FileSha256(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(FileSha256Hex(TestFile()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileBytes));
}
BENCHMARK(BM_FileSha256)->Unit(benchmark::kMillisecond);

void BM_PlainRead(benchmark::State& state) {
    std::vector<char> buf(1 << 16);
    for (auto _ : state) {
        std::ifstream in(TestFile(), std::ios::binary);
        size_t total = 0;
        while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0)
            total += static_cast<size_t>(in.gcount());
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileBytes));
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

void BM_ReportLine(benchmark::State& state) {
    TRunReport r;
    r.CommandLine = {"/opt/zrv/Ledgrix", "-PATTERN:Бухгалтерия_TXT", "-DEPS:1,2,4"};
    r.Pattern = "Бухгалтерия_TXT";
    r.Departments = std::vector<int>(1200, 1001);
    for (int i = 0; i < 100; ++i)
        r.Files.push_back({"/srv/out/dep_" + std::to_string(i) + ".txt", 123456, std::string(64, 'a'), 1000});
    r.Status = "Выполнено (/srv/out/dep_1.txt Выгружено 100000 строк )";
    for (auto _ : state) benchmark::DoNotOptimize(RunReportLine(r, "1.0.0.1", "apt-0412", 4242));
}
BENCHMARK(BM_ReportLine)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
