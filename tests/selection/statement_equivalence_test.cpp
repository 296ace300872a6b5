// The operations query as the program builds it against the same query built
// from the reference templates, its plainest form (department list bound as
// text and searched with "containing", goods reports joined from the outside):
// on the generated host database both must give the same rows with the same
// values in every column,
// for every base template, wrapper and combination the template tests use.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "infra/format.h"
#include "host_db.h"
#include "selection/reference_sql/reference_statement.h"
#include "selection/reference_sql/reference_templates.h"
#include "selection_fixture.h"

namespace lgx::testing {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Every row as texts, in the query's order.
Rows RowsInOrder(TIBCQueryEx& q) {
    Rows rows;
    for (q.First(); !q.Eof(); q.Next()) {
        std::vector<std::string> r;
        for (size_t k = 0; k < q.FieldCount(); ++k)
            r.push_back(q.Fields(k).IsNull() ? std::string("<null>") : q.Fields(k).AsString());
        rows.push_back(std::move(r));
    }
    return rows;
}

Rows ReadAll(TIBCQueryEx& q, std::vector<std::string>& names) {
    names.clear();
    for (size_t k = 0; k < q.FieldCount(); ++k) names.push_back(q.Fields(k).FieldName());
    Rows rows = RowsInOrder(q);
    std::sort(rows.begin(), rows.end());
    return rows;
}

struct RunCase {
    const char* name;
    std::vector<std::string> objects;  // export objects, DEPSTR included
    int detail = -1;                    // -1 none, 0 items, 1 invoices, 2 categories
    std::vector<std::string> deps;     // the run's departments
    bool kkm = false, user = false;
};

class StatementEquivalence : public HostDb {
protected:
    void Configure(PatternSelection& p, const RunCase& r) {
        p.params.CombyPaySep = true;
        p.params.TO_Meds = r.detail == 0;
        p.params.ExpenseInvoice = r.detail == 1;
        p.params.DetailCat = r.detail == 2;
        p.params.ExtDicInfo = r.detail == 0;
        p.params.DetailKKM = r.kkm;
        p.params.DetailUser = r.user;
        p.Load(r.objects);
        p.sel.CreateSQL();
        p.sel.ClearDepsParam();
        for (const std::string& d : r.deps) p.sel.SetDepsParam(d);
    }

    static void Period(TIBCQueryEx& q) {
        q.ParamByName("B_DATE").SetAsDate(EncodeDate(2024, 3, 1));
        q.ParamByName("E_DATE").SetAsDate(EncodeDate(2024, 3, 31));
    }

    // Opens both statements of the run and compares names, rows and values.
    void Compare(const RunCase& r) {
        SCOPED_TRACE(r.name);
        PatternSelection now(&db, &trRead);
        Configure(now, r);
        now.sel.FixDepsParamStr();
        Period(now.sel.qrData);
        ASSERT_NO_THROW(now.sel.qrData.Open());

        PatternSelection before(&db, &trRead);
        before.sel.BaseTemplates = reference_sql::kBaseTemplates;
        Configure(before, r);
        TIBCQueryEx& q = before.sel.qrData;
        const size_t lists = reference_sql::BindDepsParams(q, before.sel.FDepIds);
        ASSERT_GT(lists, 0u);
        Period(q);
        ASSERT_NO_THROW(q.Open());

        std::vector<std::string> namesNow, namesBefore;
        const Rows rowsNow = ReadAll(now.sel.qrData, namesNow);
        const Rows rowsBefore = ReadAll(q, namesBefore);
        EXPECT_EQ(namesNow, namesBefore);
        ASSERT_EQ(rowsNow.size(), rowsBefore.size());
        for (size_t k = 0; k < rowsNow.size(); ++k) {
            ASSERT_EQ(rowsNow[k], rowsBefore[k]) << "row " << k;
        }
        rowCount_ += rowsNow.size();
    }

