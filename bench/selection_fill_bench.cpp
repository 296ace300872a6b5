// The cost of our selection over the database's own work, on a month of a
// generated chain:
//  1. FillData of a pattern with ten operations under item detail (the
//     statement splits after the ninth operation, the second part is merged,
//     document total rows are added) against the same final statements with
//     the same parameters fetched by a bare OO API loop in the same run;
//  2. the memory of that result: bytes held per row (goal at most 300) and
//     the process's peak resident memory (VmHWM);
//  3. the per-row detail values with the extended document information on:
//     rows/s, and how often the document-level queries ran against the
//     number of documents the rows belong to.
//
//   bench_selection_fill_bench  LGX_BENCH_HOSTDB  an existing generated database (used read-only)
//                               LGX_BENCH_SCALE   else one is generated (default 2)
//                               LGX_BENCH_DETAIL_ROWS  rows walked for the detail values (default all)
//                               LGX_BENCH_FROM, LGX_BENCH_TO  the period, dd.mm.yyyy
//                                                 (default 01.03.2024 to 31.03.2024)
//                               LGX_BENCH_MEMORY_ONLY  set: one FillData and its memory only
//                                                 (for a year, where every pass takes long)
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <pugixml.hpp>
#include <unistd.h>

#include "infra/db/connection.h"
#include "infra/db/transaction.h"
#include "infra/format.h"
#include "pattern/variable_dictionary.h"
#include "selection/detail_queries.h"
#include "selection/export_selection.h"
#include "support/bare_fetch.h"
#include "support/bench_host_db.h"

using namespace lgx;

namespace {

double Since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

long EnvLong(const char* name, long def) {
    const char* e = std::getenv(name);
    return e && *e ? std::atol(e) : def;
}

DateTime EnvDate(const char* name, DateTime def) {
    const char* e = std::getenv(name);
    return e && *e ? StrToDate(e) : def;
}

// A line of /proc/self/status in MB ("VmHWM:" is the peak resident memory).
double StatusMb(const char* key) {
    std::ifstream in("/proc/self/status");
    const std::string k = key;
    for (std::string line; std::getline(in, line);)
        if (line.rfind(k, 0) == 0) return std::stod(line.substr(k.size())) / 1024.0;
    return 0;
}

void PrintMemory(TExportSelection& sel, int64_t rows) {
    const double held = double(sel.qrData.MemoryBytes());
    const double peak = StatusMb("VmHWM:");
    std::printf("  result set held in memory: %zu columns, %.1f MB, %.0f bytes/row (goal <= 300)\n",
                sel.qrData.FieldCount(), held / 1048576.0, rows ? held / double(rows) : 0.0);
    std::printf("  process peak (VmHWM): %.1f MB, %.0f bytes per row of the result (goal for a year at scale 100: "
                "< 8192 MB)\n",
                peak, rows ? peak * 1048576.0 / double(rows) : 0.0);
}

// Ten operations: the document kinds of the chain, each with a total row per
// document, and the retail receipts split by payment kind.
std::string TenOperations(const std::string& deps) {
    const std::string d = "DEPSTR=\"" + deps + "\"";
    std::string xml = "<P><Настройки/><ОбъектыВыгрузки>";
    for (const char* t : {"1", "3", "11", "13", "20", "16", "6", "12"})
        xml += std::string("<Объект DOCTYPE=\"") + t + "\" " + d +
               "><Операция Документ=\"ДА\" ДокументСуммы=\"ДА\"/></Объект>";
    for (const char* pay : {"1", "2"})
        xml += std::string("<Объект DOCTYPE=\"40\" PAYMENTSSTR=\"") + pay + "\" " + d + "><Операция/></Объект>";
    return xml + "</ОбъектыВыгрузки><ПараметрыВыгрузки/></P>";
}

struct Selection {
    TExpParams params;
    pugi::xml_document pat;
    std::unique_ptr<TExportSelection> sel;

