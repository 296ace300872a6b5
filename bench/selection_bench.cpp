// Speed of the operations query on a month of a generated chain: building the
// statement, preparing it, and opening it for every department (summary rows,
// then item detail with document total rows).
//
//   bench_selection_bench   LGX_BENCH_HOSTDB  an existing generated database (used read-only)
//                           LGX_BENCH_SCALE   else one is generated (default 2: 26 departments)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <pugixml.hpp>
#include <unistd.h>

#include "infra/db/connection.h"
#include "infra/db/transaction.h"
#include "infra/format.h"
#include "selection/export_selection.h"
#include "support/bench_host_db.h"

using namespace lgx;

namespace {

// Seconds as a double; the steady clock keeps an interval correct when the system time is adjusted
// during a run.
double Since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// Both arguments are pasted in unescaped, so they must already be valid XML attribute text; an
// empty op still yields an operation element, just without attributes.
std::string Obj(const std::string& attrs, const std::string& op = "") {
    return "<Объект " + attrs + "><Операция " + op + "/></Объект>";
}

// Times one pattern in three separate parts: build, prepare and open. The items flag changes both
// the parameters and the set of objects.
void Run(TDbConnection& db, TDbTransaction& tr, const std::string& deps, bool items) {
    TExpParams params;
    params.SDeps = deps;
    params.TO_Meds = items;
    params.CombyPaySep = true;
    params.B_Date = EncodeDate(2024, 3, 1);
    params.E_Date = EncodeDate(2024, 3, 31);
    const std::string d = "DEPSTR=\"" + deps + "\"";
    const std::string doc = items ? "Документ=\"ДА\" ДокументСуммы=\"ДА\"" : "";
    std::string xml = "<P><Настройки/><ОбъектыВыгрузки>";
    for (const char* t : {"1", "3", "11", "13", "20", "16", "6"}) xml += Obj(std::string("DOCTYPE=\"") + t + "\" " + d, doc);
    // The two payment objects get no document attributes, even under item detail.
    xml += Obj("DOCTYPE=\"40\" PAYMENTSSTR=\"1\" " + d);
    xml += Obj("DOCTYPE=\"40\" PAYMENTSSTR=\"2\" " + d);
    // These six objects join the summary run only, so it has 15 objects against 9 under item
    // detail, and the two printed lines measure different statements.
    if (!items) {
        xml += Obj("DOCTYPE=\"12\" " + d, "ОбработатьСимметричныйТипДвижения=\"ДА\"");
        xml += Obj("DOCTYPE=\"-1\" " + d) + Obj("DOCTYPE=\"-2\" " + d) + Obj("DOCTYPE=\"-3\" " + d);
        xml += Obj("DOCTYPE=\"-6\" " + d) + Obj("DOCTYPE=\"19\" КодОперацииВК=\"71\" " + d);
    }
    xml += "</ОбъектыВыгрузки><ПараметрыВыгрузки/></P>";
    // The nodes handed to SetPattern are handles into this document, so it is declared before sel
    // and destroyed after it.
    pugi::xml_document pat;
    pat.load_string(xml.c_str());
    TExportSelection sel(&db, params, &tr);
    sel.SetLogCallback([](const std::string&) {});
    sel.SetPattern(pat.child("P").child("ОбъектыВыгрузки"), pat.child("P").child("Настройки"), pat.child("P"));
    sel.FindVarColumn = [](const std::string& n) -> std::optional<std::string> {
        if (n == "ОбъектИД") return "OBJ_ID";
        if (n == "ДокИДПартии") return "IDOC_ID";
        if (n == "ДокИтог") return "DOC_TOTAL";
        return std::nullopt;
    };
    auto t0 = std::chrono::steady_clock::now();
    // One build is short, so 100 are averaged: 0.34 s in total prints as 3.40 ms. The last pass
    // leaves the statement that is prepared next.
    for (int k = 0; k < 100; ++k) sel.CreateSQL();
    const double build = Since(t0) / 100;
    t0 = std::chrono::steady_clock::now();
    sel.prepareData();
    const double prep = Since(t0);
    // BuildDeps comes before the loop that reads FDeps. These steps run between two clock
    // readings, so none of the printed times includes them.
    sel.BuildDeps();
    sel.ClearDepsParam();
    for (auto& dep : sel.FDeps) sel.SetDepsParam(std::to_string(dep.DepId));
    sel.FixDepsParamStr();
    t0 = std::chrono::steady_clock::now();
    // Opened once with no warm-up fill, so the time includes reading pages that are not yet
    // cached.
    const int64_t rows = sel.FillData();
    const double fill = Since(t0);
    std::printf("%-28s objects %zu, statement %zu bytes: build %.2f ms, prepare %.3f s, open %.3f s, %lld rows (%.0f rows/s)\n",
                items ? "item detail with totals:" : "summary rows:", sel.FObjNode.select_nodes("*").size(),
                sel.qrData.SQL().size() + sel.qrDataExt.SQL().size(), build * 1000, prep, fill, (long long)rows,
                rows / (fill > 0 ? fill : 1));
}

}  // namespace

int main() {
    return bench::RunInTempDir("selbench", [](const std::filesystem::path& dir) {
        bench::BenchConnection c(bench::BenchHostDb(dir, false));
        const std::string deps = c.AllDepartments();
        std::printf("chain of %zu departments, March 2024\n", bench::DepartmentCount(deps));
        Run(c.db, c.tr, deps, false);
        Run(c.db, c.tr, deps, true);
        // Each Run has already destroyed its TExportSelection, so none is left using the
        // connection when it closes.
        c.db.Close();
        return 0;
    });
}
