// What the operations query costs against the work asked of it, on a month
// of a generated chain (March 2024): the statements of the demo patterns
// (TXT: receipts, supplier returns, transfers, write-offs, cash and card
// sales; DBF: receipts, wholesale and retail sales; XLS: the register of goods
// documents) built the way a run builds them, over the departments whose
// goods reports reach the end of the month:
//   (a) each against a plain read of the month's source lines (goods-report
//       lines and document lines), in the engine's processor time (goal <= 3);
//   (b) each with its department filters written as plain IN lists, the form
//       before ranges and the complement (how much the filter itself costs);
//   (c) the share of each operation's sub-query (UNION branch) in the TXT
//       statement;
//   (d) the TXT pattern's own 12 departments against the whole chain (keep
//       <= 1/20);
//   (e) with LGX_BENCH_HOSTDB_SMALL (a smaller generated chain, e.g. scale
//       10): the growth of the TXT statement's time against the growth of its
//       rows (goal <= 1.2);
//   (f) with LGX_BENCH_MEMBERS ("all" or a comma list of export codes): each
//       customer member's main statement over the same departments, its
//       department macro as a run sets it (ranges or the complement), against
//       the plain read and as a share of the members' sum; the macros a member
//       takes from its pattern's settings (member 19's document filters) stay
//       empty, so that it reads every document type;
//   (g) with LGX_BENCH_TEMPLATES set: each base template as the one
//       operation of a pattern over the same departments (the shapes of the
//       statement-equivalence test), against the plain read.
// Each statement is fetched by a bare OO API loop; "engine" is the process's
// processor time during the open and fetch (the embedded engine runs in this
// process), "wall" the elapsed time. Runs are repeated LGX_BENCH_REPEAT times
// (default 3); medians printed.
//
//   bench_statement_cost_bench  LGX_BENCH_HOSTDB        a generated database (used read-only)
//                               LGX_BENCH_SCALE         else one is generated (default 2)
//                               LGX_BENCH_HOSTDB_SMALL  a smaller chain for the growth (optional)
//                               LGX_BENCH_REFERENCE     set: also the statements built from the reference
//                                                       templates (department list searched as text)
//                               LGX_BENCH_MEMBERS       "all" or export codes: the members' statements
//                               LGX_BENCH_TEMPLATES     set: each base template alone
//                               LGX_BENCH_SKIP_PATTERNS set: not the demo patterns (only the plain read,
//                                                       members and templates)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "../tests/selection/reference_sql/reference_statement.h"
#include "../tests/selection/reference_sql/reference_templates.h"
#include "customers/exporter_registry.h"
#include "infra/db/connection.h"
#include "infra/db/transaction.h"
#include "infra/format.h"
#include "platform/codepage.h"
#include "selection/deps_filter.h"
#include "selection/export_selection.h"
#include "support/bare_fetch.h"
#include "support/bench_host_db.h"

using namespace lgx;

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Cost {
    double engine = 0, wall = 0;
    int64_t rows = 0;
};

// The plans are printed when LGX_BENCH_PLANS is set.
Cost Fetch(TDbConnection& db, TDbTransaction& tr, TIBCQueryEx& q, const std::string& what = "") {
    if (const char* plans = std::getenv("LGX_BENCH_PLANS"); plans && *plans && !what.empty())
        std::printf("plan of %s:\n%s\n", what.c_str(), q.Plan().c_str());
    const bench::BareFetchResult r = bench::BareFetch(db, tr, q);
    return {r.cpuSeconds, r.seconds, int64_t(r.rows)};
}

// A demo pattern in UTF-8, every object's DEPSTR replaced when objDeps is given.
std::string DemoPattern(const char* file, const std::string& objDeps) {
    std::ifstream in(std::string(LGX_SOURCE_DIR) + "/demo/patterns/" + file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string xml = CodePageToUtf8(ss.str(), CodePage::Ansi1251);
    if (xml.empty()) throw std::runtime_error(std::string("no demo pattern ") + file);
    if (objDeps.empty()) return xml;
    const std::string key = "DEPSTR=\"";
    for (size_t p = xml.find(key); p != std::string::npos; p = xml.find(key, p)) {
        p += key.size();
        const size_t e = xml.find('"', p);
        if (e == p) continue;  // an object left out on purpose stays out
        xml.replace(p, e - p, objDeps);
        p += objDeps.size();
    }
    return xml;
}

enum class FilterForm { Present, Lists, Reference };

// Every department filter of the text written as plain IN lists of the
// operation's ids (the form before ranges and the complement).
void FiltersAsLists(std::string& text, const std::map<int, std::vector<int32_t>>& ids) {
    const std::string open = "/*DEPSTR";
    for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
        size_t p = at + open.size();
        const size_t blank = text.find(' ', p), close = text.find("*/", p);
        if (blank == std::string::npos || close == std::string::npos || blank > close) continue;  // a closing marker
        const int n = int(StrToInt(text.substr(p, blank - p)));
        const std::string column = text.substr(blank + 1, close - blank - 1);
        const std::string end = open + std::to_string(n) + "*/";
        const size_t stop = text.find(end, close);
        auto found = ids.find(n);
        const std::string lists = DepsFilterSql(column, found == ids.end() ? std::vector<int32_t>{} : found->second);
        text.replace(close + 2, stop - close - 2, lists);
    }
}

