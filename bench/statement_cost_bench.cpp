// What the operations query costs against the work asked of it, on a month
// of a generated chain (March 2024), the statements of the demo TXT pattern
// ("Бухгалтерия_TXT.xml": receipts, supplier returns, transfers, write-offs,
// cash and card sales) built the way a run builds them:
//   (a) every department of the chain against a plain scan of the period's
//       source lines (goods-report lines and document lines);
//   (b) the pattern's own 12 departments against the whole chain.
// Each statement is fetched by a bare OO API loop (the statement's own cost)
// and opened through the selection (FillData: the result set the writers
// read). The same statements built from the former base templates (the
// department list searched as text) run alongside as "before". Runs are
// interleaved, repeated LGX_BENCH_REPEAT times (default 3); medians printed.
//
//   bench_statement_cost_bench  LGX_BENCH_HOSTDB  a generated database (used read-only;
//                                                  the goods-report lines need the
//                                                  TOV_ITEMS (REP_ID, DOCDATE) index)
//                               LGX_BENCH_SCALE   else one is generated (default 2)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "../tests/selection/legacy_sql/legacy_statement.h"
#include "../tests/selection/legacy_sql/legacy_templates.h"
#include "infra/db/connection.h"
#include "infra/db/transaction.h"
#include "infra/format.h"
#include "platform/codepage.h"
#include "selection/export_selection.h"
#include "support/bare_fetch.h"
#include "support/bench_host_db.h"

using namespace lgx;

namespace {

double Since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The demo TXT pattern in UTF-8, every object's DEPSTR replaced when deps is given.
std::string DemoPattern(const std::string& objDeps) {
    std::ifstream in(std::string(LGX_SOURCE_DIR) + "/demo/patterns/Бухгалтерия_TXT.xml", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string xml = CodePageToUtf8(ss.str(), CodePage::Ansi1251);
    if (objDeps.empty()) return xml;
    const std::string key = "DEPSTR=\"";
    for (size_t p = xml.find(key); p != std::string::npos; p = xml.find(key, p)) {
        p += key.size();
        const size_t e = xml.find('"', p);
        xml.replace(p, e - p, objDeps);
        p += objDeps.size();
    }
    return xml;
}

struct Figures {
    double fetch = 0, fill = 0;
    int64_t rows = 0;
};

// Builds the pattern's statement for the run's departments (new or former
// templates), fetches it bare and opens it through the selection.
Figures Measure(TDbConnection& db, TDbTransaction& tr, const std::string& xml, const std::string& runDeps, bool legacy) {
    TExpParams params;
    params.SDeps = runDeps;
    params.B_Date = EncodeDate(2024, 3, 1);
    params.E_Date = EncodeDate(2024, 3, 31);
    pugi::xml_document pat;
    if (!pat.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8))
        throw std::runtime_error("the demo pattern does not parse");
    pugi::xml_node root = pat.first_child();
    TExportSelection sel(&db, params, &tr);
    if (legacy) sel.BaseTemplates = legacy_sql::kBaseTemplates;
    sel.SetLogCallback([](const std::string&) {});
    sel.SetPattern(root.child("ОбъектыВыгрузки"), root.child("Настройки"), root);
    // The pattern groups by department and document date.
    sel.FindVarColumn = [](const std::string& n) -> std::optional<std::string> {
        if (n == "ОтделИД") return "DEP_ID";
        if (n == "ДатаДок") return "DOCDATE";
        if (n == "ОбъектИД") return "OBJ_ID";
        return std::nullopt;
    };
    sel.CreateSQL();
    sel.BuildDeps();
    sel.ClearDepsParam();
    for (auto& dep : sel.FDeps) sel.SetDepsParam(std::to_string(dep.DepId));
    if (legacy) legacy_sql::BindDepsParams(sel.qrData, sel.FDepIds);
    sel.prepareData();
    if (!legacy) sel.FixDepsParamStr();
    sel.qrData.ParamByName("B_Date").SetAsDate(params.B_Date);
    sel.qrData.ParamByName("E_Date").SetAsDate(params.E_Date);
    Figures f;
    f.fetch = bench::BareFetch(db, tr, sel.qrData).seconds;
    auto t0 = std::chrono::steady_clock::now();
    f.rows = sel.FillData();
    f.fill = Since(t0);
    sel.qrData.Close();
    return f;
}

// The period's source lines read plainly: goods-report lines by date and the
// lines of the period's closed documents.
Figures PlainScan(TDbConnection& db, TDbTransaction& tr) {
    Figures f;
    for (const char* sql :
         {"select TRD.* from TOV_ITEMS TRD where TRD.DOCDATE between :B_DATE and :E_DATE",
          "select D.DOC_ID, D.DEP_ID, DI.* from DOCS D inner join DOCITEM DI on DI.DOC_ID = D.DOC_ID "
          "where D.DOCDATE between :B_DATE and :E_DATE and D.STATUS = 2"}) {
        TIBCQueryEx q(&db);
        q.SetSQL(sql);
        q.ParamByName("B_DATE").SetAsDate(EncodeDate(2024, 3, 1));
        q.ParamByName("E_DATE").SetAsDate(EncodeDate(2024, 3, 31));
        bench::BareFetchResult r = bench::BareFetch(db, tr, q);
        f.fetch += r.seconds;
        f.rows += int64_t(r.rows);
    }
    return f;
}

}  // namespace

