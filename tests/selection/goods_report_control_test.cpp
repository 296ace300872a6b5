// Goods-report control on a copy of the generated host database with its real
// PR_TOV: reports are created, recalculated and found stale by the database.
// Fixture departments 900 and 901 have reports 01-10, 11-20 and 21-31 March 2024.
#include "selection/goods_report_control.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "infra/format.h"
#include "selection/host_db.h"

namespace lgx::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Exercises the goods-report control against a private database copy, comparing the report rows,
// the log lines and the error text after a run. A test prepares rows or triggers through Exec,
// sets the flags in params and calls Run, which builds the department list, hands it to the
// control and turns an exception into a string. It then reads the rows back through the read
// transaction, which sees what the setup and write transactions have committed. params and log
// belong to the fixture, so they start fresh for each test but carry over between two runs inside
// one test.
DateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }

class GoodsReportControlTest : public HostDb {
protected:
    // Setup statements in a write transaction of their own, committed at once.
    void Exec(const std::string& sql) {
        TIBCQueryEx q(&db, "qrSetup");
        q.SetTransaction(&trSetup);
        // Values are already concatenated into the text and some callers pass whole trigger
        // bodies, so the statement must reach the server as written, without a scan for
        // parameters.
        q.SetParamCheck(false);
        q.SetSQL(sql);
        q.ExecSQL();
    }
    // The strings go into the literals unescaped, so a name must not contain an apostrophe.
    // inventDate is where the first report starts: 2025-03-01 gives a first report from
    // 01.03.2025.
    void AddDepartment(int id, const std::string& name, const char* inventDate) {
        Exec("INSERT INTO DEPARTMENT (DEP_ID, DEP_NAME, INVENTDATE) VALUES (" + std::to_string(id) + ", '" + name +
             "', '" + inventDate + "')");
    }
    // "REP_ID start-end status" of the department's reports, by start date.
    std::vector<std::string> Reports(int dep) {
        // No transaction is set, so the query uses the connection's default, trRead. That one is
        // read committed and therefore sees rows committed by trSetup and trWrite after it
        // started.
        TIBCQueryEx q(&db, "qrReports");
        q.SetSQL("select REP_ID, START_DATE, END_DATE, STATUS from TOV_REPORTS where DEP_ID = :D order by START_DATE");
        q.ParamByName("D").SetValue(Value(dep));
        q.Open();
        std::vector<std::string> out;
        for (q.First(); !q.Eof(); q.Next())
            out.push_back(q.FBN("REP_ID").AsString() + " " + DateToStr(q.FBN("START_DATE").AsDateTime()) + "-" +
                          DateToStr(q.FBN("END_DATE").AsDateTime()) + " " + q.FBN("STATUS").AsString());
        return out;
    }
    // Returns an empty string when no report of the department starts on that date. Callers build
    // expected messages and trigger conditions from the result, so they must pass a start date
    // that exists.
    std::string ReportId(int dep, const char* startDate) {
        TIBCQueryEx q(&db, "qrRep");
        q.SetSQL(std::string("select REP_ID from TOV_REPORTS where DEP_ID = :D and START_DATE = '") + startDate + "'");
        q.ParamByName("D").SetValue(Value(dep));
        q.Open();
        return q.IsEmpty() ? "" : q.FBN("REP_ID").AsString();
    }
    // In these tests 0 marks a stale report and 1 a valid one. The report is picked by its exact
    // start date, and a date without a report changes nothing.
    void SetStatus(int dep, const char* startDate, int status) {
        Exec("UPDATE TOV_REPORTS SET STATUS = " + std::to_string(status) + " WHERE DEP_ID = " + std::to_string(dep) +
             " AND START_DATE = '" + startDate + "'");
    }

    // Builds the departments as the run does and runs TestTO; the error text or "".
    std::string Run(const std::string& deps, DateTime b, DateTime e) {
        params.SDeps = deps;
        params.B_Date = b;
        params.E_Date = e;
        TExportSelection sel(&db, params, &trRead);
        // The department list has to be built before the control is constructed from sel.FDeps. A
        // failure here is outside the try block, so it ends the test instead of being returned as
        // a control error.
        sel.BuildDeps();
        TGoodsReportControl ctl(&db, params, sel.FDeps, &trRead, &trWrite);
        ctl.SetLogCallback([this](const std::string& s) { log.push_back(s); });
        try {
            ctl.TestTO();
        } catch (const std::exception& ex) {
            return ex.what();
        }
        // Reached only when TestTO succeeds, since the error path has returned by now. EXPECT is
        // used rather than ASSERT so that each query left open is reported by name.
        for (TIBCQueryEx* q : {&ctl.qrTovList, &ctl.qrTestTOCount, &ctl.qrTestTO, &ctl.qrTestBrdDate, &ctl.qrTestBrdDoc})
            EXPECT_FALSE(q->Active()) << q->Name();
        return "";
    }