    size_t rowCount_ = 0;
};

struct Shape {
    const char* name;
    const char* attrs;
    const char* opAttrs;
};

const Shape kShapes[] = {
    {"qrBase 40", R"(DOCTYPE="40")", ""},
    {"qrBase", R"(DOCTYPE="1")", ""},
    {"qrBase write-off", R"(DOCTYPE="20" SPISSTR="310")", ""},
    {"qrSYM", R"(DOCTYPE="12")", R"(ОбработатьСимметричныйТипДвижения="ДА")"},
    {"qrSaleSmen", R"(DOCTYPE="-1")", ""},
    {"qrSalePart", R"(DOCTYPE="-2")", ""},
    {"qrMovePart", R"(DOCTYPE="-3")", ""},
    {"qrSaleAvans", R"(DOCTYPE="-4" КодОперацииВК="95")", ""},
    {"qrSaleAvans 48", R"(DOCTYPE="-5" КодОперацииВК="96")", ""},
    {"qrGiftCards", R"(DOCTYPE="-6")", ""},
    {"qrSaleCorrect", R"(DOCTYPE="20" КодОперацииВК="74")", ""},
    {"qrInventDiff", R"(DOCTYPE="19" КодОперацииВК="71")", ""},
    {"qrInventDiff 72", R"(DOCTYPE="19" КодОперацииВК="72")", ""},
};

std::string ObjOf(const Shape& s, const std::string& deps) {
    return Obj(std::string(s.attrs) + " DEPSTR=\"" + deps + "\"", s.opAttrs);
}

// Every department of the generated chain.
std::vector<std::string> AllDepartments(TDbConnection& db) {
    TIBCQueryEx q(&db);
    q.SetSQL("select DEP_ID from DEPARTMENT order by DEP_ID");
    std::vector<std::string> ids;
    for (q.Open(); !q.Eof(); q.Next()) ids.push_back(q.Fields(0).AsString());
    return ids;
}

std::string Join(const std::vector<std::string>& ids) {
    std::string s;
    for (const std::string& id : ids) s += (s.empty() ? "" : ",") + id;
    return s;
}

TEST_F(StatementEquivalence, EveryBaseTemplateAloneAndAllTogether) {
    const std::vector<std::string> chain = AllDepartments(db);
    ASSERT_GT(chain.size(), 10u);
    std::vector<std::string> all;
    for (const Shape& s : kShapes) {
        Compare({s.name, {ObjOf(s, "900,901")}, -1, {"900", "901"}});
        all.push_back(ObjOf(s, Join(chain)));
    }
    Compare({"all templates, whole chain", all, -1, chain});
    // Operations with different department lists, one of them without any.
    Compare({"lists per operation",
             {ObjOf(kShapes[1], "900"), ObjOf(kShapes[0], "901," + chain[0]), ObjOf(kShapes[4], "1,2")},
             -1,
             {"900", "901", chain[0]}});
    // Cash register and cashier detail.
    Compare({"register and cashier", {ObjOf(kShapes[0], Join(chain)), ObjOf(kShapes[7], Join(chain))}, -1, chain,
             true, true});
    EXPECT_GT(rowCount_, 1000u);
}

// Receipts the generated data does not hold, against the reference: one
// without a bill and of two lines, one with a bill and no line, one of one
// line whose bill has no cash sum, one of three lines at two VAT rates whose
// bill has no sums at all. The retail templates take the bill's sums once per
// receipt, as its first line carried them.
TEST_F(StatementEquivalence, ReceiptsWithoutBillLinesOrSums) {
    TDbTransaction trSetup{&db, TIsolation::Snapshot};
    TIBCQueryEx q(&db, "qrSetup");
    q.SetTransaction(&trSetup);
    const auto doc = [&](int id) {
        q.SetSQL("INSERT INTO DOCS (DOC_ID, DOCTYPE, SUBTYPE, DOCNO, DOCDATE, DEP_ID, STATUS, CLOSEDATE, USER_ID) "
                 "VALUES (" + std::to_string(id) + ", 40, 40, 'Ч', '2024-03-20', 900, 2, '2024-03-20 10:00:00', 900)");
        q.ExecSQL();
    };
    const auto bill = [&](int id, const char* sums) {
        q.SetSQL("INSERT INTO BILLS (DOC_ID, SMEN_ID, BILLNO, PAYMENT, SALETYPE, CACHE_PAY, E_PAY, AVANS_PAY) VALUES (" +
                 std::to_string(id) + ", 9001, 1, 2, 1, " + sums + ")");
        q.ExecSQL();
    };
    const auto line = [&](int id, int num, int iid, int nds) {
        q.SetSQL("INSERT INTO DOCITEM (DOC_ID, NUM, IID, ZNAK, QTTY, FLOATQTTY, NDS, SSUM, SNDSSUM, SALLSUM, RSUM, "
                 "DISCSUM, ASUM, NDSSUM) VALUES (" + std::to_string(id) + ", " + std::to_string(num) + ", " +
                 std::to_string(iid) + ", -1, -1, -1, " + std::to_string(nds) + ", -4, -0.4, -4.4, -6, 0, -6, -0.55)");
        q.ExecSQL();
    };
    doc(900901), line(900901, 1, 990001, 10), line(900901, 2, 990002, 20);
    doc(900902), bill(900902, "1.00, 2.00, 3.00");
    doc(900903), bill(900903, "null, 6.00, 0"), line(900903, 4, 990001, 10);
    doc(900904), bill(900904, "null, null, null"), line(900904, 2, 990001, 10), line(900904, 3, 990002, 20),
        line(900904, 5, 990002, 20);
    trSetup.Commit();
    for (const size_t shape : {size_t(4), size_t(5)}) Compare({kShapes[shape].name, {ObjOf(kShapes[shape], "900")}, -1, {"900"}});
    Compare({"sales detail", {ObjOf(kShapes[4], "900")}, 0, {"900"}});
}

// The department filter in each of its shapes (one id, ranges, ranges across
// a gap in the numbering, sparse ids, the complement, every department, an
// id the database does not know) on the three filtered columns, against the
// reference templates' text search.
TEST_F(StatementEquivalence, EveryShapeOfTheDepartmentFilter) {
    const std::vector<std::string> chain = AllDepartments(db);
    ASSERT_EQ(chain.front(), "1");
    std::vector<std::string> allButFour = chain;
    allButFour.erase(std::find(allButFour.begin(), allButFour.end(), "4"));
    std::vector<std::string> unknownToo = chain;
    unknownToo.push_back("12345");
    struct FilterCase {
        const char* name;
        std::vector<std::string> deps;
        const char* shape;  // a piece of the filter text that shows the shape
    } cases[] = {
        {"one id", {"5"}, " in (5)"},
        {"a range and singles", {"1", "2", "3", "4", "5", "6", "9", "11"}, "between 1 and 6 or "},
        {"a range across the gap in the numbering", {"10", "11", "12", "900"}, "between 10 and 900"},
        {"sparse ids", {"1", "3", "5", "9", "900"}, " in (1,3,5,9,900)"},
        {"the complement", allButFour, "(not ("},
        {"every department", chain, " is not null"},
        {"every department and an unknown id", unknownToo, " is not null"},
    };
    for (const FilterCase& c : cases) {
        std::vector<std::string> objects;
        for (const size_t shape : {size_t(1), size_t(4), size_t(10)})  // TR, D and GSD columns
            objects.push_back(ObjOf(kShapes[shape], Join(chain) + ",12345"));
        Compare({c.name, objects, -1, c.deps});
        PatternSelection p(&db, &trRead);
        Configure(p, {c.name, objects, -1, c.deps});
        p.sel.FixDepsParamStr();
        for (int n = 0; n < 3; ++n) EXPECT_THAT(p.sel.DepsFilter(n), ::testing::HasSubstr(c.shape)) << c.name;
    }
    EXPECT_GT(rowCount_, 1000u);
}

TEST_F(StatementEquivalence, EveryWrapperAroundTheCodesItServes) {
    struct Case {
        int detail;
        const char* attrs;
    } cases[] = {
        {0, R"(DOCTYPE="1")"},
        {0, R"(DOCTYPE="3")"},
        {0, R"(DOCTYPE="19")"},
        {0, R"(DOCTYPE="19" КодОперацииВК="71")"},
        {0, R"(DOCTYPE="19" КодОперацииВК="72")"},
        {0, R"(DOCTYPE="11" КодОперацииВК="73")"},
        {0, R"(DOCTYPE="40" КодОперацииВК="91")"},
        {0, R"(DOCTYPE="40" КодОперацииВК="92")"},
        {0, R"(DOCTYPE="40" КодОперацииВК="93")"},
        {0, R"(DOCTYPE="40" КодОперацииВК="94")"},
        {0, R"(DOCTYPE="-4" КодОперацииВК="95")"},
        {0, R"(DOCTYPE="-5" КодОперацииВК="96")"},
        {0, R"(DOCTYPE="40" КодОперацииВК="97")"},
        {0, R"(DOCTYPE="40")"},
        {0, R"(DOCTYPE="-1")"},
        {0, R"(DOCTYPE="20" КодОперацииВК="74")"},
        {1, R"(DOCTYPE="11")"},
        {1, R"(DOCTYPE="12")"},
        {1, R"(DOCTYPE="13")"},
        {1, R"(DOCTYPE="16")"},
        {1, R"(DOCTYPE="20")"},
        {1, R"(DOCTYPE="19" КодОперацииВК="71")"},
        {1, R"(DOCTYPE="40" КодОперацииВК="93")"},
        {1, R"(DOCTYPE="40" КодОперацииВК="94")"},
        {1, R"(DOCTYPE="40" КодОперацииВК="97")"},
        {1, R"(DOCTYPE="40")"},
        {1, R"(DOCTYPE="40" PAYMENTSSTR="2")"},
        {1, R"(DOCTYPE="1")"},
        {2, R"(DOCTYPE="1")"},
        {2, R"(DOCTYPE="6")"},
        {2, R"(DOCTYPE="19" КодОперацииВК="71")"},
        {2, R"(DOCTYPE="19" КодОперацииВК="72")"},
        {2, R"(DOCTYPE="40" КодОперацииВК="97")"},
        {2, R"(DOCTYPE="40" PAYMENTSSTR="1")"},
        {2, R"(DOCTYPE="-1")"},
    };
    for (auto& c : cases) {
        const std::string name = std::to_string(c.detail) + " " + c.attrs;
        Compare({name.c_str(), {Obj(std::string(c.attrs) + R"( DEPSTR="900,901")")}, c.detail, {"900", "901"}});
    }
    // The item detail of several operations over the whole chain, split after
    // the ninth sub-query like a real run's first part.
    const std::vector<std::string> chain = AllDepartments(db);
    const std::string d = Join(chain);
    Compare({"items of the chain",
             {Obj(R"(DOCTYPE="1" DEPSTR=")" + d + "\"", R"(Документ="ДА")"), Obj(R"(DOCTYPE="40" DEPSTR=")" + d + "\""),
              Obj(R"(DOCTYPE="-1" DEPSTR=")" + d + "\""), Obj(R"(DOCTYPE="-4" КодОперацииВК="95" DEPSTR=")" + d + "\"")},
             0,
             chain});
    EXPECT_GT(rowCount_, 1000u);
}