// The statement of a pattern for the run's departments, built as a run builds it.
struct PatternStatement {
    TExpParams params;
    pugi::xml_document pat;
    std::unique_ptr<TExportSelection> sel;

    PatternStatement(TDbConnection& db, TDbTransaction& tr, const std::string& xml, const std::string& runDeps,
                     FilterForm form, bool mixedPaySeparate = false) {
        params.SDeps = runDeps;
        params.CombyPaySep = mixedPaySeparate;
        params.B_Date = EncodeDate(2024, 3, 1);
        params.E_Date = EncodeDate(2024, 3, 31);
        if (!pat.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8))
            throw std::runtime_error("a demo pattern does not parse");
        pugi::xml_node root = pat.first_child();
        sel = std::make_unique<TExportSelection>(&db, params, &tr);
        if (form == FilterForm::Reference) sel->BaseTemplates = reference_sql::kBaseTemplates;
        sel->SetLogCallback([](const std::string&) {});
        sel->SetPattern(root.child("ОбъектыВыгрузки"), root.child("Настройки"), root);
        sel->FindVarColumn = [](const std::string& n) -> std::optional<std::string> {
            if (n == "ОтделИД") return "DEP_ID";
            if (n == "ДатаДок") return "DOCDATE";
            if (n == "ОбъектИД") return "OBJ_ID";
            return std::nullopt;
        };
        sel->CreateSQL();
        sel->BuildDeps();
        sel->ClearDepsParam();
        for (auto& dep : sel->FDeps) sel->SetDepsParam(std::to_string(dep.DepId));
        if (form == FilterForm::Reference) reference_sql::BindDepsParams(sel->qrData, sel->FDepIds);
        sel->prepareData();
        if (form != FilterForm::Reference) sel->FixDepsParamStr();
        if (form == FilterForm::Lists) {
            std::string text = sel->qrData.SQL();
            FiltersAsLists(text, sel->FDepIds);
            sel->qrData.SetSQL(text);
        }
        sel->qrData.ParamByName("B_Date").SetAsDate(params.B_Date);
        sel->qrData.ParamByName("E_Date").SetAsDate(params.E_Date);
    }
};

Cost Measure(TDbConnection& db, TDbTransaction& tr, const std::string& xml, const std::string& runDeps,
             FilterForm form, const std::string& what = "", bool mixedPaySeparate = false) {
    PatternStatement s(db, tr, xml, runDeps, form, mixedPaySeparate);
    return Fetch(db, tr, s.sel->qrData, what);
}