    // Setup statements and the control write through separate transactions, because trRead is
    // read-only. This also lets a test check trWrite.Active() after a run without Exec having
    // influenced the answer.
    TDbTransaction trSetup{&db, TIsolation::Snapshot};
    TDbTransaction trWrite{&db, TIsolation::Snapshot};
    TExpParams params;
    std::vector<std::string> log;
};

// Ends are start + 10 - 1 days: 01.03 gives 10.03, and 11.03 gives 20.03. The limit is the period
// end plus the interval, 15.03 + 10 = 25.03, so a third report ending on 30.03 is not made.
TEST_F(GoodsReportControlTest, IntervalTenCreatesReportsUpToTheWindow) {
    AddDepartment(950, "Аптека Март", "2025-03-01");
    params.DoCalc = true;
    params.Interval = 10;
    ASSERT_EQ(Run("950", D(2025, 3, 1), D(2025, 3, 15)), "");
    auto reps = Reports(950);
    ASSERT_EQ(reps.size(), 2u);
    EXPECT_THAT(reps[0], HasSubstr(" 01.03.2025-10.03.2025 1"));
    EXPECT_THAT(reps[1], HasSubstr(" 11.03.2025-20.03.2025 1"));
    // The database assigns the identifiers, so they are cut from the rows, up to the first space,
    // and then used to build the expected log lines.
    const std::string id1 = reps[0].substr(0, reps[0].find(' ')), id2 = reps[1].substr(0, reps[1].find(' '));
    EXPECT_THAT(log, ElementsAre("Контроль ТО", "   Дорасчёт ТО", "     Отдел Аптека Март",
                                 "       создан отчёт ИД " + id1 + " по 10.03.2025",
                                 "       создан отчёт ИД " + id2 + " по 20.03.2025", "   Выполнено"));
}

// With alignment the interval no longer sets the end: 30 days from 20.01 would end on 18.02, but
// the report stops at 31.01. The next one covers February, and a third, ending on 31.03, would
// pass the end of the month that holds the period end.
TEST_F(GoodsReportControlTest, MonthAlignedReportsEndAtMonthEnds) {
    AddDepartment(951, "Аптека Январь", "2025-01-20");
    params.DoCalc = true;
    params.Interval = 30;
    params.MonthAllign = true;
    ASSERT_EQ(Run("951", D(2025, 1, 20), D(2025, 2, 10)), "");
    auto reps = Reports(951);
    ASSERT_EQ(reps.size(), 2u);
    EXPECT_THAT(reps[0], HasSubstr(" 20.01.2025-31.01.2025 1"));
    EXPECT_THAT(reps[1], HasSubstr(" 01.02.2025-28.02.2025 1"));
    // Six lines are the heading, the catch-up title, the department, two created reports and the
    // closing line. The size is asserted first because log[3] and log[4] are indexed below.
    ASSERT_EQ(log.size(), 6u);
    EXPECT_THAT(log[3], StartsWith("       создан отчёт ИД "));
    EXPECT_THAT(log[3], ::testing::EndsWith(" по 31.01.2025"));
    EXPECT_THAT(log[4], ::testing::EndsWith(" по 28.02.2025"));
}

TEST_F(GoodsReportControlTest, DepartmentBeyondTheLimitLogsNothing) {
    // 900 already has reports to 31.03: its next one (to 10.04) lies after 15.03 + 10.
    AddDepartment(952, "Аптека Новая", "2024-03-01");
    params.DoCalc = true;
    params.Interval = 10;
    const auto before = Reports(900);
    ASSERT_EQ(Run("900,952", D(2024, 3, 1), D(2024, 3, 15)), "");
    EXPECT_EQ(Reports(900), before);
    EXPECT_EQ(Reports(952).size(), 2u);
    // The same six lines as for a single department with two new reports, so 900 adds none.
    // Although 900 comes first in the list, the first department line at log[2] belongs to 952.
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[2], "     Отдел Аптека Новая");
    for (auto& l : log) EXPECT_THAT(l, ::testing::Not(HasSubstr("Эталон")));
}

