// Evaluation speed of a reference line template: ten variables of a result
// (texts, decimals, a date printed with %D) and two functions, over 100,000
// in-memory rows, against hand-written C++ that builds the same line.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdio>
#include <string>
#include <vector>

#include "infra/format.h"
#include "pattern/expr/expression_engine.h"

namespace {

using namespace lgx;

constexpr size_t kRows = 100000;

const char* const kTemplate =
    "[ДокНом];[ДатаДок%Ddd.mm.yyyy];[КонтрПоставщикКод];[КонтрПоставщикНаименование];"
    "[ReplaceStr(Товар,';',' ')];[ТоварКолВо];[ТоварЦенаЗакупки];[ТоварСуммаЗакупки];[StrF(Серия)];[ОтделКод]";

const char* const kNames[] = {"ДокНом", "ДатаДок", "КонтрПоставщикКод", "КонтрПоставщикНаименование", "Товар",
                              "ТоварКолВо", "ТоварЦенаЗакупки", "ТоварСуммаЗакупки", "Серия", "ОтделКод"};

struct Table : VariableResolver {
    std::vector<std::vector<Value>> rows;
    size_t row = 0;

    uint64_t Generation() const override { return 1; }
    int Bind(std::string_view name) override {
        for (int i = 0; i < 10; ++i)
            if (name == kNames[i]) return i;
        return kUnbound;
    }
    void Read(int handle, const Value&, Value& out) override { out = rows[row][handle]; }
    bool ReadColumn(int handle, Value& out) override {
        out = rows[row][handle];
        return true;
    }
    int64_t RecordNumber() override { return static_cast<int64_t>(row + 1); }
};

Table MakeTable() {
    Table t;
    t.rows.reserve(kRows);
    for (size_t i = 0; i < kRows; ++i) {
        std::vector<Value> r;
        r.reserve(10);
        r.emplace_back(std::to_string(100000 + i / 7));
        r.emplace_back(i % 50 == 0 ? Value() : Value(EncodeDate(2024, 1 + i % 12, 1 + i % 28)));
        r.emplace_back("P" + std::to_string(i % 300));
        r.emplace_back("ООО Фармпоставка №" + std::to_string(i % 300));
        r.emplace_back(i % 10 == 0 ? "Аспирин; таблетки 500мг" : "Парацетамол таблетки 200мг №10");
        r.emplace_back(Decimal{static_cast<int64_t>(1 + i % 40) * 1000, 3});
        r.emplace_back(Decimal{static_cast<int64_t>(12345 + i % 1000), 2});
        r.emplace_back(Decimal{static_cast<int64_t>((12345 + i % 1000) * (1 + i % 40)), 2});
        r.emplace_back(i % 3 == 0 ? Value() : Value("SER" + std::to_string(i % 97)));
        r.emplace_back(std::to_string(1 + i % 25));
        t.rows.push_back(std::move(r));
    }
    return t;
}

// The same line, written by hand with the same conversions.
void HandLine(const std::vector<Value>& r, std::string& out) {
    out.clear();
    out += r[0].text();
    out += ';';
    if (!r[1].isNull()) AppendFormatDateTime(out, "dd.mm.yyyy", r[1].dateTime());
    out += ';';
    out += r[2].text();
    out += ';';
    out += r[3].text();
    out += ';';
    for (char c : r[4].text()) out += c == ';' ? ' ' : c;
    out += ';';
    out += DecimalToStr(r[5].decimal());
    out += ';';
    out += DecimalToStr(r[6].decimal());
    out += ';';
    out += DecimalToStr(r[7].decimal());
    out += ';';
    if (!r[8].isNull()) out += r[8].text();
    out += ';';
    out += r[9].text();
}

struct Setup {
    Table table = MakeTable();
    ExpressionEngine engine;
    Setup() {
        for (const char* n : kNames) engine.AddVariable(n, VarType::Variant, Value());
        engine.SetResolver(&table);
    }
};

Setup& Shared() {
    static Setup s;
    return s;
}

double SecondsFor(bool interpreted) {
    Setup& s = Shared();
    std::string line;
    size_t total = 0;
    std::clock_t t0 = std::clock();  // processor time: the machine may be shared
    for (size_t i = 0; i < kRows; ++i) {
        s.table.row = i;
        if (interpreted) {
            total += s.engine.ParseExpression(kTemplate).size();
        } else {
            HandLine(s.table.rows[i], line);
            total += line.size();
        }
    }
    std::clock_t t1 = std::clock();
    benchmark::DoNotOptimize(total);
    return static_cast<double>(t1 - t0) / CLOCKS_PER_SEC;
}

void BM_TemplateInterpreted(benchmark::State& state) {
    Setup& s = Shared();
    size_t i = 0;
    for (auto _ : state) {
        s.table.row = i++ % kRows;
        benchmark::DoNotOptimize(s.engine.ParseExpression(kTemplate));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TemplateInterpreted);

void BM_TemplateHandWritten(benchmark::State& state) {
    Setup& s = Shared();
    std::string line;
    size_t i = 0;
    for (auto _ : state) {
        HandLine(s.table.rows[i++ % kRows], line);
        benchmark::DoNotOptimize(line);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TemplateHandWritten);

}  // namespace

int main(int argc, char** argv) {
    Setup& s = Shared();
    // The interpreter must build exactly the hand-written line.
    std::string hand;
    for (size_t i = 0; i < 1000; ++i) {
        s.table.row = i;
        HandLine(s.table.rows[i], hand);
        std::string got = s.engine.ParseExpression(kTemplate);
        if (got != hand) {
            std::fprintf(stderr, "row %zu differs:\n  %s\n  %s\n", i, got.c_str(), hand.c_str());
            return 1;
        }
    }
    double best[2] = {1e9, 1e9};
    for (int pass = 0; pass < 3; ++pass)
        for (int k = 0; k < 2; ++k) best[k] = std::min(best[k], SecondsFor(k == 0));
    std::printf("line template over %zu rows: interpreted %.0f evaluations/s, hand-written %.0f lines/s, ratio %.2f\n",
                kRows, kRows / best[0], kRows / best[1], best[0] / best[1]);
    std::printf("goal: at least 1000000 evaluations/s and a ratio of at most 5\n");

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