// The pattern's row order applied by the program after fetching against the
// same order as an ORDER BY in the engine, through result preparation and
// FillData (the split statement and its merge included): the same rows in the
// same sequence of order values; rows equal on the order, whose sequence SQL
// leaves open, as the same set. The document total rows are left out: which
// line is a document's last, and whether its lines are contiguous under an
// order that does not separate documents, depends on that open sequence.
class RowOrderEquivalence : public StatementEquivalence {
protected:
    struct OrderCase {
        const char* name;
        std::vector<std::string> objects;
        int detail;
        const char* grouping;  // "" for the default order
    };

    Rows Fill(const OrderCase& c, bool engineOrder, std::vector<size_t>& order) {
        PatternSelection p(&db, &trRead);
        pugi::xml_document params;
        params.load_string(("<ПараметрыВыгрузки><Группировка>" + std::string(c.grouping) +
                            "</Группировка></ПараметрыВыгрузки>").c_str());
        p.sel.FindVarColumn = [](const std::string& name) -> std::optional<std::string> {
            static const std::map<std::string, std::string> vars = {
                {"ОбъектИД", "OBJ_ID"},     {"ДокИДПартии", "IDOC_ID"}, {"ДокИтог", "DOC_TOTAL"},
                {"ДокДата", "DOCDATE"},     {"Подразделение", "DEP_ID"}, {"ТоварКод", "MED_ID"},
                {"СуммаЗакупки", "SSUM"},   {"Количество", "MED_FLOATQTTY"}};
            auto it = vars.find(name);
            return it == vars.end() ? std::nullopt : std::optional<std::string>(it->second);
        };
        const std::vector<std::string> chain = Departments();
        Configure(p, {c.name, c.objects, c.detail, chain});
        p.sel.FParamsNode = params;
        p.params.B_Date = EncodeDate(2024, 3, 1);
        p.params.E_Date = EncodeDate(2024, 3, 31);
        p.sel.prepareData();
        p.sel.qrData.AfterOpen = nullptr;
        p.sel.qrDataExt.AfterOpen = nullptr;
        order = p.sel.OrderColumns();
        for (TIBCQueryEx* q : {&p.sel.qrData, &p.sel.qrDataExt}) {
            if (q->SQL().empty()) continue;
            EXPECT_EQ(q->LocalOrder(), order) << "the order is not the program's own";
            if (!engineOrder) continue;
            q->SetLocalOrder({});
            q->SetSQL(q->SQL() + "\norder by " + p.sel.GetOrderFldList());
            q->Prepare();
        }
        p.sel.ClearDepsParam();
        for (const std::string& d : chain) p.sel.SetDepsParam(d);
        p.sel.FixDepsParamStr();
        p.sel.FillData();
        return RowsInOrder(p.sel.qrData);
    }

