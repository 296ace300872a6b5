// Result preparation on the generated host database: split, row order,
// merging of the second part, document total rows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "infra/errors.h"
#include "infra/format.h"
#include "host_db.h"
#include "selection_fixture.h"

namespace lgx::testing {
namespace {

using ::testing::EndsWith;

// Run takes a pattern through the whole preparation in the order the steps depend on: load, build
// the statement, add the row order, bind the departments, fetch. It returns the row count from
// FillData and lets errors of any step reach the test.
class ResultPrep : public HostDb {
protected:
    // Loads the objects with the given grouping, builds, prepares and fills
    // for department 900, 01.03-11.03.2024.
    int64_t Run(PatternSelection& p, const std::vector<std::string>& objs, const std::string& grouping = "") {
        p.Load(objs);
        // FParamsNode is only a handle into this document, so the document is a fixture member
        // that outlives Run. Another Run reloads it and invalidates the handle given to an earlier
        // selection.
        pdoc.load_string(("<ПараметрыВыгрузки><Группировка>" + grouping + "</Группировка></ПараметрыВыгрузки>").c_str());
        p.sel.FParamsNode = pdoc;
        // The two ways a name can fail are both covered: a name outside the map gives nullopt, and
        // "Пусто" maps to a column the result does not have.
        p.sel.FindVarColumn = [](const std::string& name) -> std::optional<std::string> {
            static const std::map<std::string, std::string> vars = {
                {"ОбъектИД", "OBJ_ID"}, {"ДокИДПартии", "IDOC_ID"}, {"ДокИтог", "DOC_TOTAL"}, {"ДокНом", "docno"},
                {"ТоварКод", "MED_ID"},
                {"Пусто", "NO_SUCH_COLUMN"}};
            auto it = vars.find(name);
            if (it == vars.end()) return std::nullopt;
            return it->second;
        };
        p.params.B_Date = EncodeDate(2024, 3, 1);
        p.params.E_Date = EncodeDate(2024, 3, 11);
        p.sel.CreateSQL();
        p.sel.prepareData();
        p.sel.ClearDepsParam();
        p.sel.SetDepsParam("900");
        p.sel.FixDepsParamStr();
        return p.sel.FillData();
    }
    pugi::xml_document pdoc;
};

TEST_F(ResultPrep, OrderWithoutGroupingByNumberAndDate) {
    PatternSelection p(&db, &trRead);
    Run(p, {Obj(R"(DOCTYPE="1" DEPSTR="900")"), Obj(R"(DOCTYPE="11" DEPSTR="900")")});
    EXPECT_FALSE(p.sel.FMultyQuery);
    // A text leads the order: the engine orders by its collation.
    EXPECT_THAT(p.sel.qrData.SQL(), EndsWith("\norder by 4,5"));
    // Exactly one side sorts: when the statement carries an "order by", the program's own order
    // stays empty.
    EXPECT_TRUE(p.sel.qrData.LocalOrder().empty());
    TIBCQueryEx& q = p.sel.qrData;
    ASSERT_EQ(q.RecordCount(), 2u);
    EXPECT_EQ(q.FBN("DOCNO").AsString(), "В-1");
    EXPECT_EQ(q.RecNo(), 1);
}

TEST_F(ResultPrep, GroupingNames) {
    {
        PatternSelection p(&db, &trRead);
        // "docno" resolves to column 4 despite its lower case, so column names are matched without
        // regard to case. The numbers in "order by" count from 1 and follow the sequence of the
        // grouping elements.
        Run(p, {Obj(R"(DOCTYPE="1" DEPSTR="900")")}, "<ДокНом/><ОбъектИД/>");
        EXPECT_THAT(p.sel.qrData.SQL(), EndsWith("\norder by 4,1"));
    }
    struct Case {
        const char* grouping;
        const char* message;
    } cases[] = {{"<Неизвестно/>", "Не найден параметр :Неизвестно"},
                 {"<Пусто/>", "Не найдено поле :NO_SUCH_COLUMN"}};
    for (auto& c : cases) {
        PatternSelection p(&db, &trRead);
        try {
            Run(p, {Obj(R"(DOCTYPE="1" DEPSTR="900")")}, c.grouping);
            ADD_FAILURE() << "no error";
        } catch (const ELgxError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

struct Row {
    int64_t obj, doc, total;
    std::string ssum;  // MED_SSUM as text, "" for null
    bool hasMed;
    friend bool operator==(const Row&, const Row&) = default;
};
void PrintTo(const Row& r, std::ostream* os) {
    *os << "{" << r.obj << "," << r.doc << "," << r.total << ",\"" << r.ssum << "\"," << r.hasMed << "}";
}

// Reads the result from its first row and leaves the cursor at the end, so a caller that needs a
// position must call First again.
std::vector<Row> Rows(TIBCQueryEx& q) {
    std::vector<Row> out;
    for (q.First(); !q.Eof(); q.Next()) {
        TField& s = q.FBN("MED_SSUM");
        out.push_back({q.FBN("OBJ_ID").AsInteger(), q.FBN("IDOC_ID").AsInteger(), q.FBN("DOC_TOTAL").AsInteger(),
                       s.IsNull() ? "" : FormatFloat("0.00", DecimalToDouble(s.AsDecimal())), !q.FBN("MED_ID").IsNull()});
    }
    return out;
}

TEST_F(ResultPrep, DocumentTotalRows) {
    PatternSelection p(&db, &trRead);
    p.params.TO_Meds = true;
    const int64_t n = Run(p, {Obj(R"(DOCTYPE="1" DEPSTR="900")", R"(Документ="ДА" ДокументСуммы="ДА")"),
                              Obj(R"(DOCTYPE="11" DEPSTR="900")"),
                              Obj(R"(DOCTYPE="20" DEPSTR="900")", R"(Документ="ДА")")});
    // Numbers only: the program orders the fetched rows, the engine sorts nothing.
    EXPECT_EQ(p.sel.qrData.LocalOrder(), (std::vector<size_t>{0, 97, 98}));
    EXPECT_EQ(p.sel.qrData.SQL().find("order by"), std::string::npos);
    // DOC_TOTAL is 0 for a line of an operation without totals, 1 for a line of a totalled
    // document and 2 for the total row itself, which has no goods. Here 400,00 and 500,00 give
    // 900,00, and four lines plus two totals make six rows.
    std::vector<Row> expect = {
        {0, 900001, 1, "400,00", true}, {0, 900001, 1, "500,00", true}, {0, 900001, 2, "900,00", false},
        {1, 900017, 0, "100,00", true},  // "Документ" not "ДА": no total row
        {2, 900008, 1, "100,00", true}, {2, 900008, 2, "", false},  // no sums asked
    };
    std::vector<Row> got = Rows(p.sel.qrData);
    ASSERT_EQ(got.size(), expect.size());
    // the order of a document's lines is not fixed
    if (got[0].ssum > got[1].ssum) std::swap(got[0], got[1]);
    EXPECT_EQ(got, expect);
    EXPECT_EQ(n, 6);
    EXPECT_THAT(p.log, ::testing::Contains("Подготовка итоговых данных по операциям Документ=\"ДА\" ..."));
    // the total row keeps the document's columns
    TIBCQueryEx& q = p.sel.qrData;
    q.First();
    q.Next();
    q.Next();
    EXPECT_EQ(q.FBN("DOC_TOTAL").AsInteger(), 2);
    EXPECT_EQ(q.FBN("DOCNO").AsString(), "П-1");
    EXPECT_EQ(q.FBN("KIND_NAME").AsString(), "Аптечный ассортимент");
}

TEST_F(ResultPrep, OtherOperationsLinesDoNotBreakADocument) {
    // Two receipt operations, only the first with "Документ" = "ДА", grouped by
    // document and goods: their lines alternate, the document keeps one total.
    PatternSelection p(&db, &trRead);
    p.params.TO_Meds = true;
    // Both operations select document 900001 with its two lines, so four lines and one total are
    // expected.
    const int64_t n = Run(p, {Obj(R"(DOCTYPE="1" DEPSTR="900")", R"(Документ="ДА" ДокументСуммы="ДА")"),
                              Obj(R"(DOCTYPE="1" DEPSTR="900")")},
                          "<ДокИДПартии/><ТоварКод/>");
    std::vector<Row> rows = Rows(p.sel.qrData);
    ASSERT_EQ(n, 5);
    ASSERT_EQ(rows.size(), 5u);
    std::vector<size_t> totals;
    size_t lastLine = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].doc, 900001);
        if (rows[i].total == 2) totals.push_back(i);
        // Lines of the second operation carry 0, so this finds the last line of the first
        // operation only.
        if (rows[i].total == 1) lastLine = i;
    }
    ASSERT_EQ(totals.size(), 1u);
    // The sum covers the first operation's lines alone; adding the second operation's copies would
    // give 1800,00.
    EXPECT_EQ(rows[totals[0]], (Row{0, 900001, 2, "900,00", false}));
    EXPECT_EQ(totals[0], lastLine + 1);  // right after the document's last line
}

TEST_F(ResultPrep, FloatingColumnsAreRoundedHalfUpToKopecks) {
    // Each case is one document of one line; its total holds the line rounded.
    struct Case {
        const char* value;  // double precision literal
        const char* total;
    } cases[] = {
        {"0.015", "0,01"},  // the double lies below the half
        {"-0.015", "-0,01"},
        {"0.045", "0,04"},
        {"0.125", "0,13"},  // an exact half goes away from zero
        {"-0.375", "-0,38"},
        {"1.005", "1,00"},
        {"2.5", "2,50"},
    };
    std::string sql;
    // Every value gets its own IDOC_ID, from 1 up, so no two cases share a total.
    for (size_t k = 0; k < std::size(cases); ++k)
        sql += (k ? " union all " : "") + std::string("select ") + std::to_string(k + 1) +
               " as IDOC_ID, cast(" + cases[k].value + " as double precision) as MED_SSUM from RDB$DATABASE";
    PatternSelection p(&db, &trRead);
    p.params.TO_Meds = true;
    p.params.B_Date = EncodeDate(2024, 3, 1);
    p.params.E_Date = EncodeDate(2024, 3, 11);
    TIBCQueryEx& q = p.sel.qrData;
    // The constant 1 in DOC_TOTAL and DOC_TOTAL_SUM requests a total with sums for each document.
    // The where clause carries the period parameters yet keeps all rows, as 1 March is before 11
    // March, and "order by 2" keeps the documents in case order.
    q.SetSQL("select 0 as OBJ_ID, L.IDOC_ID, 1 as DOC_TOTAL, 1 as DOC_TOTAL_SUM, L.MED_SSUM from (" + sql +
             ") L where cast(:B_Date as date) <= cast(:E_Date as date) order by 2");
    ASSERT_EQ(p.sel.FillData(), int64_t(2 * std::size(cases)));
    q.First();
    for (const auto& c : cases) {
        // Rows come in pairs of line and total. This step moves from the line to its total, and
        // the one at the end of the loop moves on to the next document's line.
        q.Next();
        ASSERT_EQ(q.FBN("DOC_TOTAL").AsInteger(), 2) << c.value;
        EXPECT_EQ(FormatFloat("0.00", DecimalToDouble(q.FBN("MED_SSUM").AsDecimal())), c.total) << c.value;
        q.Next();
    }
}

TEST_F(ResultPrep, SplitStatementIsMergedPartAfterPart) {
    PatternSelection p(&db, &trRead);
    p.params.TO_Meds = true;
    std::vector<std::string> objs;
    for (int k = 0; k < 10; ++k) objs.push_back(Obj(R"(DOCTYPE="1" DEPSTR="900")", R"(Документ="ДА" ДокументСуммы="ДА")"));
    objs.push_back(Obj(R"(DOCTYPE="20" DEPSTR="900")", R"(Документ="ДА" ДокументСуммы="ДА")"));
    const int64_t n = Run(p, objs);
    EXPECT_TRUE(p.sel.FMultyQuery);
    std::vector<Row> rows = Rows(p.sel.qrData);
    // Ten receipts give two lines and a total each, and the write-off gives one line and a total:
    // 32 rows.
    ASSERT_EQ(n, 10 * 3 + 2);  // every operation totals its own documents
    ASSERT_EQ(rows.size(), size_t(n));
    // Operation k fills rows 3k to 3k+2, so its total is at 3k+2, for example row 26 for k = 8.
    // The rows from 27 on are checked singly because there the last receipt meets the eleventh
    // operation.
    for (int k = 0; k < 9; ++k) EXPECT_EQ(rows[3 * k + 2], (Row{k, 900001, 2, "900,00", false}));
    EXPECT_EQ(rows[27].obj, 9);
    EXPECT_EQ(rows[28].total, 1);
    EXPECT_EQ(rows[29], (Row{9, 900001, 2, "900,00", false}));
    EXPECT_EQ(rows[30], (Row{10, 900008, 1, "100,00", true}));
    EXPECT_EQ(rows[31], (Row{10, 900008, 2, "100,00", false}));
    p.sel.qrData.First();
    EXPECT_EQ(p.sel.qrData.RecNo(), 1);
}

TEST_F(ResultPrep, CustomerStatement) {
    PatternSelection p(&db, &trRead);
    // The pieces must be joined with a separator, or "D" and "where" would run together. The field
    // count is read without opening the query, so SetQr has to prepare it.
    TExportSelection::SetQr(p.sel.qrData, {"select D.DOC_ID from DOCS D", "where D.DOCDATE between :B_date and :E_date"});
    EXPECT_EQ(p.sel.qrData.FieldCount(), 1u);
    try {
        TExportSelection::SetQr(p.sel.qrData, {"select NO_SUCH from DOCS"});
        ADD_FAILURE() << "no error";
    } catch (const ELgxError& e) {
        EXPECT_THAT(e.what(), ::testing::StartsWith("Ошибка подготовки запроса :  qrData "));
    }
}

TEST_F(ResultPrep, EmptyStatementFailsToPrepare) {
    PatternSelection p(&db, &trRead);
    // The object's own department list is empty, and passing department 900 to the run does not
    // make up for it.
    EXPECT_THROW(Run(p, {Obj(R"(DOCTYPE="1" DEPSTR="")")}), ELgxError);
}

}  // namespace
}  // namespace lgx::testing