// Each UNION branch of the statement fetched alone.
std::vector<Cost> Branches(TDbConnection& db, TDbTransaction& tr, const std::string& xml, const std::string& runDeps) {
    PatternStatement s(db, tr, xml, runDeps, FilterForm::Present);
    const std::string text = s.sel->qrData.FinalSQL();
    const std::string sep = " UNION ALL \r";
    std::vector<Cost> out;
    for (size_t from = 0;;) {
        const size_t at = text.find(sep, from);
        TIBCQueryEx q(&db);
        q.SetSQL(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        q.ParamByName("B_DATE").SetAsDate(s.params.B_Date);
        q.ParamByName("E_DATE").SetAsDate(s.params.E_Date);
        out.push_back(Fetch(db, tr, q));
        if (at == std::string::npos) return out;
        from = at + sep.size();
    }
}

// The month's source lines read plainly: goods-report lines by date and the
// lines of the month's closed documents.
Cost PlainRead(TDbConnection& db, TDbTransaction& tr) {
    Cost c;
    for (const char* sql :
         {"select TRD.* from TOV_ITEMS TRD where TRD.DOCDATE between :B_DATE and :E_DATE",
          "select D.DOC_ID, D.DEP_ID, DI.* from DOCS D inner join DOCITEM DI on DI.DOC_ID = D.DOC_ID "
          "where D.DOCDATE between :B_DATE and :E_DATE and D.STATUS = 2"}) {
        TIBCQueryEx q(&db);
        q.SetSQL(sql);
        q.ParamByName("B_DATE").SetAsDate(EncodeDate(2024, 3, 1));
        q.ParamByName("E_DATE").SetAsDate(EncodeDate(2024, 3, 31));
        const Cost one = Fetch(db, tr, q);
        c.engine += one.engine;
        c.wall += one.wall;
        c.rows += one.rows;
    }
    return c;
}

struct Samples {
    std::vector<double> engine, wall;
    int64_t rows = 0;
    void Add(const Cost& c) {
        engine.push_back(c.engine);
        wall.push_back(c.wall);
        rows = c.rows;
    }
    double Engine() const { return Median(engine); }
    double Wall() const { return Median(wall); }
};

// The integers of a comma list.
std::vector<int32_t> IntList(const std::string& list) {
    std::vector<int32_t> ids;
    std::stringstream in(list);
    for (std::string w; std::getline(in, w, ',');)
        if (!w.empty()) ids.push_back(int32_t(StrToInt(w)));
    return ids;
}

// The export codes LGX_BENCH_MEMBERS names: every registered member for "all".
std::vector<int> MemberCodes(const char* list) {
    std::vector<int> codes;
    if (!list || !*list) return codes;
    if (std::string(list) == "all") {
        for (const TCustomerExporterInfo& info : CustomerExporters()) codes.push_back(info.Code);
        return codes;
    }
    for (int32_t code : IntList(list)) codes.push_back(code);
    return codes;
}

// Every department id of the database, sorted.
std::vector<int32_t> KnownDepartments(TDbConnection& db) {
    TIBCQueryEx q(&db);
    q.SetSQL("select DEP_ID from DEPARTMENT order by DEP_ID");
    std::vector<int32_t> ids;
    for (q.Open(); !q.Eof(); q.Next()) ids.push_back(int32_t(q.Fields(0).AsInteger()));
    return ids;
}

// A member's main statement for the departments, as the run prepares it.
Cost MeasureMember(TDbConnection& db, TDbTransaction& tr, const TCustomerExporterInfo& info,
                   const std::string& deps, const std::vector<int32_t>& known, const std::string& what) {
    std::unique_ptr<TCustomerExporter> m = info.Create();
    TIBCQueryEx q(&db, "qrData");
    for (const std::string& line : m->GetSQL()) q.AddSQL(line);
    q.TrySetMacro("SDEPS", " and " + CompactDepsFilterSql("D.DEP_ID", IntList(deps), known));
    q.Prepare();
    if (q.FindParam("B_DATE")) {
        q.ParamByName("B_DATE").SetAsDate(EncodeDate(2024, 3, 1));
        q.ParamByName("E_DATE").SetAsDate(EncodeDate(2024, 3, 31));
    }
    return Fetch(db, tr, q, what);
}

// One operation of each base template (DEPSTR left for the chain), measured
// with mixed payments separated so that the advance operations are built.
const char* const kTemplates[][2] = {
    {"qrBase 40", R"(<Объект OBJID="0" DOCTYPE="40" DEPSTR="x"><Операция/></Объект>)"},
    {"qrBase 1", R"(<Объект OBJID="0" DOCTYPE="1" DEPSTR="x"><Операция/></Объект>)"},
    {"qrSYM", R"(<Объект OBJID="0" DOCTYPE="12" DEPSTR="x"><Операция ОбработатьСимметричныйТипДвижения="ДА"/></Объект>)"},
    {"qrSaleSmen", R"(<Объект OBJID="0" DOCTYPE="-1" DEPSTR="x"><Операция/></Объект>)"},
    {"qrSalePart", R"(<Объект OBJID="0" DOCTYPE="-2" DEPSTR="x"><Операция/></Объект>)"},
    {"qrMovePart", R"(<Объект OBJID="0" DOCTYPE="-3" DEPSTR="x"><Операция/></Объект>)"},
    {"qrSaleAvans 47", R"(<Объект OBJID="0" DOCTYPE="-4" КодОперацииВК="95" DEPSTR="x"><Операция/></Объект>)"},
    {"qrSaleAvans 48", R"(<Объект OBJID="0" DOCTYPE="-5" КодОперацииВК="96" DEPSTR="x"><Операция/></Объект>)"},
    {"qrGiftCards", R"(<Объект OBJID="0" DOCTYPE="-6" DEPSTR="x"><Операция/></Объект>)"},
    {"qrSaleCorrect", R"(<Объект OBJID="0" DOCTYPE="20" КодОперацииВК="74" DEPSTR="x"><Операция/></Объект>)"},
    {"qrInventDiff 71", R"(<Объект OBJID="0" DOCTYPE="19" КодОперацииВК="71" DEPSTR="x"><Операция/></Объект>)"},
    {"qrInventDiff 72", R"(<Объект OBJID="0" DOCTYPE="19" КодОперацииВК="72" DEPSTR="x"><Операция/></Объект>)"},
};

std::string TemplatePattern(const char* object, const std::string& deps) {
    std::string o = object;
    const size_t at = o.find("DEPSTR=\"x\"");
    o.replace(at, 10, "DEPSTR=\"" + deps + "\"");
    return "<BUHPATTERN><Настройки/><ОбъектыВыгрузки>" + o + "</ОбъектыВыгрузки><ПараметрыВыгрузки/></BUHPATTERN>";
}

const char* const kPatterns[][2] = {
    {"TXT", "Бухгалтерия_TXT.xml"}, {"DBF", "Бухгалтерия_DBF.xml"}, {"XLS", "Реестр_XLS.xml"}};

}  // namespace