    Selection(TDbConnection& db, TDbTransaction& tr, const std::string& deps) {
        params.SDeps = deps;
        params.TO_Meds = true;
        params.ExtDocInfo = true;
        params.CombyPaySep = true;
        params.B_Date = EnvDate("LGX_BENCH_FROM", EncodeDate(2024, 3, 1));
        params.E_Date = EnvDate("LGX_BENCH_TO", EncodeDate(2024, 3, 31));
        pat.load_string(TenOperations(deps).c_str());
        sel = std::make_unique<TExportSelection>(&db, params, &tr);
        sel->SetLogCallback([](const std::string&) {});
        sel->SetPattern(pat.child("P").child("ОбъектыВыгрузки"), pat.child("P").child("Настройки"), pat.child("P"));
        sel->FindVarColumn = [](const std::string& n) -> std::optional<std::string> {
            if (n == "ОбъектИД") return "OBJ_ID";
            if (n == "ДокИДПартии") return "IDOC_ID";
            if (n == "ДокИтог") return "DOC_TOTAL";
            return std::nullopt;
        };
        sel->CreateSQL();
        sel->prepareData();
        sel->BuildDeps();
        sel->ClearDepsParam();
        for (auto& dep : sel->FDeps) sel->SetDepsParam(std::to_string(dep.DepId));
        sel->FixDepsParamStr();
    }
};

void FillAgainstBare(TDbConnection& db, TDbTransaction& tr, Selection& s) {
    TExportSelection& sel = *s.sel;
    std::printf("ten operations, item detail: statement split in two (%s), %zu + %zu bytes\n",
                sel.FMultyQuery ? "yes" : "no", sel.qrData.FinalSQL().size(), sel.qrDataExt.FinalSQL().size());
    // A first fill reads the pages into the cache, so both loops after it see the same cache.
    sel.FillData();
    sel.qrData.Close();

    auto t0 = std::chrono::steady_clock::now();
    const int64_t rows = sel.FillData();
    const double fill = Since(t0);
    int64_t totals = 0;
    for (sel.qrData.First(); !sel.qrData.Eof(); sel.qrData.Next())
        if (sel.qrData.FieldByName("DOC_TOTAL").AsInteger() == 2) ++totals;
    sel.qrData.First();

    // The bare loop binds the same parameter values FillData left on the queries.
    bench::BareFetchResult bare = bench::BareFetch(db, tr, sel.qrData);
    if (sel.FMultyQuery) {
        bench::BareFetchResult ext = bench::BareFetch(db, tr, sel.qrDataExt);
        bare.rows += ext.rows;
        bare.seconds += ext.seconds;
    }
    std::printf("  FillData:   %lld rows (%lld of them document totals) in %.2f s, %.0f rows/s\n", (long long)rows,
                (long long)totals, fill, rows / fill);
    PrintMemory(sel, rows);
    std::printf("  bare fetch: %zu rows in %.2f s, %.0f rows/s\n", bare.rows, bare.seconds, bare.rows / bare.seconds);
    std::printf("  FillData / bare fetch: %.2f (goal <= 1.2)\n", fill / bare.seconds);
}

// One fill, nothing else: the peak is the fill's own.
void FillMemoryOnly(Selection& s) {
    TExportSelection& sel = *s.sel;
    auto t0 = std::chrono::steady_clock::now();
    const int64_t rows = sel.FillData();
    const double fill = Since(t0);
    std::printf("ten operations, item detail, one fill: %lld rows in %.1f s, %.0f rows/s\n", (long long)rows, fill,
                rows / fill);
    PrintMemory(sel, rows);
}

void DetailValues(TDbConnection& db, TDbTransaction& tr, Selection& s, long limit) {
    TIBCQueryEx& q = s.sel->qrData;
    TExportVariables vars;
    std::map<int, std::string> payments = s.sel->FObjPayments;
    TDetailQueries det(&db, s.params, {vars.DocVars, vars.InvoiceVars, vars.CategoryVars, vars.LineVars, payments}, &tr);
    det.ClearDocMaps();
    const char* docLevel[] = {"qrDocParams", "qrSuplParams", "qrRetParams", "qrCorrectParams",
                              "qrKKMParams", "qrGiftSum",    "qrSmenParams", "qrOptRetParams"};
    long rows = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (q.First(); !q.Eof() && rows < limit; q.Next(), ++rows) det.AfterScroll(q);
    const double secs = Since(t0);
    // The documents the walked rows belong to: runs of one DOC_ID. Rows without
    // a document id (day totals of receipts) load their values once per run of
    // one operation, code, register, department and day, and never open the
    // queries keyed by the document id.
    long documents = 0, noDocRows = 0, noDocKeys = 0, n = 0;
    std::string lastDoc, lastKey;
    for (q.First(); !q.Eof() && n < limit; q.Next(), ++n) {
        const std::string doc = q.FieldByName("DOC_ID").AsString();
        if (doc.empty()) {
            ++noDocRows;
            const std::string key = q.FieldByName("DOCTYPE").AsString() + "|" + q.FieldByName("OBJ_ID").AsString() +
                                    "|" + q.FieldByName("KKM_ID").AsString() + "|" +
                                    q.FieldByName("DEP_ID").AsString() + "|" + q.FieldByName("DOCDATE").AsString();
            if (!lastDoc.empty() || key != lastKey) ++noDocKeys;
            lastKey = key;
        } else if (doc != lastDoc) {
            ++documents;
        }
        lastDoc = doc;
    }
    long docOpens = 0;
    for (const char* name : docLevel) docOpens += det.Query(name)->Opens();
    const long loads = det.Query("qrDocParams")->Opens();  // opened on every load of a document
    std::printf("detail values with the extended document information, %ld rows:\n", rows);
    std::printf("  %.2f s, %.0f rows/s, %.1f us/row\n", secs, rows / secs, secs * 1e6 / rows);
    std::printf("  %ld documents in %ld rows; %ld rows without a document id in %ld runs of one key\n", documents,
                rows - noDocRows, noDocRows, noDocKeys);
    std::printf("  document loads %ld = documents: %s; document-level queries opened %ld times (%.3f per row)\n",
                loads, loads == documents ? "yes" : "NO", docOpens, double(docOpens) / rows);
}

}  // namespace

int main() {
    return bench::RunInTempDir("fillbench", [](const std::filesystem::path& dir) {
        const std::string path = bench::BenchHostDb(dir, false);
        bench::BenchConnection c(path);
        const std::string deps = c.AllDepartments();
        Selection s(c.db, c.tr, deps);
        std::printf("%s: %zu departments, %s to %s\n", path.c_str(), bench::DepartmentCount(deps),
                    DateToStr(s.params.B_Date).c_str(), DateToStr(s.params.E_Date).c_str());
        if (EnvLong("LGX_BENCH_MEMORY_ONLY", 0)) {
            FillMemoryOnly(s);
        } else {
            FillAgainstBare(c.db, c.tr, s);
            DetailValues(c.db, c.tr, s, EnvLong("LGX_BENCH_DETAIL_ROWS", LONG_MAX));
        }
        s.sel.reset();
        c.db.Close();
        return 0;
    });
}