int main() {
    return bench::RunInTempDir("stmtcost", [](const std::filesystem::path& dir) {
        bench::BenchConnection c(bench::BenchHostDb(dir, false));
        const std::string chain = c.AllDepartments();
        const std::string demoDeps = "1,2,3,4,5,6,7,8,9,10,11,12";
        const char* rep = std::getenv("LGX_BENCH_REPEAT");
        const int repeat = rep && *rep ? std::max(1, std::atoi(rep)) : 3;
        std::printf("chain of %zu departments, March 2024, demo TXT pattern, %d runs each (medians)\n",
                    bench::DepartmentCount(chain), repeat);

        const std::string chainXml = DemoPattern(chain);
        const std::string demoXml = DemoPattern("");
        std::map<std::string, std::vector<double>> fetch, fill;
        std::map<std::string, int64_t> rows;
        auto record = [&](const std::string& k, const Figures& f) {
            fetch[k].push_back(f.fetch);
            fill[k].push_back(f.fill);
            rows[k] = f.rows;
        };
        for (int k = 0; k < repeat; ++k) {
            record("scan", PlainScan(c.db, c.tr));
            for (bool legacy : {true, false}) {
                const std::string side = legacy ? "before " : "after ";
                record(side + "chain", Measure(c.db, c.tr, chainXml, chain, legacy));
                record(side + "12", Measure(c.db, c.tr, demoXml, demoDeps, legacy));
            }
        }
        std::printf("plain scan of the period's source lines: %lld lines in %.3f s\n", (long long)rows["scan"],
                    Median(fetch["scan"]));
        const double scan = Median(fetch["scan"]);
        for (const char* side : {"before", "after"}) {
            const std::string s = side;
            const double chainFetch = Median(fetch[s + " chain"]), demoFetch = Median(fetch[s + " 12"]);
            std::printf("%-6s whole chain: %lld rows, bare fetch %.3f s (%.2f x the plain scan), FillData %.3f s\n",
                        side, (long long)rows[s + " chain"], chainFetch, chainFetch / scan, Median(fill[s + " chain"]));
            std::printf("%-6s 12 departments: %lld rows, bare fetch %.3f s (1/%.1f of the whole chain), FillData %.3f s\n",
                        side, (long long)rows[s + " 12"], demoFetch, chainFetch / (demoFetch > 0 ? demoFetch : 1e-9),
                        Median(fill[s + " 12"]));
        }
        c.db.Close();
        return 0;
    });
}
