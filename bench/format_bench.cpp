// Calls per second of the conversions that run once per record and field:
// FloatToStr, DecimalToStr, FormatDateTime("dd.mm.yyyy"), FormatFloat("0.00"),
// and the readers StrToFloat and StrToDate. Values cycle through a prepared set
// of typical amounts and dates (items_per_second is calls/s).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "infra/format.h"

namespace {

using namespace lgx;

// Each benchmark builds its inputs before the timed loop and then converts one value per
// iteration, stepping through them with a masked counter. The generators start from fixed seeds,
// so every run converts the same values in the same order. DoNotOptimize keeps each result alive,
// so the compiler cannot drop the call. The mask i & (kValues - 1) replaces a modulo and works
// only while kValues is a power of two: index 4096 gives 0 again.
constexpr size_t kValues = 4096;

std::vector<double> Amounts() {
    std::vector<double> v;
    uint64_t x = 12345;
    for (size_t i = 0; i < kValues; ++i) {
        // The multiplication wraps modulo 2^64, which is defined for unsigned integers. The low
        // bits of such a generator repeat with short periods, so the values are taken from bit 20
        // upwards.
        x = x * 6364136223846793005ull + 1442695040888963407ull;
        // money-like: up to 1,000,000.00 with two or four decimals, some thirds
        double a = static_cast<double>((x >> 20) % 100000000) / 100.0;
        // In each group of eight, entries 1 and 5 get four decimals and stay below 1000, entry 3
        // becomes a third, and all odd entries turn negative.
        if (i % 4 == 1) a = static_cast<double>((x >> 20) % 10000000) / 10000.0;
        if (i % 8 == 3) a = a / 3.0;
        if (i % 2) a = -a;
        v.push_back(a);
    }
    return v;
}

std::vector<Decimal> Decimals() {
    std::vector<Decimal> v;
    uint64_t x = 777;
    for (size_t i = 0; i < kValues; ++i) {
        x = x * 6364136223846793005ull + 1442695040888963407ull;
        // Subtracting half the range gives both signs: with four decimals the values run from
        // -50000.0000 to 49999.9999.
        v.push_back(Decimal{static_cast<int64_t>((x >> 20) % 1000000000) - 500000000, 4});
    }
    return v;
}

std::vector<DateTime> Dates() {
    std::vector<DateTime> v;
    // The dates cover 400 consecutive days, with a time of 0 to 6 eighths of a day. Eighths are
    // exact in binary: i = 8 gives day 8 and 1/8, which is 03:00.
    for (size_t i = 0; i < kValues; ++i) v.push_back(DateTime{44927.0 + static_cast<double>(i % 400) + (i % 7) / 8.0});
    return v;
}

void BM_FloatToStr(benchmark::State& state) {
    auto values = Amounts();
    size_t i = 0;
    for (auto _ : state) {
        std::string s = FloatToStr(values[i++ & (kValues - 1)]);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FloatToStr);

void BM_DecimalToStr(benchmark::State& state) {
    auto values = Decimals();
    size_t i = 0;
    for (auto _ : state) {
        std::string s = DecimalToStr(values[i++ & (kValues - 1)]);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecimalToStr);

void BM_FormatDateTime_ddmmyyyy(benchmark::State& state) {
    auto values = Dates();
    size_t i = 0;
    for (auto _ : state) {
        std::string s = FormatDateTime("dd.mm.yyyy", values[i++ & (kValues - 1)]);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatDateTime_ddmmyyyy);

void BM_DateTimeToStr(benchmark::State& state) {
    auto values = Dates();
    size_t i = 0;
    for (auto _ : state) {
        std::string s = DateTimeToStr(values[i++ & (kValues - 1)]);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DateTimeToStr);

void BM_FormatFloat_0_00(benchmark::State& state) {
    auto values = Amounts();
    size_t i = 0;
    for (auto _ : state) {
        std::string s = FormatFloat("0.00", values[i++ & (kValues - 1)]);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatFloat_0_00);

void BM_StrToFloat(benchmark::State& state) {
    std::vector<std::string> texts;
    // The reader is fed with what FloatToStr writes for the same amounts, including the long
    // fractions of the thirds.
    for (double v : Amounts()) texts.push_back(FloatToStr(v));
    size_t i = 0;
    for (auto _ : state) {
        double d = StrToFloat(texts[i++ & (kValues - 1)]);
        benchmark::DoNotOptimize(d);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StrToFloat);

void BM_StrToDate(benchmark::State& state) {
    std::vector<std::string> texts;
    for (DateTime d : Dates()) texts.push_back(DateToStr(d));
    size_t i = 0;
    for (auto _ : state) {
        DateTime d = StrToDate(texts[i++ & (kValues - 1)]);
        benchmark::DoNotOptimize(d);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StrToDate);

}  // namespace

BENCHMARK_MAIN();