// The catch-up is not requested, so the missing reports are only detected. The last report of 900
// ends on 31.03, equal to the period end, and that is enough; 953 has no report and is the only
// one named.
TEST_F(GoodsReportControlTest, CoverageNamesOnlyTheDepartmentWithoutReports) {
    AddDepartment(953, "Аптека Пустая", "2024-03-01");
    EXPECT_EQ(Run("900,953", D(2024, 3, 1), D(2024, 3, 31)),
              "Ошибка : Контроль ТО  : дата последнего ТО меньше даты окончания периода выгрузки по отделу ИД=953; ");
    EXPECT_THAT(log, ElementsAre("Контроль ТО"));
    EXPECT_TRUE(Reports(953).empty());
}

TEST_F(GoodsReportControlTest, UnknownDepartment) {
    // Alone: the database has no row for it at all.
    EXPECT_EQ(Run("4242", D(2024, 3, 1), D(2024, 3, 31)), "Ошибка : Контроль ТО  : за период выгрузки ТО не расчитаны ");
    // With a covered department it is still named.
    EXPECT_EQ(Run("900,4242", D(2024, 3, 1), D(2024, 3, 31)),
              "Ошибка : Контроль ТО  : дата последнего ТО меньше даты окончания периода выгрузки по отделу ИД=4242; ");
}

// 954 stands before 4242 in the list and is completed first, with reports to 10.03 and 20.03. 4242
// has no DEPARTMENT row to give a start date, so the run stops there with an error naming it.
TEST_F(GoodsReportControlTest, CatchUpStopsAtADepartmentWithoutStartKeepingEarlierReports) {
    AddDepartment(954, "Аптека Первая", "2024-03-01");
    params.DoCalc = true;
    params.Interval = 10;
    const std::string err = Run("954,4242", D(2024, 3, 1), D(2024, 3, 15));
    EXPECT_THAT(err, StartsWith("Ошибка : Контроль ТО  : Ошибка создания ТО для Отдела : 4242. Не определена дата начала ТО"));
    EXPECT_EQ(Reports(954).size(), 2u);  // committed before the failure
    EXPECT_TRUE(Reports(4242).empty());
}

TEST_F(GoodsReportControlTest, CatchUpGuards) {
    AddDepartment(956, "Аптека Дважды", "2024-03-01");
    params.DoCalc = true;
    params.Interval = 0;  // ends would never advance
    EXPECT_EQ(Run("956", D(2024, 3, 1), D(2024, 3, 15)), "Ошибка : Контроль ТО  : Неверный интервал расчёта ТО : 0");
    EXPECT_TRUE(Reports(956).empty());
    // A department listed twice is caught up once.
    params.Interval = 10;
    // The second run appends to the same log, so the lines of the rejected run are dropped first.
    // DoCalc is still set from above; only the interval changes.
    log.clear();
    EXPECT_EQ(Run("956,956", D(2024, 3, 1), D(2024, 3, 15)), "");
    EXPECT_EQ(Reports(956).size(), 2u);
}

TEST_F(GoodsReportControlTest, ProcedureFailurePartWayKeepsTheReportsMade) {
    AddDepartment(955, "Аптека Сбой", "2024-03-01");
    // The trigger lets the first report, ending on 10.03, through and raises on the second, ending
    // on 20.03. E_TOV must already exist in the host database for the trigger to compile, and the
    // trigger disappears with the test's copy.
    Exec("CREATE TRIGGER TEST_TOV_FAIL FOR TOV_REPORTS BEFORE INSERT AS BEGIN "
         "IF (NEW.DEP_ID = 955 AND NEW.END_DATE = '2024-03-20') THEN EXCEPTION E_TOV 'сбой расчёта'; END");
    params.DoCalc = true;
    params.Interval = 10;
    const std::string err = Run("955", D(2024, 3, 1), D(2024, 3, 15));
    EXPECT_THAT(err, StartsWith("Ошибка : Контроль ТО  : Ошибка создания ТО для Отдела : 955. "));
    EXPECT_THAT(err, HasSubstr("сбой расчёта"));
    auto reps = Reports(955);
    ASSERT_EQ(reps.size(), 1u);
    EXPECT_THAT(reps[0], HasSubstr(" 01.03.2024-10.03.2024 1"));
    // The failure must also end the write transaction. If it stayed active, the rejected work
    // would still be open when the error reaches the caller.
    EXPECT_FALSE(trWrite.Active());
}

