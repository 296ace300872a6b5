// Building and saving a large worksheet: 20 columns, half texts (goods names
// from a pool, unique document numbers) and half numbers (integers, money with
// two decimals, values with more digits).
//   - fill: 100,000 rows into the sheet model (the format-neutral part), with
//     the cell array growing and with it reserved in advance;
//   - fill + save .xls: 65,536 rows, the most an Excel 97-2003 sheet holds;
//   - save .xls alone of that sheet.
// Prints cells/s, the sheet's memory per cell and the process's peak memory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "writers/xls/sheet.h"
#include "writers/xls/sheet_limits.h"
#include "writers/xls/xls_file_writer.h"

namespace {

using namespace lgx;
using namespace lgx::xls;

// Each benchmark lowers the process's peak-memory mark, reads resident memory, starts a steady
// clock, does its work and hands the elapsed seconds to the library as manual time. The fill is
// deterministic, so runs store the same cells and stay comparable. Reporting comes after the clock
// is read, so its printing and its reads of /proc cost no measured time. The memory figures rely
// on Linux's /proc; where it can't be read they come out as 0.
constexpr uint32_t kColumns = 20;
constexpr uint32_t kModelRows = 100'000;
constexpr uint32_t kXlsRows = kXlsMaxRows;

std::vector<std::string> GoodsNames() {
    std::vector<std::string> names;
    for (int i = 0; i < 5000; ++i)
        names.push_back("Препарат " + std::to_string(i) + " табл. п/о 0,5 г N" + std::to_string(10 + i % 50));
    return names;
}

// Peak resident memory of the process in MB (VmHWM), reset by ResetPeak.
double PeakMb() {
    std::ifstream in("/proc/self/status");
    // stod skips the blanks after the label and stops at the unit, so "VmHWM:   20480 kB" gives
    // 20480 / 1024 = 20 MB.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// On Linux, writing 5 here sets VmHWM back to the current resident size. Without it a later run
// would report the peak of an earlier, larger one.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double RssMb() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Row 0 takes the headers and data starts at row 1, so the sheet ends up with rows * kColumns
// cells, headers included.
void Fill(Sheet& sheet, uint32_t rows) {
    // Built on the first call and kept until the process ends, so later calls reuse the pool.
    static const std::vector<std::string> names = GoodsNames();
    const StyleId header = sheet.AddStyle({Border::Medium, "General"});
    const StyleId text = sheet.AddStyle({Border::Thin, "General"});
    const StyleId money = sheet.AddStyle({Border::Thin, "0.00"});
    const StyleId qty = sheet.AddStyle({Border::Thin, "0.000"});
    for (uint32_t c = 0; c < kColumns; ++c) sheet.SetText(0, c, "Колонка " + std::to_string(c + 1), header);
    std::string doc;
    for (uint32_t r = 1; r < rows; ++r) {
        const auto& name = names[r % names.size()];
        doc = "ПН-" + std::to_string(100000 + r);
        for (uint32_t c = 0; c < kColumns; c += 2) {
            // c is even here, so the cases are 0, 2, 4 and 6. Columns 0, 8 and 16 share the row's
            // goods name, and 2, 10 and 18 its document number.
            switch (c % 8) {
                case 0: sheet.SetText(r, c, name, text); break;
                case 2: sheet.SetText(r, c, doc, text); break;
                case 4: sheet.SetText(r, c, "ООО \"Фармпоставка " + std::to_string(r % 37) + "\"", text); break;
                default: sheet.SetText(r, c, "Серия " + std::to_string(r % 997), text); break;
            }
            // The number goes to the odd column c + 1. For r = 10000, c = 4 gives 1010000 %
            // 1000000 = 10000, hence 100.00; for r = 1, c = 2 gives 0.142857..., stored unrounded
            // under the "0.000" style.
            const double v = c % 3 == 0   ? double(r % 1000)                 // integer
                             : c % 3 == 1 ? (r * 101 % 1000000) / 100.0      // money
                                          : r / 7.0;                         // many digits
            sheet.SetNumber(r, c + 1, v, c % 3 == 2 ? qty : money);
        }
    }
}

std::string OutFile() {
    auto dir = std::filesystem::path(LGX_BINARY_DIR) / "bench-xls";
    std::filesystem::create_directories(dir);
    return (dir / "bench.xls").string();
}

// Counters are overwritten on each iteration, so the library's table shows the last one, while
// printf leaves a line for each.
void Report(benchmark::State& state, const char* what, uint64_t cells, double seconds, double rssBefore) {
    state.counters["cells_per_s"] = cells / seconds;
    state.counters["peak_MB"] = PeakMb();
    state.counters["peak_over_start_MB"] = PeakMb() - rssBefore;
    std::printf("%-28s %9.0f cells in %.3f s: %10.0f cells/s, peak memory %.1f MB (+%.1f MB)\n", what,
                double(cells), seconds, cells / seconds, PeakMb(), PeakMb() - rssBefore);
}

double Since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_FillSheetModel(benchmark::State& state) {
    for (auto _ : state) {
        ResetPeak();
        const double before = RssMb();
        const auto t0 = std::chrono::steady_clock::now();
        Sheet sheet("Выгрузка");
        // Widened to size_t before multiplying: 100,000 * 20 = 2,000,000 cells.
        if (state.range(0)) sheet.Reserve(size_t{kModelRows} * kColumns);
        Fill(sheet, kModelRows);
        // Fetched before the clock is read, so whatever work Cells() does counts as part of the
        // fill.
        const auto& cells = sheet.Cells();
        const double s = Since(t0);
        state.SetIterationTime(s);
        Report(state, state.range(0) ? "fill 100,000 x 20, reserved" : "fill 100,000 x 20", cells.size(), s, before);
        // Uses capacity, not size, so spare room left by growth raises the bytes per cell; text
        // storage is not included.
        std::printf("%-28s %zu cells, %u distinct texts, %.1f bytes/cell in cell storage\n", "", cells.size(),
                    sheet.Strings().Count(), double(cells.capacity() * sizeof(Sheet::Cell)) / cells.size());
    }
}

void BM_FillAndSaveXls(benchmark::State& state) {
    const std::string path = OutFile();
    for (auto _ : state) {
        ResetPeak();
        const double before = RssMb();
        const auto t0 = std::chrono::steady_clock::now();
        Sheet sheet("Выгрузка");
        Fill(sheet, kXlsRows);
        // The sheet is still alive during the save, so the peak covers the model and the writer
        // together.
        WriteXlsFile(sheet, path);
        const double s = Since(t0);
        state.SetIterationTime(s);
        Report(state, "fill + save .xls 65,536 x 20", uint64_t{kXlsRows} * kColumns, s, before);
        std::printf("%-28s file %.1f MB\n", "", std::filesystem::file_size(path) / 1048576.0);
    }
}

void BM_SaveXls(benchmark::State& state) {
    const std::string path = OutFile();
    Sheet sheet("Выгрузка");
    Fill(sheet, kXlsRows);
    // Called ahead of the loop, so work done by this first call stays out of the save time.
    sheet.Cells();
    for (auto _ : state) {
        ResetPeak();
        // The filled sheet is already in this baseline, so the increase reported is what saving
        // adds.
        const double before = RssMb();
        const auto t0 = std::chrono::steady_clock::now();
        WriteXlsFile(sheet, path);
        const double s = Since(t0);
        state.SetIterationTime(s);
        Report(state, "save .xls 65,536 x 20", uint64_t{kXlsRows} * kColumns, s, before);
    }
}

// Arg(0) lets the cell array grow, Arg(1) reserves it. UseManualTime is what makes the library use
// the SetIterationTime values.
BENCHMARK(BM_FillSheetModel)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FillAndSaveXls)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveXls)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