int main() {
    return bench::RunInTempDir("stmtcost", [](const std::filesystem::path& dir) {
        bench::BenchConnection c(bench::BenchHostDb(dir, false));
        const std::string chain = c.DepartmentsWithReports();
        const std::string demoDeps = "1,2,3,4,5,6,7,8,9,10,11,12";
        const char* rep = std::getenv("LGX_BENCH_REPEAT");
        const int repeat = rep && *rep ? std::max(1, std::atoi(rep)) : 3;
        const bool reference = std::getenv("LGX_BENCH_REFERENCE") && *std::getenv("LGX_BENCH_REFERENCE");
        std::printf("chain of %zu departments with goods reports to 31.03, March 2024, %d runs each (medians)\n",
                    bench::DepartmentCount(chain), repeat);

        std::map<std::string, Samples> s;
        std::vector<std::vector<Cost>> branchRuns;
        const std::vector<int> members = MemberCodes(std::getenv("LGX_BENCH_MEMBERS"));
        const bool patterns = !(std::getenv("LGX_BENCH_SKIP_PATTERNS") && *std::getenv("LGX_BENCH_SKIP_PATTERNS"));
        const std::vector<int32_t> known = KnownDepartments(c.db);
        for (int k = 0; k < repeat; ++k) {
            s["read"].Add(PlainRead(c.db, c.tr));
            for (int code : members)
                if (const TCustomerExporterInfo* info = FindCustomerExporter(code); info && info->Create)
                    s["member " + std::to_string(code)].Add(MeasureMember(
                        c.db, c.tr, *info, chain, known, k == 0 ? "member " + std::to_string(code) : ""));
            if (std::getenv("LGX_BENCH_TEMPLATES") && *std::getenv("LGX_BENCH_TEMPLATES"))
                for (const auto& [name, object] : kTemplates)
                    s[std::string("template ") + name].Add(Measure(c.db, c.tr, TemplatePattern(object, chain), chain,
                                                                   FilterForm::Present,
                                                                   k == 0 ? std::string(name) : "", true));
            if (!patterns) continue;
            for (const auto& [kind, file] : kPatterns) {
                const std::string xml = DemoPattern(file, chain);
                s[std::string(kind) + " chain"].Add(
                    Measure(c.db, c.tr, xml, chain, FilterForm::Present, k == 0 ? std::string(kind) + " chain" : ""));
                s[std::string(kind) + " lists"].Add(Measure(c.db, c.tr, xml, chain, FilterForm::Lists));
                if (reference) s[std::string(kind) + " reference"].Add(Measure(c.db, c.tr, xml, chain, FilterForm::Reference));
            }
            s["TXT 12"].Add(Measure(c.db, c.tr, DemoPattern(kPatterns[0][1], ""), demoDeps, FilterForm::Present,
                                    k == 0 ? "TXT 12 departments" : ""));
            branchRuns.push_back(Branches(c.db, c.tr, DemoPattern(kPatterns[0][1], chain), chain));
        }
        const Samples& read = s["read"];
        std::printf("plain read of the month's source lines: %lld lines, engine %.2f s, wall %.2f s\n",
                    (long long)read.rows, read.Engine(), read.Wall());
        if (!members.empty()) {
            double sum = 0;
            for (int code : members) sum += s["member " + std::to_string(code)].Engine();
            std::printf("customer members' main statements (share of their sum, engine time):\n");
            for (int code : members) {
                const Samples& m = s["member " + std::to_string(code)];
                std::printf("  member %d: %lld rows, engine %.2f s (%.2f x the plain read, %.0f %%), wall %.2f s\n",
                            code, (long long)m.rows, m.Engine(), m.Engine() / read.Engine(),
                            100 * m.Engine() / std::max(sum, 1e-9), m.Wall());
            }
        }
        if (std::getenv("LGX_BENCH_TEMPLATES") && *std::getenv("LGX_BENCH_TEMPLATES")) {
            std::printf("base templates, each the one operation of a pattern:\n");
            for (const auto& [name, object] : kTemplates) {
                const Samples& t = s[std::string("template ") + name];
                std::printf("  %s: %lld rows, engine %.2f s (%.2f x the plain read), wall %.2f s\n", name,
                            (long long)t.rows, t.Engine(), t.Engine() / read.Engine(), t.Wall());
            }
        }
        if (!patterns) {
            c.db.Close();
            return 0;
        }
        for (const auto& [kind, file] : kPatterns) {
            const std::string k = kind;
            const Samples& now = s[k + " chain"];
            const Samples& lists = s[k + " lists"];
            std::printf("%s whole chain: %lld rows, engine %.2f s (%.2f x the plain read, goal <= 3), wall %.2f s; "
                        "with IN lists: engine %.2f s (%.2f x)\n",
                        kind, (long long)now.rows, now.Engine(), now.Engine() / read.Engine(), now.Wall(),
                        lists.Engine(), lists.Engine() / read.Engine());
            if (reference)
                std::printf("%s reference templates (text search): engine %.2f s (%.2f x)\n", kind,
                            s[k + " reference"].Engine(), s[k + " reference"].Engine() / read.Engine());
        }
        const Samples& txt = s["TXT chain"];
        const Samples& twelve = s["TXT 12"];
        std::printf("TXT 12 departments: %lld rows, engine %.3f s, wall %.3f s (1/%.1f of the whole chain's engine "
                    "time, keep <= 1/20)\n",
                    (long long)twelve.rows, twelve.Engine(), twelve.Wall(),
                    txt.Engine() / std::max(twelve.Engine(), 1e-9));
        std::printf("TXT branches, each fetched alone (share of their sum, engine time):\n");
        const size_t nBranches = branchRuns.empty() ? 0 : branchRuns.front().size();
        std::vector<double> medians(nBranches);
        double total = 0;
        for (size_t b = 0; b < nBranches; ++b) {
            std::vector<double> v;
            for (const auto& run : branchRuns) v.push_back(run[b].engine);
            total += medians[b] = Median(v);
        }
        for (size_t b = 0; b < nBranches; ++b)
            std::printf("  branch %zu: %lld rows, engine %.2f s (%.0f %%)\n", b,
                        (long long)branchRuns.front()[b].rows, medians[b], 100 * medians[b] / std::max(total, 1e-9));

        if (const char* small = std::getenv("LGX_BENCH_HOSTDB_SMALL"); small && *small) {
            bench::BenchConnection cs(small);
            const std::string smallChain = cs.DepartmentsWithReports();
            const std::string xml = DemoPattern(kPatterns[0][1], smallChain);
            Samples sm, smRead;
            for (int k = 0; k < repeat; ++k) {
                sm.Add(Measure(cs.db, cs.tr, xml, smallChain, FilterForm::Present));
                smRead.Add(PlainRead(cs.db, cs.tr));
            }
            const double rowGrowth = double(txt.rows) / double(std::max<int64_t>(sm.rows, 1));
            const double timeGrowth = txt.Engine() / std::max(sm.Engine(), 1e-9);
            std::printf("TXT growth from %zu to %zu departments: rows %.2f times (%lld to %lld), engine time %.2f "
                        "times (%.2f s to %.2f s): %.2f x the growth of the rows (goal <= 1.2); plain read %.2f "
                        "times\n",
                        bench::DepartmentCount(smallChain), bench::DepartmentCount(chain), rowGrowth,
                        (long long)sm.rows, (long long)txt.rows, timeGrowth, sm.Engine(), txt.Engine(),
                        timeGrowth / rowGrowth, read.Engine() / std::max(smRead.Engine(), 1e-9));
            cs.db.Close();
        }
        c.db.Close();
        return 0;
    });
}