// The period ends on 15.03, inside the report of 11-20 March, yet that report is recalculated too:
// overlapping the period is enough. The report of 21-31 March lies outside it, hence two found.
TEST_F(GoodsReportControlTest, RecalculatesAllReportsOfThePeriod) {
    const std::string r1 = ReportId(900, "2024-03-01"), r2 = ReportId(900, "2024-03-11");
    SetStatus(900, "2024-03-01", 0);
    params.DoReCalc = true;
    ASSERT_EQ(Run("900", D(2024, 3, 1), D(2024, 3, 15)), "");
    EXPECT_THAT(log, ElementsAre("Контроль ТО", "   Перерасчет ТО", "    Найдено ТО : 2",
                                 "      ТО  ИД: " + r1 + " Отдел : 900 Период : 01.03.2024 - 10.03.2024",
                                 "      ТО  ИД: " + r2 + " Отдел : 900 Период : 11.03.2024 - 20.03.2024",
                                 "   Выполнено"));
    // Only the status can match here, because the other space in the row is followed by the start
    // date, 01.03.2024.
    EXPECT_THAT(Reports(900)[0], HasSubstr(" 1"));
}

TEST_F(GoodsReportControlTest, RecalculationFailurePartWay) {
    const std::string r2 = ReportId(900, "2024-03-11");
    SetStatus(900, "2024-03-01", 0);
    SetStatus(900, "2024-03-11", 0);
    // The condition names one report and the value 1, so recalculating the first report succeeds
    // and only the attempt to mark the second one valid raises. The text of r2 is placed straight
    // into the trigger body.
    Exec("CREATE TRIGGER TEST_RECALC_FAIL FOR TOV_REPORTS BEFORE UPDATE AS BEGIN "
         "IF (NEW.REP_ID = " + r2 + " AND NEW.STATUS = 1) THEN EXCEPTION E_TOV 'пересчёт невозможен'; END");
    params.DoReCalc = true;
    const std::string err = Run("900", D(2024, 3, 1), D(2024, 3, 15));
    EXPECT_THAT(err, StartsWith("Ошибка : Контроль ТО  : Ошибка пресчета ТО № " + r2 + ". "));
    EXPECT_THAT(err, HasSubstr("пересчёт невозможен"));
    auto reps = Reports(900);
    EXPECT_THAT(reps[0], ::testing::EndsWith(" 1"));  // the first one was recalculated and kept
    EXPECT_THAT(reps[1], ::testing::EndsWith(" 0"));
}

// Neither DoCalc nor DoReCalc is set: the check itself finds status 0 within the period and
// recalculates that report. The run then succeeds, and all reports of 900 must be valid again.
TEST_F(GoodsReportControlTest, StaleReportIsRecalculated) {
    SetStatus(900, "2024-03-11", 0);
    ASSERT_EQ(Run("900", D(2024, 3, 1), D(2024, 3, 31)), "");
    EXPECT_THAT(log, ElementsAre("Контроль ТО", "Имеются недостоверные ТО за период с 01.03.2024 по 31.03.2024",
                                 "   Пересчёт недостоверных ТО", "     Отдел : 900", "     Выполнено"));
    for (auto& r : Reports(900)) EXPECT_THAT(r, ::testing::EndsWith(" 1"));
}

TEST_F(GoodsReportControlTest, TwoStaleReportsOfOneDepartmentAreBothRecalculated) {
    SetStatus(900, "2024-03-01", 0);
    SetStatus(900, "2024-03-11", 0);
    ASSERT_EQ(Run("900", D(2024, 3, 1), D(2024, 3, 31)), "");
    // The department line and its closing line come once per stale report, not once per
    // department, so 900 appears twice.
    EXPECT_THAT(log, ElementsAre("Контроль ТО", "Имеются недостоверные ТО за период с 01.03.2024 по 31.03.2024",
                                 "   Пересчёт недостоверных ТО", "     Отдел : 900", "     Выполнено", "     Отдел : 900",
                                 "     Выполнено"));
    for (auto& r : Reports(900)) EXPECT_THAT(r, ::testing::EndsWith(" 1"));
}