    // A quarter of the chain: enough rows and ties, a quarter of the time.
    std::vector<std::string> Departments() {
        std::vector<std::string> chain = AllDepartments(db);
        chain.resize(chain.size() / 4);
        return chain;
    }

    void CompareOrder(const OrderCase& c) {
        SCOPED_TRACE(c.name);
        std::vector<size_t> order;
        Rows own = Fill(c, false, order);
        Rows engine = Fill(c, true, order);
        ASSERT_EQ(own.size(), engine.size());
        ASSERT_GT(own.size(), 0u);
        auto key = [&](const std::vector<std::string>& r) {
            std::vector<std::string> k;
            for (size_t col : order) k.push_back(r[col]);
            return k;
        };
        for (size_t from = 0; from < own.size();) {
            size_t to = from + 1;
            while (to < own.size() && key(own[to]) == key(own[from])) ++to;
            for (size_t k = from; k < to; ++k) ASSERT_EQ(key(own[k]), key(engine[k])) << "row " << k;
            ASSERT_TRUE(to == engine.size() || key(engine[to]) != key(own[from])) << "row " << to;
            Rows a(own.begin() + from, own.begin() + to), b(engine.begin() + from, engine.begin() + to);
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            ASSERT_EQ(a, b) << "rows " << from << " to " << to;
            from = to;
        }
        rowCount_ += own.size();
    }
};

