// The run's departments, the department parameter cycle and the customer
// exporters' filter macros.
#include <cstdint>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "infra/errors.h"
#include "infra/format.h"
#include "host_db.h"
#include "selection/deps_filter.h"
#include "selection_fixture.h"

namespace lgx::testing {
namespace {

using ::testing::HasSubstr;

// Follows department ids from the run's list into the text of the SQL statements. The
// DepartmentParams cases, except the one on exporter macros, load pattern objects, build the SQL
// and then call ClearDepsParam, SetDepsParam for each department and FixDepsParamStr, in that
// order. DepsFilter then reads back the condition of one object, counted from zero; it holds the
// departments that are both set and named in the object's DEPSTR. Two of the Departments cases
// also run the statement on the fixture database, and the DepsFilterText cases call the functions
// that write and find the conditions directly.
TEST(DepartmentParams, OneOpeningForAllDepartments) {
    PatternSelection p;
    p.params.SDeps = "3,7";
    p.Load({Obj(R"(DOCTYPE="1" DEPSTR="7,9")"), Obj(R"(DOCTYPE="1" DEPSTR="1")")});
    p.sel.CreateSQL();
    p.sel.ClearDepsParam();
    p.sel.SetDepsParam("3");
    p.sel.SetDepsParam("7");
    p.sel.FixDepsParamStr();
    // Departments 3 and 7 are set and the object names 7 and 9, so only 7 is in both lists.
    EXPECT_EQ(p.sel.DepsFilter(0), "(TR.DEP_ID in (7))");
    // With no department in common the condition is plainly false: the operation selects nothing,
    // but the statement stays valid SQL, which an empty IN list would not be.
    EXPECT_EQ(p.sel.DepsFilter(1), "1=0");
}

TEST(DepartmentParams, OneFilePerDepartment) {
    PatternSelection p;
    p.params.SingleDepFile = true;
    p.Load({Obj(R"(DOCTYPE="1" DEPSTR="7,9")"), Obj(R"(DOCTYPE="1" DEPSTR="3,7")")});
    p.sel.CreateSQL();
    p.sel.ClearDepsParam();
    p.sel.SetDepsParam("3");
    p.sel.FixDepsParamStr();
    EXPECT_EQ(p.sel.DepsFilter(0), "1=0");
    EXPECT_EQ(p.sel.DepsFilter(1), "(TR.DEP_ID in (3))");
    // department 3 had rows: the parameters start again from empty
    p.sel.ClearDepsParam();
    p.sel.SetDepsParam("7");
    p.sel.FixDepsParamStr();
    // Object 1 names both departments, so a 3 left over from the first round would show here as
    // (3,7).
    EXPECT_EQ(p.sel.DepsFilter(0), "(TR.DEP_ID in (7))");
    EXPECT_EQ(p.sel.DepsFilter(1), "(TR.DEP_ID in (7))");
}

TEST(DepartmentParams, AfterAnEmptyResultTheListGrows) {
    PatternSelection p;
    p.Load({Obj(R"(DOCTYPE="1" DEPSTR="3,7")")});
    p.sel.CreateSQL();
    p.sel.ClearDepsParam();
    p.sel.SetDepsParam("3");
    p.sel.FixDepsParamStr();
    EXPECT_EQ(p.sel.DepsFilter(0), "(TR.DEP_ID in (3))");
    p.sel.SetDepsParam("7");  // no reset after a department without rows
    p.sel.SetDepsParam("3");  // a department named twice is listed once
    // The second call rewrites the condition written by the first one in the same statement, so
    // the SQL need not be created again when the list grows.
    p.sel.FixDepsParamStr();
    EXPECT_EQ(p.sel.DepsFilter(0), "(TR.DEP_ID in (3,7))");
}

// DEPSTR is split at commas and the words are not trimmed: in "3, 7" the second word starts with a
// blank and does not match department 7. In "13,70" the digits 3 and 7 occur only inside longer
// words, so nothing matches.
TEST(DepartmentParams, WordsMatchExactly) {
    PatternSelection p;
    p.Load({Obj(R"(DOCTYPE="1" DEPSTR="3, 7")"), Obj(R"(DOCTYPE="1" DEPSTR="13,70")")});
    p.sel.CreateSQL();
    p.sel.ClearDepsParam();
    p.sel.SetDepsParam("3");
    p.sel.SetDepsParam("7");
    p.sel.FixDepsParamStr();
    EXPECT_EQ(p.sel.DepsFilter(0), "(TR.DEP_ID in (3))");
    EXPECT_EQ(p.sel.DepsFilter(1), "1=0");
}

TEST(DepartmentParams, SplitStatementKeepsLaterParametersInTheSecondQuery) {
    PatternSelection p;
    p.params.TO_Meds = true;
    std::vector<std::string> objs;
    objs.push_back(Obj(R"(DOCTYPE="1" DEPSTR="")"));  // skipped: indexes and counts differ
    for (int k = 0; k < 10; ++k) objs.push_back(Obj(R"(DOCTYPE="1" DEPSTR="5")"));
    p.Load(objs);
    p.sel.CreateSQL();
    const std::string sql = p.sel.qrData.SQL();
    const size_t at = sql.find("#BREAK#");
    ASSERT_NE(at, std::string::npos);
    p.sel.qrData.SetSQL(sql.substr(0, at));
    // The mark is seven characters long; the eighth one skipped is the character that follows it.
    p.sel.qrDataExt.SetSQL(sql.substr(at + 8));
    // The test cuts the statement itself, so it must also set the flag that goes with a second
    // query before the parameters are fixed.
    p.sel.FMultyQuery = true;
    p.sel.ClearDepsParam();
    p.sel.SetDepsParam("5");
    p.sel.FixDepsParamStr();
    EXPECT_EQ(p.sel.DepsFilter(9), "(TR.DEP_ID in (5))");  // ninth included object
    // The blank after the number keeps the search to the opening marker of object 10; the closing
    // marker has no blank there.
    EXPECT_EQ(Count(p.sel.qrData.SQL(), "/*DEPSTR10 "), 0u);
    // Object 10 is the tenth included one and lies behind the break. Its condition must be filled
    // in there, with both markers still around it so that a later round can find it again.
    EXPECT_EQ(Count(p.sel.qrDataExt.SQL(), "/*DEPSTR10 TR.DEP_ID*/(TR.DEP_ID in (5))/*DEPSTR10*/"), 1u);
}

TEST(DepartmentParams, ExporterFilterMacros) {
    PatternSelection p;
    p.params.SDeps = "1,5";
    p.params.SMedKinds = "3";
    p.params.SKkmsExclude = "";
    p.params.B_Date = EncodeDate(2024, 3, 1);
    p.params.E_Date = EncodeDate(2024, 3, 31);
    // No database is given: the query only holds text and macros here and is not opened.
    TIBCQueryEx sum(nullptr, "qrDocSum");
    p.sel.qrData.SetSQL("select * from DOCS D where D.DOCDATE between :B_DATE and :E_DATE &SDEPS &SKKM_EXCLUDE");
    // The two statements differ in their macros, and this one has no date parameters.
    // SetQrDocParams has to fill what each text contains and cope with what it lacks.
    sum.SetSQL("select * from DOCS D inner join MEDICINE MED on 1=1 where 1=1 &SDEPS &SMEDKINDS");
    p.sel.SetQrDocParams(&sum);
    EXPECT_EQ(p.Macro("SDEPS"), " and (D.DEP_ID in (1,5))");
    // An empty exclusion list leaves the macro empty, so no condition is added to the statement.
    EXPECT_EQ(p.Macro("SKKM_EXCLUDE"), "");
    EXPECT_EQ(sum.FindMacro("SMEDKINDS")->value, " and MED.KIND_ID in (3)");
    EXPECT_EQ(sum.FindMacro("SDEPS")->value, " and (D.DEP_ID in (1,5))");
    EXPECT_TRUE(p.sel.qrData.ParamByName("B_DATE").IsDate());

    // The list is pasted into the SQL as text, so anything but integers between commas must raise
    // an error first. The three values try a closing parenthesis, an empty element and a wrong
    // separator.
    for (const char* bad : {"1,5) or (1=1", "1,,5", "1;5"}) {
        p.params.SDeps = bad;
        EXPECT_THROW(p.sel.SetQrDocParams(&sum), ELgxError) << bad;
    }
    // More ids than one IN list may hold: several lists joined by OR.
    p.params.SDeps = "1";
    // Odd ids have no neighbours, so no range can form. From 1 to 3001 there are 1,501 of them:
    // the first 1,500 end at 2999 and fill one list, and 3001 opens the second. The blank after
    // the comma is accepted here, unlike in DEPSTR.
    for (int d = 3; d <= 3001; d += 2) p.params.SDeps += ", " + std::to_string(d);
    p.sel.SetQrDocParams(&sum);
    const std::string many = p.Macro("SDEPS");
    EXPECT_THAT(many, ::testing::StartsWith(" and (D.DEP_ID in (1,3,5,"));
    EXPECT_THAT(many, ::testing::EndsWith(",2999) or D.DEP_ID in (3001))"));
    // Consecutive ids: one range.
    p.params.SDeps = "1";
    for (int d = 2; d <= 1501; ++d) p.params.SDeps += ", " + std::to_string(d);
    p.sel.SetQrDocParams(&sum);
    EXPECT_EQ(p.Macro("SDEPS"), " and (D.DEP_ID between 1 and 1501)");

    // The department list is made valid again so that the error can only come from the exclusion
    // list.
    p.params.SDeps = "1";
    p.params.SKkmsExclude = "2 or 1=1";
    EXPECT_THROW(p.sel.SetQrDocParams(&sum), ELgxError);
}

class Departments : public HostDb {
protected:
    // The documents the operations query finds from 1 to 10 March.
    static std::set<int64_t> DocumentsOfMarch1To10(TIBCQueryEx& q) {
        // Both dates are parameters of the statement and must be set before it is opened.
        q.ParamByName("B_DATE").SetAsDate(EncodeDate(2024, 3, 1));
        q.ParamByName("E_DATE").SetAsDate(EncodeDate(2024, 3, 10));
        q.Open();
        // A document may come back in several rows; the set keeps its id once.
        std::set<int64_t> docs;
        for (q.First(); !q.Eof(); q.Next()) docs.insert(q.FBN("DOC_ID").AsInteger());
        return docs;
    }
};

TEST_F(Departments, NamesAndReportStartDates) {
    PatternSelection p(&db, &trRead);
    // The empty word between the two commas is dropped, while 12345, which the database does not
    // know, keeps its place with an empty name and an empty date.
    p.params.SDeps = "900,,901,12345";
    p.sel.BuildDeps();
    ASSERT_EQ(p.sel.FDeps.size(), 3u);
    EXPECT_EQ(p.sel.FDeps[0].DepId, 900);
    EXPECT_EQ(p.sel.FDeps[0].DepName, "Аптека Эталон");
    EXPECT_EQ(p.sel.FDeps[1].DepName, "Склад Эталон");
    EXPECT_EQ(p.sel.FDeps[2].DepName, "");
    EXPECT_EQ(p.sel.FDeps[2].bDate, DateTime{});
    EXPECT_GT(p.sel.FDeps[0].bDate.days, EncodeDate(2024, 3, 1).days);

    // A word that is not an integer stops the whole list with a conversion error instead of being
    // skipped.
    p.params.SDeps = "900,x";
    EXPECT_THROW(p.sel.BuildDeps(), EConvertError);
}

TEST_F(Departments, GrownListStillSelectsEveryDepartment) {
    PatternSelection p(&db, &trRead);
    p.Load({Obj(R"(DOCTYPE="1" DEPSTR="900,901")"), Obj(R"(DOCTYPE="3" DEPSTR="900,901")")});
    p.sel.CreateSQL();
    p.sel.ClearDepsParam();
    p.sel.SetDepsParam("900");
    p.sel.FixDepsParamStr();
    p.sel.SetDepsParam("901");
    p.sel.FixDepsParamStr();
    EXPECT_EQ(p.sel.DepsFilter(1), "(TR.DEP_ID in (900,901))");
    // Opening the statement shows that the text rewritten twice is still valid SQL and selects
    // documents, not just that the condition reads correctly.
    EXPECT_EQ(DocumentsOfMarch1To10(p.sel.qrData), (std::set<int64_t>{900001, 900012}));
}

// A chain of thousands of departments in one export: ids that follow each
// other among the database's departments go into the statement as one range.
TEST_F(Departments, ChainOfThousandsOfDepartmentsInOneList) {
    PatternSelection p(&db, &trRead);
    std::string deps = "900";
    for (int d = 1000; d <= 4100; ++d) deps += "," + std::to_string(d);
    p.Load({Obj("DOCTYPE=\"1\" DEPSTR=\"" + deps + "\""), Obj("DOCTYPE=\"-1\" DEPSTR=\"" + deps + "\"")});
    p.sel.CreateSQL();
    p.sel.ClearDepsParam();
    // The ids arrive in descending order with 900 last, yet the filter expects an ascending range:
    // the order of the SetDepsParam calls must not matter.
    for (int d = 4100; d >= 1000; --d) p.sel.SetDepsParam(std::to_string(d));
    p.sel.SetDepsParam("900");
    p.sel.FixDepsParamStr();
    // 3,102 ids: 900, then 1000 to 4100 with no department of the database between them.
    EXPECT_EQ(p.sel.DepsFilter(0), "(TR.DEP_ID between 1000 and 4100 or TR.DEP_ID in (900))");
    // This object's operation filters on another column than the first one, so the column has to
    // be kept for each condition separately.
    EXPECT_EQ(p.sel.DepsFilter(1), "(D.DEP_ID between 1000 and 4100 or D.DEP_ID in (900))");
    EXPECT_EQ(DocumentsOfMarch1To10(p.sel.qrData).count(900001), 1u);
    // The list of a second run replaces the first one in the same statement.
    p.sel.ClearDepsParam();
    p.sel.SetDepsParam("1000");
    p.sel.FixDepsParamStr();
    EXPECT_EQ(p.sel.DepsFilter(0), "(TR.DEP_ID in (1000))");
    // Document 900001 belongs to department 900, which is no longer in the list, so it must
    // disappear from the result.
    EXPECT_EQ(DocumentsOfMarch1To10(p.sel.qrData).count(900001), 0u);
}

TEST(DepsFilterText, ListsAndMarkers) {
    EXPECT_EQ(DepsFilterSql("D.DEP_ID", {}), "1=0");
    // The ids stay in the order given and may be negative; this function does not sort, unlike
    // CompactDepsFilterSql.
    EXPECT_EQ(DepsFilterSql("D.DEP_ID", {4, -2}), "(D.DEP_ID in (4,-2))");
    std::vector<int32_t> ids(3001);
    // The ids 0 to 3000 follow each other, yet no range is made here. They are cut into lists of
    // 1,500: 0 to 1499, 1500 to 2999, and 3000 alone.
    for (int k = 0; k < 3001; ++k) ids[k] = k;
    const std::string three = DepsFilterSql("X", ids);
    EXPECT_EQ(Count(three, "X in ("), 3u);
    EXPECT_NE(three.find(",1499) or X in (1500,"), std::string::npos);
    EXPECT_NE(three.find(",2999) or X in (3000))"), std::string::npos);

    // The number 5 is the beginning of 50, so a search that compared only the start of a marker
    // would mix the two conditions up.
    std::string text = "a " + MarkedDepsFilter(5, "TR.DEP_ID", {}) + " b " + MarkedDepsFilter(50, "D.DEP_ID", {7});
    EXPECT_EQ(FindDepsFilter(text, 5), "1=0");
    EXPECT_EQ(FindDepsFilter(text, 50), "(D.DEP_ID in (7))");
    // A missing marker gives no value at all, which keeps it apart from a condition that is
    // present but selects nothing.
    EXPECT_EQ(FindDepsFilter(text, 6), std::nullopt);
    // The call names no column: it is taken from the opening marker, which is why the marker
    // carries it.
    ASSERT_TRUE(ReplaceDepsFilter(text, 5, {1, 2}));
    EXPECT_EQ(text, "a /*DEPSTR5 TR.DEP_ID*/(TR.DEP_ID in (1,2))/*DEPSTR5*/ b /*DEPSTR50 D.DEP_ID*/(D.DEP_ID in (7))/*DEPSTR50*/");
    EXPECT_FALSE(ReplaceDepsFilter(text, 6, {1}));
    // Every branch of a sub-query carries the filter of its operation.
    std::string branches = MarkedDepsFilter(3, "G.DEP_ID", {}) + " union " + MarkedDepsFilter(3, "G.DEP_ID", {});
    ASSERT_TRUE(ReplaceDepsFilter(branches, 3, {8}));
    EXPECT_EQ(Count(branches, "(G.DEP_ID in (8))"), 2u);
}

TEST(DepsFilterText, RangesAndTheComplement) {
    // Neighbours are judged by their place in this list, not by their value: 20, 30 and 40 follow
    // each other here and can form a range.
    const std::vector<int32_t> known = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30, 40, 50};
    struct Case {
        const char* what;
        std::vector<int32_t> ids;
        std::vector<int32_t> known;
        const char* filter;
    } cases[] = {
        {"none", {}, known, "1=0"},
        {"one id", {7}, known, "(X in (7))"},
        {"two neighbours stay a list", {4, 3}, known, "(X in (3,4))"},
        {"three make a range, repeats ignored", {5, 3, 4, 4}, known, "(X between 3 and 5)"},
        {"ranges and singles", {1, 2, 3, 7, 20, 30, 40}, known, "(X between 1 and 3 or X between 20 and 40 or X in (7))"},
        {"a range over sparse numbering", {20, 30, 40, 50}, known, "(X between 20 and 50)"},
        {"the complement is shorter", {1, 2, 3, 4, 6, 7, 8, 9, 10, 20, 40, 50}, known, "(not (X in (5,30)))"},
        {"the complement with a range", {10, 20, 40, 50}, known, "(not (X between 1 and 9 or X in (30)))"},
        {"every department", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30, 40, 50}, known, "(X is not null)"},
        {"every department and an unknown id", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30, 40, 50, 99}, known,
         "(X is not null)"},
        {"an unknown id breaks a run of the left out", {1, 2, 3, 4, 5, 6, 25, 50}, known,
         "(X between 1 and 6 or X in (25,50))"},
        {"without the database's list: consecutive integers only", {20, 30, 40, 1, 2, 3}, {},
         "(X between 1 and 3 or X in (20,30,40))"},
        {"without the database's list: never the complement", {1, 2, 4, 5, 7, 8}, {}, "(X in (1,2,4,5,7,8))"},
        {"extreme ids", {INT32_MAX, INT32_MIN, INT32_MAX - 1}, {}, "(X in (-2147483648,2147483646,2147483647))"},
    };
    // Take the case with an unknown id: 7, 8, 9, 10, 20, 30 and 40 are left out, but a single
    // range from 7 to 40 would also exclude the wanted 25. The left-out run must break there, the
    // complement is no longer shorter, and the direct form is used. The last case also shows that
    // looking for a neighbour of INT32_MAX must not overflow.
    for (const Case& c : cases) EXPECT_EQ(CompactDepsFilterSql("X", c.ids, c.known), c.filter) << c.what;
    // Singles past the engine's limit of one list still split.
    std::vector<int32_t> even(3001);
    // Even numbers are never consecutive integers, and without the database's list nothing else
    // joins them, so all 3,001 remain singles.
    for (int k = 0; k < 3001; ++k) even[k] = 2 * k;
    EXPECT_EQ(Count(CompactDepsFilterSql("X", even, {}), "X in ("), 3u);
}

}  // namespace
}  // namespace lgx::testing