// With IgnoreBad the stale report is neither logged nor recalculated nor treated as an error, so
// its status is still 0 after a successful run.
TEST_F(GoodsReportControlTest, IgnoreBadLeavesStaleReportsAlone) {
    SetStatus(900, "2024-03-11", 0);
    params.IgnoreBad = true;
    ASSERT_EQ(Run("900", D(2024, 3, 1), D(2024, 3, 31)), "");
    EXPECT_THAT(log, ElementsAre("Контроль ТО"));
    EXPECT_THAT(Reports(900)[1], ::testing::EndsWith(" 0"));
}

TEST_F(GoodsReportControlTest, ReportLeftStaleByTheProcedureStopsTheRun) {
    SetStatus(900, "2024-03-11", 0);
    // Whatever status an update writes, the trigger turns it back to 0, so the procedure finishes
    // without error while the report stays stale. The control must look again after recalculating
    // and stop with an error; the log shows a single attempt.
    Exec("CREATE TRIGGER TEST_KEEP_STALE FOR TOV_REPORTS BEFORE UPDATE AS BEGIN "
         "IF (NEW.DEP_ID = 900) THEN NEW.STATUS = 0; END");
    EXPECT_EQ(Run("900", D(2024, 3, 1), D(2024, 3, 31)),
              "Ошибка : Контроль ТО  : Имеются недостоверные ТО за период с 01.03.2024 по 31.03.2024");
    EXPECT_THAT(log, ElementsAre("Контроль ТО", "Имеются недостоверные ТО за период с 01.03.2024 по 31.03.2024",
                                 "   Пересчёт недостоверных ТО", "     Отдел : 900", "     Выполнено"));
}

TEST_F(GoodsReportControlTest, PeriodBorders) {
    struct Case {
        const char* deps;
        DateTime b, e;
        std::string error;
    };
    const std::string p = "Ошибка : Контроль ТО  : ";
    // Both borders must match report borders exactly: 02.03 lies inside the report of 01-10 March
    // and still fails. In the sixth row the start passes through 900, although 901 alone fails on
    // it, while neither department has goods movements on 20.03.
    const Case cases[] = {
        {"900", D(2024, 3, 1), D(2024, 3, 10), ""},
        {"900", D(2024, 3, 2), D(2024, 3, 10), p + "На дату начала периода Нет ТО начинающихся с этой датой 02.03.2024"},
        {"900", D(2024, 3, 1), D(2024, 3, 9), p + "На дату окончания периода Нет ТО заканчивающихся этой  датой 09.03.2024"},
        {"901", D(2024, 3, 11), D(2024, 3, 20), p + "На дату начала периода 11.03.2024 Нет движений товара"},
        {"900", D(2024, 3, 11), D(2024, 3, 20), p + "На дату окончания периода 20.03.2024 Нет движений товара"},
        // counted over all departments of the run together
        {"900,901", D(2024, 3, 11), D(2024, 3, 20), p + "На дату окончания периода 20.03.2024 Нет движений товара"},
        {"901,900", D(2024, 3, 1), D(2024, 3, 10), ""},
    };
    params.isControlBorder = true;
    for (const Case& c : cases) {
        log.clear();
        // The appended department list and period show which row of the table failed, as the loop
        // goes on after a mismatch.
        EXPECT_EQ(Run(c.deps, c.b, c.e), c.error) << c.deps << " " << DateToStr(c.b) << "-" << DateToStr(c.e);
    }
}

// Calls the limit check directly, with an empty department list. 10.02 12:00 plus 10 days gives
// 20.02 12:00, which is still allowed, while one millisecond later is not, so the time of day
// counts.
TEST_F(GoodsReportControlTest, CheckEndDtWindow) {
    TDeps deps;
    params.Interval = 10;
    params.E_Date = EncodeDateTime(2024, 2, 10, 12, 0, 0, 0);
    TGoodsReportControl ctl(&db, params, deps, &trRead, &trWrite);
    EXPECT_TRUE(ctl.checkEndDt(EncodeDateTime(2024, 2, 20, 12, 0, 0, 0)));
    EXPECT_FALSE(ctl.checkEndDt(EncodeDateTime(2024, 2, 20, 12, 0, 0, 1)));
    // Set after ctl was constructed, so the control has to see later changes of params. The limit
    // becomes the last millisecond of the month of E_Date, which is 29 February in 2024.
    params.MonthAllign = true;
    EXPECT_TRUE(ctl.checkEndDt(EncodeDateTime(2024, 2, 29, 23, 59, 59, 999)));
    EXPECT_FALSE(ctl.checkEndDt(D(2024, 3, 1)));
}

}  // namespace
}  // namespace lgx::testing
