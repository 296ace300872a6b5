// The engine's plans of the operations query's statements: every base
// template, every wrapper around a base sub-query, and the per-record detail
// queries, for a run over every department of the database. Each operation
// statement is shown as the reference templates build it ("reference":
// department list searched as text) and as the program builds it ("program").
//
//   bench_plan_report   LGX_BENCH_HOSTDB  a generated database (used read-only)
//                       LGX_BENCH_SCALE   else one is generated (default 2)
//                       LGX_PLAN_DETAILED set: the explained tree form of each plan
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "../tests/selection/reference_sql/reference_statement.h"
#include "../tests/selection/reference_sql/reference_templates.h"
#include "infra/db/connection.h"
#include "infra/db/transaction.h"
#include "selection/detail_queries_sql.h"
#include "selection/export_selection.h"
#include "support/bench_host_db.h"

using namespace lgx;

namespace {

// Every case is turned into a small export pattern, run through TExportSelection up to the
// finished statement, and printed with the plan the engine gives for it. This happens twice per
// case, once with the reference templates and once with the program's own, so the two plans stand
// next to each other. The detail queries skip the selection: their text goes straight into a
// query. A statement that yields no plan is reported in its place, so the report still reaches the
// end.
struct Case {
    const char* name;
    int detail;  // -1 none, 0 items, 1 invoices, 2 categories
    const char* attrs;
    const char* opAttrs;
};

const Case kCases[] = {
    {"qrBase (document lines)", -1, R"(DOCTYPE="1")", ""},
    {"qrBase (retail)", -1, R"(DOCTYPE="40" PAYMENTSSTR="1")", ""},
    {"qrSYM", -1, R"(DOCTYPE="12")", R"(ОбработатьСимметричныйТипДвижения="ДА")"},
    {"qrSaleAvans", -1, R"(DOCTYPE="-4" КодОперацииВК="95")", ""},
    {"qrSaleSmen", -1, R"(DOCTYPE="-1")", ""},
    {"qrSalePart", -1, R"(DOCTYPE="-2")", ""},
    {"qrMovePart", -1, R"(DOCTYPE="-3")", ""},
    {"qrSaleCorrect", -1, R"(DOCTYPE="20" КодОперацииВК="74")", ""},
    {"qrInventDiff", -1, R"(DOCTYPE="19" КодОперацииВК="71")", ""},
    {"qrGiftCards", -1, R"(DOCTYPE="-6")", ""},
    {"qrTO_Doc_Meds", 0, R"(DOCTYPE="1")", ""},
    {"qrTO_Doc_Meds (inventory)", 0, R"(DOCTYPE="19" КодОперацииВК="71")", ""},
    {"qrTO_Doc_Meds (referenced lines)", 0, R"(DOCTYPE="11" КодОперацииВК="73")", ""},
    {"qrTO_EDoc_Meds", 0, R"(DOCTYPE="-4" КодОперацииВК="95")", ""},
    {"qrTO_Bill_Meds", 0, R"(DOCTYPE="40")", ""},
    {"qrTO_Bill_Ret_Meds", 0, R"(DOCTYPE="40" КодОперацииВК="93")", ""},
    {"qrTO_Doc_Invoice", 1, R"(DOCTYPE="11")", ""},
    {"qrTO_Empty_Invoice", 1, R"(DOCTYPE="1")", ""},
    {"qrTO_Bill_Invoice", 1, R"(DOCTYPE="40" КодОперацииВК="97")", ""},
    {"qrTO_Bill_Ret_Invoice", 1, R"(DOCTYPE="40" КодОперацииВК="93")", ""},
    {"qrTO_Doc_Category", 2, R"(DOCTYPE="1")", ""},
    {"qrTO_Empty_Category", 2, R"(DOCTYPE="-1")", ""},
    {"qrTO_Bill_Category", 2, R"(DOCTYPE="40" КодОперацииВК="97")", ""},
};

std::string Plan(TIBCQueryEx& q) {
    // The environment is read once, on the first call, so one report never mixes the two plan
    // forms.
    static const bool detailed = std::getenv("LGX_PLAN_DETAILED") != nullptr;
    try {
        std::string p = q.Plan(detailed);
        while (!p.empty() && (p.front() == '\n' || p.front() == ' ')) p.erase(0, 1);
        return p;
    } catch (const std::exception& e) {
        // The error text takes the place of the plan, which lets the remaining statements still be
        // printed.
        return std::string("(no plan: ") + e.what() + ")";
    }
}

// Builds the statement in the order the selection needs: templates and pattern first, then
// CreateSQL, then the departments, and the plan last, from the finished qrData. Each call has its
// own selection, so nothing carries over from one case to the next.
std::string OperationPlan(TDbConnection& db, TDbTransaction& tr, const Case& c, const std::string& deps, bool reference) {
    TExpParams params;
    params.SDeps = deps;
    params.CombyPaySep = true;
    // At most one of the three detail switches is on; a detail of -1 leaves them all off.
    params.TO_Meds = c.detail == 0;
    params.ExpenseInvoice = c.detail == 1;
    params.DetailCat = c.detail == 2;
    // The pattern holds one object with one operation. The case supplies the attributes as ready
    // XML text, and the department list is added as DEPSTR.
    const std::string xml = std::string("<P><Настройки/><ОбъектыВыгрузки><Объект ") + c.attrs + " DEPSTR=\"" + deps +
                            "\"><Операция " + c.opAttrs + "/></Объект></ОбъектыВыгрузки></P>";
    pugi::xml_document pat;
    pat.load_string(xml.c_str());
    TExportSelection sel(&db, params, &tr);
    // The templates have to be swapped before CreateSQL, which builds the statement from them.
    if (reference) sel.BaseTemplates = reference_sql::kBaseTemplates;
    sel.SetLogCallback([](const std::string&) {});
    sel.SetPattern(pat.child("P").child("ОбъектыВыгрузки"), pat.child("P").child("Настройки"), pat.child("P"));
    sel.CreateSQL();
    sel.BuildDeps();
    // The parameter is cleared first and then given the id of each department in FDeps, so it
    // holds only this run's departments.
    sel.ClearDepsParam();
    for (auto& dep : sel.FDeps) sel.SetDepsParam(std::to_string(dep.DepId));
    // The two forms part here: the reference binds the departments through its own helper and the
    // ids in FDepIds, the program through FixDepsParamStr.
    if (reference) reference_sql::BindDepsParams(sel.qrData, sel.FDepIds);
    else sel.FixDepsParamStr();
    return Plan(sel.qrData);
}

void DetailPlan(TDbConnection& db, const char* name, const std::string& sql) {
    TIBCQueryEx q(&db);
    q.SetSQL(sql);
    // Both macros are set to empty text before the plan is taken, so the plan describes the
    // statement without those optional parts.
    q.TrySetMacro("BL_PAYMENTSSTR", "");
    q.TrySetMacro("REF_WHERE", "");
    std::printf("%s\n  %s\n", name, Plan(q).c_str());
}

}  // namespace