TEST_F(RowOrderEquivalence, ProgramOrderIsTheEnginesOrderBy) {
    const std::string d = "DEPSTR=\"" + Join(Departments()) + "\"";
    // Eleven operations with item detail: the statement splits after the tenth.
    std::vector<std::string> items = {
        Obj(R"(DOCTYPE="1" )" + d, R"(Документ="ДА" ДокументСуммы="ДА")"),
        Obj(R"(DOCTYPE="3" )" + d),
        Obj(R"(DOCTYPE="19" КодОперацииВК="71" )" + d),
        Obj(R"(DOCTYPE="19" КодОперацииВК="72" )" + d),
        Obj(R"(DOCTYPE="11" КодОперацииВК="73" )" + d),
        Obj(R"(DOCTYPE="40" КодОперацииВК="91" )" + d),
        Obj(R"(DOCTYPE="40" КодОперацииВК="97" )" + d),
        Obj(R"(DOCTYPE="40" )" + d),
        Obj(R"(DOCTYPE="20" КодОперацииВК="74" )" + d),
        Obj(R"(DOCTYPE="-4" КодОперацииВК="95" )" + d),
        Obj(R"(DOCTYPE="-1" )" + d, R"(Документ="ДА")"),
    };
    std::vector<std::string> documents;
    for (const Shape& s : kShapes) documents.push_back(ObjOf(s, Join(Departments())));
    CompareOrder({"items, default order, split statement", items, 0, ""});
    CompareOrder({"items by department, date and goods", items, 0, "<Подразделение/><ДокДата/><ТоварКод/>"});
    CompareOrder({"items by quantity", items, 0, "<Количество/><ОбъектИД/>"});
    CompareOrder({"documents by date, department and sum", documents, -1, "<ДокДата/><Подразделение/><СуммаЗакупки/>"});
    EXPECT_GT(rowCount_, 1000u);
}

}  // namespace
}  // namespace lgx::testing
