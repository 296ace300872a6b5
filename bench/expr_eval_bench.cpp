// Evaluation speed of a reference line template: ten variables of a result
// (texts, decimals, a date printed with %D) and two functions, over 100,000
// rows of a result set, against hand-written C++ that builds the same line.
// The variables resolve as in an export: through the export variable
// dictionary, bound to the columns of an open query (a scratch database on the
// embedded engine); the hand-written line reads the same query's fields.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdio>
#include <string>
#include <vector>

#include "infra/format.h"
#include "pattern/expr/expression_engine.h"
#include "pattern/variable_dictionary.h"
#include "support/scratch_db.h"

namespace {

using namespace lgx;

constexpr size_t kRows = 100000;

const char* const kTemplate =
    "[ДокНом];[ДатаДок%Ddd.mm.yyyy];[КонтрПоставщикКод];[КонтрПоставщикНаименование];"
    "[ReplaceStr(Товар,';',' ')];[ТоварКолВо];[ТоварЦенаЗакупки];[ТоварСуммаЗакупки];[StrF(Серия)];[ОтделКод]";

const char* const kNames[] = {"ДокНом", "ДатаДок", "КонтрПоставщикКод", "КонтрПоставщикНаименование", "Товар",
                              "ТоварКолВо", "ТоварЦенаЗакупки", "ТоварСуммаЗакупки", "Серия", "ОтделКод"};
// The result set's columns the variables are bound to, in the same order.
const char* const kColumns[] = {"DOCNO", "DOCDATE", "SUP_CODE", "SUP_NAME", "GOOD",
                                "QTTY", "SPRICE", "SSUM", "SERIA", "DEP_CODE"};

// The rows of the result set.
std::vector<Value> SourceRow(size_t i) {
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
    return r;
}

// The same line, written by hand with the same conversions, from the fields
// of the query's current row (columns 1..10; column 0 is the row id).
void HandLine(TIBCQueryEx& q, std::string& out) {
    Value r[10];
    for (size_t i = 0; i < 10; ++i) r[i] = q.Fields(i + 1).AsValue();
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
    bench::ScratchDb scratch{"expr"};
    TIBCQueryEx qr{&scratch.db};
    TExportVariables vars;
    ExpressionEngine engine;

    Setup() {
        scratch.Exec(
            "create table RESULT_ROWS (ID integer not null primary key, DOCNO varchar(20), DOCDATE date, "
            "SUP_CODE varchar(10), SUP_NAME varchar(60), GOOD varchar(60), QTTY numeric(15,3), "
            "SPRICE numeric(15,2), SSUM numeric(18,2), SERIA varchar(20), DEP_CODE varchar(5))");
        {
            TIBCQueryEx ins(&scratch.db);
            ins.SetTransaction(&scratch.wr);
            ins.SetAutoCommit(false);
            ins.SetSQL("insert into RESULT_ROWS values (:ID, :DOCNO, :DOCDATE, :SUP_CODE, :SUP_NAME, :GOOD, :QTTY, "
                       ":SPRICE, :SSUM, :SERIA, :DEP_CODE)");
            for (size_t i = 0; i < kRows; ++i) {
                std::vector<Value> r = SourceRow(i);
                r.insert(r.begin(), Value(static_cast<int64_t>(i)));
                ins.ExecWP(r);
            }
            scratch.wr.Commit();
        }
        qr.SetSQL("select ID, DOCNO, DOCDATE, SUP_CODE, SUP_NAME, GOOD, QTTY, SPRICE, SSUM, SERIA, DEP_CODE "
                  "from RESULT_ROWS order by ID");
        qr.Open();
        for (size_t i = 0; i < 10; ++i) {
            vars.SetBinding(kNames[i], kColumns[i]);
            engine.AddVariable(kNames[i], VarType::Variant, Value());
        }
        vars.SetQrData(&qr);
        engine.SetResolver(&vars);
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
    for (s.qr.First(); !s.qr.Eof(); s.qr.Next()) {
        if (interpreted) {
            total += s.engine.ParseExpression(kTemplate).size();
        } else {
            HandLine(s.qr, line);
            total += line.size();
        }
    }
    std::clock_t t1 = std::clock();
    benchmark::DoNotOptimize(total);
    return static_cast<double>(t1 - t0) / CLOCKS_PER_SEC;
}

// Moves to the next row, from the first again after the last.
void Advance(TIBCQueryEx& q) {
    q.Next();
    if (q.Eof()) q.First();
}

void BM_TemplateInterpreted(benchmark::State& state) {
    Setup& s = Shared();
    s.qr.First();
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.engine.ParseExpression(kTemplate));
        Advance(s.qr);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TemplateInterpreted);

void BM_TemplateHandWritten(benchmark::State& state) {
    Setup& s = Shared();
    std::string line;
    s.qr.First();
    for (auto _ : state) {
        HandLine(s.qr, line);
        benchmark::DoNotOptimize(line);
        Advance(s.qr);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TemplateHandWritten);

}  // namespace

int main(int argc, char** argv) {
    Setup& s = Shared();
    if (s.qr.RecordCount() != kRows) {
        std::fprintf(stderr, "the result set holds %zu rows, not %zu\n", s.qr.RecordCount(), kRows);
        return 1;
    }
    // The interpreter must build exactly the hand-written line.
    std::string hand;
    size_t checked = 0;
    for (s.qr.First(); !s.qr.Eof() && checked < 1000; s.qr.Next(), ++checked) {
        HandLine(s.qr, hand);
        std::string got = s.engine.ParseExpression(kTemplate);
        if (got != hand) {
            std::fprintf(stderr, "row %zu differs:\n  %s\n  %s\n", checked, got.c_str(), hand.c_str());
            return 1;
        }
    }
    double best[2] = {1e9, 1e9};
    for (int pass = 0; pass < 3; ++pass)
        for (int k = 0; k < 2; ++k) best[k] = std::min(best[k], SecondsFor(k == 0));
    std::printf("line template over %zu rows of a result set, variables through the export dictionary: "
                "interpreted %.0f evaluations/s, hand-written %.0f lines/s, ratio %.2f\n",
                kRows, kRows / best[0], kRows / best[1], best[0] / best[1]);
    std::printf("goal: at least 1000000 evaluations/s and a ratio of at most 5\n");

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