int main() {
    return bench::RunInTempDir("planrep", [](const std::filesystem::path& dir) {
        bench::BenchConnection c(bench::BenchHostDb(dir, false));
        const std::string deps = c.AllDepartments();
        std::printf("plans for a run over %zu departments\n\n", bench::DepartmentCount(deps));
        for (const Case& k : kCases) {
            // The strings returned by OperationPlan live until the printf call ends, so passing
            // their c_str() directly is valid.
            std::printf("%s\n  reference: %s\n  program:   %s\n", k.name, OperationPlan(c.db, c.tr, k, deps, true).c_str(),
                        OperationPlan(c.db, c.tr, k, deps, false).c_str());
        }
        std::printf("\ndetail queries\n");
        using namespace detailsql;
        // The table holds function pointers, and each text is fetched only when its turn comes in
        // the loop below.
        const std::pair<const char*, const std::string& (*)()> details[] = {
            {"DocParams", DocParams},
            {"SuplParams", SuplParams},
            {"RetParams", RetParams},
            {"CorrectParams", CorrectParams},
            {"KKMParams", KKMParams},
            {"GiftSum", GiftSum},
            {"SmenParams", SmenParams},
            {"OptRetParams", OptRetParams},
            {"DocInvoiceParams", DocInvoiceParams},
            {"InventInvoiceParams", InventInvoiceParams},
            {"BillInvoiceParams", BillInvoiceParams},
            {"BillRetInvoiceParams", BillRetInvoiceParams},
            {"DocCatParams", DocCatParams},
            {"InventCatParams", InventCatParams},
            {"BillCatParams", BillCatParams},
            {"GetExtCode", GetExtCode},
        };
        for (auto& [name, text] : details) DetailPlan(c.db, name, text());
        // The connection is closed before control returns to RunInTempDir, which supplied the
        // directory.
        c.db.Close();
        return 0;
    });
}
