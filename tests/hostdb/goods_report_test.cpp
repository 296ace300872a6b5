// Goods reports of the host database: PR_TOV creates, recalculates and fills them as the
// goods-report control expects, and changes of documents make them stale.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hostdb_db.h"
#include "infra/db/db_error.h"
#include "support/temp_dir.h"

namespace hostdb::test {
namespace {

using lgx::Value;

// A private copy of the shared database for a test that changes it.
class CopyDb {
public:
    // Copying fails with an exception if the shared file is missing or the target exists, so a
    // test stops here instead of running on a wrong file. dir_ is declared before path_, so the
    // directory is there before this body runs. Tests declare their Db after the CopyDb, which
    // destroys the connection before the directory object.
    CopyDb() {
        std::filesystem::copy_file(SharedDatabase(), dir_ / "host.fdb");
        path_ = dir_ / "host.fdb";
    }
    // The reference is valid as long as the CopyDb lives.
    const std::string& path() const { return path_; }

private:
    lgx::test::TempDir dir_;
    std::string path_;
};

// Builds one text per report line, so a whole report compares as a list of strings. Concatenating
// a null gives null in SQL, so the columns that may be empty are wrapped in coalesce; without it
// one missing subtype would blank the whole row. A line without a document shows its date instead:
// "1|1|40/42|2024-03-03|1|10.00|..." is section 1, record type 1, type 40, subtype 42, payment 1,
// rate 10.
const char* kLineText =
    "select TI.SECTION || '|' || TI.RECTYPE || '|' || TI.DOCTYPE || '/' || coalesce(TI.SUBTYPE, '-') || '|' || "
    "coalesce(cast(TI.DOC_ID as varchar(20)), cast(TI.DOCDATE as varchar(10))) || '|' || coalesce(TI.PAYMENT_ID, '-') || '|' || TI.NDS || '|' || "
    "TI.SSUM || ' ' || TI.SNDSSUM || ' ' || TI.RSUM || ' ' || TI.ASUM || ' ' || TI.DISCSUM || ' ' || "
    "TI.NDSSUM || ' ' || TI.RATESUM || '|' || TI.CACHE_PAY || ' ' || TI.E_PAY || ' ' || TI.AVANS_PAY "
    "from TOV_ITEMS TI inner join TOV_REPORTS TR on TR.REP_ID = TI.REP_ID "
    "where TR.DEP_ID = :DEP and TR.END_DATE = :E "
    "order by TI.SECTION, TI.DOCDATE, TI.DOCTYPE, TI.SUBTYPE, TI.PAYMENT_ID, TI.SALETYPE_ID, TI.RECTYPE, TI.NDS";

// The department is bound as a parameter, while the end date replaces the first ":E" as a quoted
// literal. endDate therefore has to be a plain date text such as 2024-03-10. If ":E" vanished from
// kLineText, replace would throw out_of_range.
std::vector<std::string> Lines(Db& db, int dep, const std::string& endDate) {
    std::string sql = kLineText;
    auto q = db.Query(sql.replace(sql.find(":E"), 2, "'" + endDate + "'"), {Value(dep)});
    std::vector<std::string> out;
    for (q->First(); !q->Eof(); q->Next()) out.push_back(q->Fields(0).AsString());
    return out;
}

// The sums documented in hostdb/fixture.sql.
TEST(GoodsReport, FixtureReportsHoldTheKnownSums) {
    // The closing lines of section 3 follow from the others. At rate 20 SSUM is 500 + 100 + 100 in
    // section 1 minus six lines of 100 in section 2, which leaves 100. At rate 10 both sections
    // give 440, and the zero line is still written. The 500.00 line of subtype 47 has rate 0 and
    // gets no closing line.
    Db db(SharedDatabase());
    // The two lines of 2024-03-06 belong together. Record type 1 holds RSUM 120 less a discount of
    // 60, so RATESUM is 60 - 80 - 8 = -28. Record type 2 adds ASUM 60 with discount -60 and no
    // payment, which brings the pair back to 120.
    const std::vector<std::string> first = {
        "1|1|1/-|900001|-|10.00|400.00 40.00 600.00 600.00 0.00 54.55 160.00|0.00 0.00 0.00",
        "1|1|1/-|900001|-|20.00|500.00 100.00 750.00 750.00 0.00 125.00 150.00|0.00 0.00 0.00",
        "1|1|40/42|2024-03-03|1|10.00|40.00 4.00 60.00 60.00 0.00 5.45 16.00|60.00 0.00 0.00",
        "1|1|19/191|900009|-|20.00|100.00 20.00 150.00 150.00 0.00 25.00 30.00|0.00 0.00 0.00",
        "1|1|2/-|900016|-|20.00|100.00 20.00 180.00 180.00 0.00 30.00 60.00|0.00 0.00 0.00",
        "2|1|40/40|2024-03-02|1|10.00|80.00 8.00 120.00 120.00 0.00 10.91 32.00|120.00 0.00 0.00",
        "2|1|40/40|2024-03-02|2|20.00|100.00 20.00 150.00 135.00 15.00 22.50 15.00|0.00 135.00 0.00",
        "2|1|40/40|2024-03-02|8|10.00|40.00 4.00 60.00 60.00 0.00 5.45 16.00|0.00 60.00 0.00",
        "2|1|40/40|2024-03-02|8|20.00|100.00 20.00 150.00 150.00 0.00 25.00 30.00|100.00 50.00 0.00",
        "2|1|20/301|900008|-|20.00|100.00 20.00 150.00 150.00 0.00 25.00 30.00|0.00 0.00 0.00",
        "2|1|19/191|900009|-|10.00|40.00 4.00 60.00 60.00 0.00 5.45 16.00|0.00 0.00 0.00",
        "2|1|40/40|2024-03-06|1|10.00|80.00 8.00 120.00 60.00 60.00 5.45 -28.00|60.00 0.00 0.00",
        "2|2|40/40|2024-03-06|1|10.00|0.00 0.00 0.00 60.00 -60.00 5.45 60.00|0.00 0.00 0.00",
        "2|1|13/-|900011|-|20.00|100.00 20.00 150.00 150.00 0.00 25.00 30.00|0.00 0.00 0.00",
        "2|1|40/47|2024-03-08|2|0.00|0.00 0.00 500.00 500.00 0.00 0.00 500.00|0.00 500.00 0.00",
        "2|1|40/40|2024-03-09|8|10.00|200.00 20.00 300.00 300.00 0.00 27.27 80.00|0.00 0.00 300.00",
        "2|1|40/40|2024-03-09|8|20.00|100.00 20.00 150.00 150.00 0.00 25.00 30.00|0.00 0.00 150.00",
        "2|1|12/-|900015|-|20.00|100.00 20.00 150.00 150.00 0.00 25.00 30.00|0.00 0.00 0.00",
        "3|1|0/-|2024-03-10|-|10.00|0.00 0.00 0.00 0.00 0.00 0.00 0.00|0.00 0.00 0.00",
        "3|1|0/-|2024-03-10|-|20.00|100.00 20.00 180.00 180.00 0.00 30.00 60.00|0.00 0.00 0.00",
    };
    EXPECT_EQ(Lines(db, 900, "2024-03-10"), first);
    // The opening lines of section 0 repeat the closing sums of the previous report under the new
    // start date. The single outgoing line takes the remaining 100.00 20.00 180.00, so both
    // closing lines are zero but present.
    const std::vector<std::string> second = {
        "0|1|0/-|2024-03-11|-|10.00|0.00 0.00 0.00 0.00 0.00 0.00 0.00|0.00 0.00 0.00",
        "0|1|0/-|2024-03-11|-|20.00|100.00 20.00 180.00 180.00 0.00 30.00 60.00|0.00 0.00 0.00",
        "2|1|11/111|900017|-|20.00|100.00 20.00 180.00 180.00 0.00 30.00 60.00|0.00 0.00 0.00",
        "3|1|0/-|2024-03-20|-|10.00|0.00 0.00 0.00 0.00 0.00 0.00 0.00|0.00 0.00 0.00",
        "3|1|0/-|2024-03-20|-|20.00|0.00 0.00 0.00 0.00 0.00 0.00 0.00|0.00 0.00 0.00",
    };
    EXPECT_EQ(Lines(db, 900, "2024-03-20"), second);
    // Department 901 has no opening line. Its one incoming line carries the same sums as the type
    // 13 line of department 900, and the closing line equals it.
    const std::vector<std::string> other = {
        "1|1|3/-|900012|-|20.00|100.00 20.00 150.00 150.00 0.00 25.00 30.00|0.00 0.00 0.00",
        "3|1|0/-|2024-03-10|-|20.00|100.00 20.00 150.00 150.00 0.00 25.00 30.00|0.00 0.00 0.00",
    };
    EXPECT_EQ(Lines(db, 901, "2024-03-10"), other);
}

// Every line of every generated report keeps the sum rule the export relies on.
TEST(GoodsReport, EveryLineKeepsTheSumRule) {
    Db db(SharedDatabase());
    // These checks count the lines that break a rule. A null operand makes the comparison unknown,
    // so such a line is not counted.
    EXPECT_EQ(db.Scalar("select count(*) from TOV_ITEMS where ASUM <> RSUM - DISCSUM"), "0");
    EXPECT_EQ(db.Scalar("select count(*) from TOV_ITEMS where SECTION in (1, 2) and RATESUM <> ASUM - SSUM - SNDSSUM"), "0");
    // The three payment columns split ASUM: the fixture line of 150.00 is paid as 100.00 + 50.00 +
    // 0.00. Record type 2 is left out because its ASUM has no payment behind it.
    EXPECT_EQ(db.Scalar("select count(*) from TOV_ITEMS where DOCTYPE = 40 and RECTYPE = 1 "
                        "and CACHE_PAY + E_PAY + AVANS_PAY <> ASUM"), "0");
    EXPECT_EQ(db.Scalar("select count(*) from TOV_ITEMS where (DOCTYPE <> 40 or RECTYPE = 2) "
                        "and (CACHE_PAY <> 0 or E_PAY <> 0 or AVANS_PAY <> 0)"), "0");
    EXPECT_EQ(db.Scalar("select count(*) from TOV_ITEMS where NDS not in (0, 10, 18, 20)"), "0");
    // VAT of a line stays within a kopeck per source line of the VAT its retail sum holds.
    EXPECT_EQ(db.Scalar("select count(*) from TOV_ITEMS where SECTION in (1, 2) and RECTYPE = 1 "
                        "and abs(NDSSUM - ASUM * NDS / (100 + NDS)) > 0.01 * 50"), "0");
    // Without a line of record type 2 the conditions on RECTYPE above would pass with nothing to
    // test.
    EXPECT_NE(db.Scalar("select count(*) from TOV_ITEMS where RECTYPE = 2"), "0");
}

TEST(GoodsReport, StaleReportsAreFoundAndRecalculatedToCurrent) {
    CopyDb copy;
    Db db(copy.path());
    // A report counts as stale when STATUS is 0 and one of its lines is dated within the period.
    // max returns a single report per department, even if several are stale.
    const std::string testTO =
        "select TR.DEP_ID, max(TR.REP_ID) as ERRREP_ID from TOV_REPORTS TR inner join TOV_ITEMS TI on "
        "TI.REP_ID = TR.REP_ID where TI.DOCDATE between :B_DATE and :E_DATE and TR.STATUS = 0 and "
        "TR.DEP_ID in (1,2,3,4,5,6,7,8,9,10,11,12,900,901) group by 1";
    const std::vector<Value> period = {Value(Date(2024, 3, 1)), Value(Date(2024, 3, 31))};
    auto q = db.Query(testTO, period);
    std::vector<int64_t> deps, reps;
    for (q->First(); !q->Eof(); q->Next()) {
        deps.push_back(q->Fields(0).AsInteger());
        reps.push_back(q->Fields(1).AsInteger());
    }
    EXPECT_EQ(deps, (std::vector<int64_t>{2, 6, 10}));
    // Kind 0 recalculates the report given by its id, so the department and end date are passed as
    // null.
    for (int64_t rep : reps) {
        db.Exec("EXECUTE PROCEDURE PR_TOV(:UKIND, :OLD_REP_ID, :DEP_ID, :END_DATE)",
                {Value(0), Value(rep), Value(), Value()});
        EXPECT_EQ(db.Scalar("select STATUS from TOV_REPORTS where REP_ID = :R", {Value(rep)}), "1");
    }
    // Since the query shows just the newest stale report of a department, the empty result also
    // proves that no older one was hidden behind it.
    EXPECT_TRUE(db.Query(testTO, period)->IsEmpty());
}

TEST(GoodsReport, MissingReportIsCreatedFromTheDayAfterTheLastOne) {
    CopyDb copy;
    Db db(copy.path());
    // The date condition stands in the ON clause on purpose. In WHERE it would drop departments
    // without a matching report; here they stay with a null REP_ID, which count skips, giving 0.
    const std::string count =
        "select count(TR.REP_ID) as RCOUNT, DEP.DEP_ID from DEPARTMENT DEP left outer join TOV_REPORTS TR on "
        "TR.DEP_ID = DEP.DEP_ID and TR.END_DATE >= :E_DATE where DEP.DEP_ID in (1,3,8) group by DEP.DEP_ID";
    auto before = db.Query(count, {Value(Date(2024, 3, 31))});
    std::vector<std::string> rows;
    for (before->First(); !before->Eof(); before->Next())
        rows.push_back(before->Fields(1).AsString() + ":" + before->Fields(0).AsString());
    // Department 1 already has a report reaching 31 March, while 3 and 8 have none, so department
    // 3 can take a new one below.
    EXPECT_EQ(rows, (std::vector<std::string>{"1:1", "3:0", "8:0"}));

    EXPECT_EQ(db.Scalar("select pr.start_date from PR_TOV_GET_STARTDATE(:Dep_id) pr", {Value(3)}), "21.03.2024");
    // The query object is used directly because the new report's id comes back as the output
    // parameter REP_ID, which is not among the placeholders of the statement. Autocommit is off
    // and nothing commits, so the checks below read through the same db.
    lgx::TIBCQueryEx calc(&db.conn, "spDoCalc");
    calc.SetAutoCommit(false);
    calc.SetSQL("EXECUTE PROCEDURE PR_TOV(:UKIND, :OLD_REP_ID, :DEP_ID, :END_DATE)");
    calc.ExecWP({Value(1), Value(), Value(3), Value(Date(2024, 3, 31))});
    int64_t id = calc.ParamByName("REP_ID").AsInteger();
    // The start date equals the one PR_TOV_GET_STARTDATE gave. The date text differs because here
    // the server joins the dates into a string, as 2024-03-21.
    EXPECT_EQ(db.Scalar("select REP_NUM || ' ' || START_DATE || ' ' || END_DATE || ' ' || STATUS from TOV_REPORTS "
                        "where REP_ID = :R", {Value(id)}),
              "3 2024-03-21 2024-03-31 1");
    EXPECT_NE(db.Scalar("select count(*) from TOV_ITEMS where REP_ID = :R and SECTION in (1, 2)", {Value(id)}), "0");
    // Creating the report must also mark the documents it took in: none of department 3 with
    // STATUS 2 may keep TOV_STATE 0.
    EXPECT_EQ(db.Scalar("select count(*) from DOCS where DEP_ID = 3 and STATUS = 2 and TOV_STATE = 0"), "0");
}

TEST(GoodsReport, WrongCallsRaiseTheProcedureException) {
    // The shared database is enough here, since each call is expected to fail before it changes
    // anything.
    Db db(SharedDatabase());
    struct Case {
        std::vector<Value> args;
        const char* text;
    };
    // The first case asks department 1 for a report ending on 15 March, although its existing
    // reports already run to the end of the month. The others use an unknown report id, an unknown
    // department and a kind other than 0 or 1.
    const Case cases[] = {
        {{Value(1), Value(), Value(1), Value(Date(2024, 3, 15))}, "Дата окончания товарного отчёта раньше даты его начала"},
        {{Value(0), Value(999999), Value(), Value()}, "Товарный отчёт не найден"},
        {{Value(1), Value(), Value(4242), Value(Date(2024, 4, 30))}, "Отдел не найден"},
        {{Value(2), Value(), Value(1), Value(Date(2024, 4, 30))}, "Неизвестный вид расчёта"},
    };
    for (const auto& c : cases) {
        try {
            db.Exec("EXECUTE PROCEDURE PR_TOV(:UKIND, :OLD_REP_ID, :DEP_ID, :END_DATE)", c.args);
            // ADD_FAILURE records the missing error and lets the loop go on to the remaining
            // cases.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const lgx::EDbError& e) {
            // Firebird reports SQL code -836 for an exception raised by a procedure, which
            // separates these from syntax or connection errors. The text is searched for, not
            // compared, because the message may hold more than it.
            EXPECT_EQ(e.SqlCode(), -836) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
        }
    }
}

TEST(GoodsReport, ChangedDocumentsMakeTheirReportStaleAndRecalculationRestoresIt) {
    CopyDb copy;
    Db db(copy.path());
    // Line count and total ASUM serve as a fingerprint of the report, compared again after the
    // recalculation.
    const std::string before = db.Scalar("select count(*) || ' ' || sum(ASUM) from TOV_ITEMS TI inner join TOV_REPORTS TR "
                                         "on TR.REP_ID = TI.REP_ID where TR.DEP_ID = 1 and TR.END_DATE = '2024-03-10'");
    db.Exec("update DOCS set STATUS = 1 where DOC_ID = (select min(DOC_ID) from DOCS where DEP_ID = 1 and "
            "DOCDATE = '2024-03-05' and DOCTYPE = 40 and STATUS = 2)");
    EXPECT_EQ(db.Scalar("select STATUS from TOV_REPORTS where DEP_ID = 1 and END_DATE = '2024-03-10'"), "0");
    // The next report keeps STATUS 1, so a change marks the report whose period holds the document
    // and not its neighbours.
    EXPECT_EQ(db.Scalar("select STATUS from TOV_REPORTS where DEP_ID = 1 and END_DATE = '2024-03-20'"), "1");
    // This puts back exactly the document changed above as long as the fixture has no other with
    // STATUS 1 under this filter; otherwise the final totals would differ.
    db.Exec("update DOCS set STATUS = 2 where DEP_ID = 1 and DOCDATE = '2024-03-05' and STATUS = 1 and DOCTYPE = 40");
    const std::string rep = db.Scalar("select REP_ID from TOV_REPORTS where DEP_ID = 1 and END_DATE = '2024-03-10'");
    db.Exec("EXECUTE PROCEDURE PR_TOV(0, :R, null, null)", {Value(int64_t(std::stoll(rep)))});
    EXPECT_EQ(db.Scalar("select STATUS from TOV_REPORTS where REP_ID = :R", {Value(int64_t(std::stoll(rep)))}), "1");
    EXPECT_EQ(db.Scalar("select count(*) || ' ' || sum(ASUM) from TOV_ITEMS where REP_ID = :R", {Value(int64_t(std::stoll(rep)))}),
              before);
    // A changed line counts as well.
    db.Exec("update DOCITEM set USUM = 0 where DOC_ID = 900001 and NUM = 1");
    EXPECT_EQ(db.Scalar("select STATUS from TOV_REPORTS where DEP_ID = 900 and END_DATE = '2024-03-10'"), "0");
}

TEST(GoodsReport, ReturnsMergeIntoSalesWhenNotKeptSeparate) {
    CopyDb copy;
    Db db(copy.path());
    // This setting is read during calculation, so the existing report shows the change only after
    // PR_TOV runs again.
    db.Exec("update ORGANIZATION set TOV_RETURN_SEPARATE = 0");
    const std::string rep = db.Scalar("select REP_ID from TOV_REPORTS where DEP_ID = 900 and END_DATE = '2024-03-10'");
    db.Exec("EXECUTE PROCEDURE PR_TOV(0, :R, null, null)", {Value(int64_t(std::stoll(rep)))});
    EXPECT_EQ(db.Scalar("select count(*) from TOV_ITEMS where REP_ID = :R and SUBTYPE = 42", {Value(int64_t(std::stoll(rep)))}), "0");
    // With separate returns this was a section 1 line of +60.00. Merged, it moves to section 2 as
    // -60.00, which has the same effect on the balance.
    EXPECT_EQ(db.Scalar("select SECTION || ' ' || ASUM || ' ' || CACHE_PAY from TOV_ITEMS where REP_ID = :R "
                        "and DOCDATE = '2024-03-03' and DOCTYPE = 40", {Value(int64_t(std::stoll(rep)))}),
              "2 -60.00 -60.00");
}

TEST(HostDb, UserDepartmentsFollowTheRightsTable) {
    // A department found in userdeps_v yields an empty string, a missing one yields its number,
    // name and the refusal text.
    const std::string access =
        "select dep.Dep_id, IIF(ud.dep_id is not null, '' , dep.dep_id|| ' '||dep.dep_name|| ' : '||iif(ud.dep_id "
        "is null, 'Нет прав на отдел',null)) as SDepDenited from department dep left outer join userdeps_v ud on "
        "ud.dep_id=dep.dep_id where dep.dep_id in (1,2,3) order by 1";
    // The view depends on the connected user, so each user needs a connection of their own.
    auto denied = [&](const std::string& user) {
        Db db(SharedDatabase(), user);
        auto q = db.Query(access);
        std::vector<std::string> out;
        for (q->First(); !q->Eof(); q->Next()) out.push_back(q->Fields(1).AsString());
        return out;
    };
    EXPECT_EQ(denied("SYSDBA"), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(denied("LGX_LIMITED"), (std::vector<std::string>{"", "", "3 Торговый зал 2 : Нет прав на отдел"}));
}

}  // namespace
}  // namespace hostdb::test
