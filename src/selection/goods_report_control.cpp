/*
 * Brings the goods reports of the run's departments up to date through the procedure PR_TOV, then
 * checks that they fit the export period. TestTO drives the steps in a fixed order: recalculate,
 * create missing reports, then check coverage, stale reports and period borders. Reading goes
 * through trRead and the procedure through trWrite, where each call commits on its own, so a later
 * failure does not undo reports already made. In check-only mode the procedure is not called;
 * planned work is logged, and FWouldCreate carries the departments with planned reports to the
 * coverage check.
 */
#include "selection/goods_report_control.h"

#include <set>
#include <utility>
#include <vector>

#include "delivery/progress_log.h"
#include "infra/db/close_on_exit.h"
#include "infra/db/db_error.h"
#include "infra/errors.h"
#include "infra/format.h"
#include "infra/logger.h"

namespace lgx {
namespace {

// The last moment (23:59:59.999) of the month of d.
DateTime EndOfTheMonth(DateTime d) {
    int y, m, day;
    DecodeDate(d, y, m, day);
    return EncodeDateTime(y, m, DaysInMonth(y, m), 23, 59, 59, 999);
}

// DateTime counts days with the time of day as the fraction, so a whole n keeps the time: the last
// moment of 31 March plus 1 is the last moment of 1 April.
DateTime AddDays(DateTime d, double n) { return DateTime{d.days + n}; }

// The same failure with prefix in front of its message; database errors keep
// their class and server error number.
[[noreturn]] void RaisePrefixed(const std::string& prefix) {
    // The bare throw raises the exception being handled again just to sort it by type, so this may
    // be called only from inside a catch block; with no active exception it would end the program.
    // Something thrown that is not a std::exception matches neither handler and passes on without
    // the prefix.
    try {
        throw;
    } catch (const EDbError& e) {
        EDbError copy = e;
        copy.SetMessage(prefix + e.Message());
        throw copy;
    } catch (const std::exception& e) {
        throw ELgxError(prefix + e.what());
    }
}

const char* const kNoCoverage = "дата последнего ТО меньше даты окончания периода выгрузки по отделу ИД=";

}  // namespace

TGoodsReportControl::TGoodsReportControl(TDbConnection* db, const TExpParams& params, const TDeps& deps,
                                         TDbTransaction* trRead, TDbTransaction* trWrite)
    : spDoCalc(db, "spDoCalc"),
      qrTovList(db, "qrTovList"),
      qrTestTOCount(db, "qrTestTOCount"),
      qrTestTO(db, "qrTestTO"),
      qrTestBrdDate(db, "qrTestBrdDate"),
      qrTestBrdDoc(db, "qrTestBrdDoc"),
      FParams(params),
      FDeps(deps) {
    spDoCalc.SetTransaction(trWrite);
    spDoCalc.SetAutoCommit(true);  // every report made or recalculated is committed on its own
    // One statement serves both uses: UKIND 1 makes a new report, UKIND 0 recalculates the one in
    // OLD_REP_ID.
    spDoCalc.SetSQL("EXECUTE PROCEDURE PR_TOV(:UKIND, :OLD_REP_ID, :DEP_ID, :END_DATE)");
    for (TIBCQueryEx* q : {&qrTovList, &qrTestTOCount, &qrTestTO, &qrTestBrdDate, &qrTestBrdDoc})
        q->SetTransaction(trRead);
    qrTovList.SetSQL(
        "select TR.REP_ID, TR.DEP_ID, TR.START_DATE, TR.END_DATE from TOV_REPORTS TR "
        "where TR.START_DATE < :E_DATE and TR.END_DATE > :B_DATE and TR.DEP_ID in (&DEPSTR) "
        "ORDER BY TR.DEP_ID, TR.START_DATE");
    // The date condition belongs to the join, not to the where clause: a department without a late
    // enough report keeps its row, with REP_ID null, and count(TR.REP_ID) gives 0 for it. In the
    // where clause the condition would drop that row.
    qrTestTOCount.SetSQL(
        "select count(TR.REP_ID) as RCOUNT, DEP.DEP_ID from DEPARTMENT DEP "
        "left outer join TOV_REPORTS TR on TR.DEP_ID = DEP.DEP_ID and TR.END_DATE >= :E_DATE "
        "where DEP.DEP_ID in (&DEPSTR) group by DEP.DEP_ID");
    // Takes reports with STATUS 0 that have at least one item dated inside the period; max gives
    // one report per department, which is why CheckStale asks repeatedly.
    qrTestTO.SetSQL(
        "select TR.DEP_ID, max(TR.REP_ID) as ERRREP_ID from TOV_REPORTS TR "
        "inner join TOV_ITEMS TI on TI.REP_ID = TR.REP_ID "
        "where TI.DOCDATE between :B_DATE and :E_DATE and TR.STATUS = 0 and TR.DEP_ID in (&DEPSTR) "
        "group by 1");
    // The DATE macro takes a whole condition, so the same query tests report starts and report
    // ends.
    qrTestBrdDate.SetSQL("select count(tr.rep_id) as CountTO from tov_reports tr where &DATE and tr.dep_id in (&DEPSTR)");
    qrTestBrdDoc.SetSQL(
        "select count(trd.id) as CountTO from TOV_ITEMS trd "
        "left outer join tov_reports tr on tr.rep_id=trd.rep_id "
        "where trd.Docdate = :vDate and trd.section in (1,2) and tr.dep_id in (&DEPSTR)");
}

void TGoodsReportControl::Log(const std::string& text) const {
    WriteLog(text, FUpdateLog);
}

// An empty department list becomes "null", because "in ()" is not valid SQL while "in (null)" is
// and matches no row.
std::string TGoodsReportControl::DepStr() const {
    std::string s;
    for (const TDepartment& d : FDeps) {
        if (!s.empty()) s += ",";
        s += IntToStr(d.DepId);
    }
    return s.empty() ? "null" : s;
}

// Makes one report ending on endDate and returns its id from the procedure's REP_ID parameter. In
// check-only mode it returns 0, which is not a report id, and remembers the department.
int TGoodsReportControl::CreateRep(int depId, DateTime endDate) {
    if (FCheckOnly) {
        FWouldCreate.insert(depId);
        Log("       проверка: при выгрузке будет создан отчёт по " + DateToStr(endDate));
        return 0;
    }
    try {
        spDoCalc.ParamByName("UKIND").SetValue(Value(1));
        // RecalcRep shares this statement and leaves its report id here, so the parameter must be
        // emptied before a creation.
        spDoCalc.ParamByName("OLD_REP_ID").Clear();
        spDoCalc.ParamByName("DEP_ID").SetValue(Value(depId));
        spDoCalc.ParamByName("END_DATE").SetAsDate(endDate);
        spDoCalc.ExecSQL();
        return int(spDoCalc.ParamByName("REP_ID").AsInteger());
    } catch (...) {
        RaisePrefixed("Ошибка создания ТО для Отдела : " + IntToStr(depId) + ". ");
    }
}

// Recalculates one existing report. Because each call commits by itself, reports done before a
// failure stay recalculated.
void TGoodsReportControl::RecalcRep(int repId) {
    if (FCheckOnly) {
        Log("       проверка: при выгрузке будет пересчитан ТО № " + IntToStr(repId));
        return;
    }
    try {
        spDoCalc.ParamByName("UKIND").SetValue(Value(0));
        spDoCalc.ParamByName("OLD_REP_ID").SetValue(Value(repId));
        spDoCalc.ExecSQL();
    } catch (...) {
        RaisePrefixed("Ошибка пресчета ТО № " + IntToStr(repId) + ". ");
    }
}

// Tells whether a report may end at x. Without month alignment the limit lies one interval past
// the period, so the last report made reaches beyond its end: with E_Date 31 March and Interval 7,
// an end of 30 March is followed by 6 April, while 13 April is refused. With alignment the limit
// is the end of E_Date's month.
bool TGoodsReportControl::checkEndDt(DateTime x) const {
    if (FParams.MonthAllign) return x.days <= EndOfTheMonth(FParams.E_Date).days;
    return x.days <= FParams.E_Date.days + FParams.Interval;
}

// Recalculation comes before creation, so it does not repeat work on reports made in the same run.
// Coverage is checked whatever the options are, and it must follow creation, which fills the gaps
// it looks for.
void TGoodsReportControl::TestTO() {
    try {
        Log("Контроль ТО");
        if (FParams.DoReCalc) RecalcAll();
        if (FParams.DoCalc) CreateMissing();
        CheckCoverage();
        if (!FParams.IgnoreBad) CheckStale();
        if (FParams.isControlBorder) CheckBorders();
    } catch (const EAbort&) {
        // This handler stands before the general one so that EAbort leaves with its own type and
        // text instead of becoming an ELgxError.
        throw;
    } catch (const std::exception& e) {
        throw ELgxError(std::string("Ошибка : Контроль ТО  : ") + e.what());
    }
}

void TGoodsReportControl::RecalcAll() {
    Log("   Перерасчет ТО");
    qrTovList.Close();
    qrTovList.SetMacro("DEPSTR", DepStr());
    qrTovList.ParamByName("B_DATE").SetAsDate(FParams.B_Date);
    qrTovList.ParamByName("E_DATE").SetAsDate(FParams.E_Date);
    {
        // Closes the list when the block ends, also when a recalculation throws in the middle of
        // the loop.
        TCloseOnExit guard(qrTovList);
        qrTovList.Open();
        Log("    Найдено ТО : " + IntToStr(int64_t(qrTovList.RecordCount())));
        for (qrTovList.First(); !qrTovList.Eof(); qrTovList.Next()) {
            const int repId = int(qrTovList.FBN("REP_ID").AsInteger());
            Log("      ТО  ИД: " + IntToStr(repId) + " Отдел : " + qrTovList.FBN("DEP_ID").AsString() +
                " Период : " + DateToStr(qrTovList.FBN("START_DATE").AsDateTime()) + " - " +
                DateToStr(qrTovList.FBN("END_DATE").AsDateTime()));
            RecalcRep(repId);
        }
    }
    Log("   Выполнено");
}

void TGoodsReportControl::CreateMissing() {
    Log("   Дорасчёт ТО");
    // Without a positive interval the report ends would never advance.
    if (FParams.Interval <= 0)
        throw ELgxError("Неверный интервал расчёта ТО : " + IntToStr(FParams.Interval));
    std::set<int> done;
    for (const TDepartment& dep : FDeps) {
        if (!done.insert(dep.DepId).second) continue;  // listed twice: already caught up
        // The zero date means the database knows no start for the department's
        // next report (unknown department, no start inventory, no closed
        // documents): catching up from 30.12.1899 would make reports for
        // every interval since then.
        if (dep.bDate.days == 0.0)
            throw ELgxError("Ошибка создания ТО для Отдела : " + IntToStr(dep.DepId) +
                            ". Не определена дата начала ТО (нет отдела, начальной инвентаризации "
                            "или закрытых документов)");
        // Both days count, hence the minus 1: a start on 1 March with Interval 7 ends on 7 March.
        DateTime end = AddDays(dep.bDate, FParams.Interval - 1);
        if (FParams.MonthAllign) {
            // An aligned report does not cross a month: a start on 28 March with Interval 7 would
            // end on 3 April and is cut to 31 March.
            const DateTime monthEnd = EndOfTheMonth(dep.bDate);
            if (end.days > monthEnd.days) end = monthEnd;
        }
        // The loop below would do nothing either; leaving here avoids logging a department that
        // needs no report.
        if (!checkEndDt(end)) continue;
        Log("     Отдел " + dep.DepName);
        while (checkEndDt(end)) {
            const int id = CreateRep(dep.DepId, end);
            // In check-only mode CreateRep has already logged the planned report, and there is no
            // id to show.
            if (!FCheckOnly) Log("       создан отчёт ИД " + IntToStr(id) + " по " + DateToStr(end));
            if (!FParams.MonthAllign) {
                end = AddDays(end, FParams.Interval);
            } else {
                // The limit is the end of the month that holds the next day. From 28 March that is
                // 31 March, so 4 April is cut back; from 31 March it is 30 April, so the end moves
                // on to 7 April. Taking the month of end itself would hold a month end in place,
                // and the loop would never finish.
                const DateTime limit = EndOfTheMonth(AddDays(end, 1));
                end = AddDays(end, FParams.Interval);
                if (end.days > limit.days) end = limit;
            }
        }
    }
    Log("   Выполнено");
}

// Requires for each department a report ending on or after E_Date, and gathers the failing
// departments into one message instead of stopping at the first.
void TGoodsReportControl::CheckCoverage() {
    qrTestTOCount.Close();
    qrTestTOCount.SetMacro("DEPSTR", DepStr());
    qrTestTOCount.ParamByName("E_DATE").SetAsDate(FParams.E_Date);
    TCloseOnExit guard(qrTestTOCount);
    qrTestTOCount.Open();
    // The query starts from DEPARTMENT, so no rows means that the database knows none of the run's
    // departments, or that the run has none.
    if (qrTestTOCount.IsEmpty()) throw ELgxError("за период выгрузки ТО не расчитаны ");
    std::string msg;
    // The loop over FDeps adds the unknown ids here too, so an unknown department written twice is
    // reported once.
    std::set<int64_t> listed;  // departments the database knows
    for (qrTestTOCount.First(); !qrTestTOCount.Eof(); qrTestTOCount.Next()) {
        const int64_t depId = qrTestTOCount.FBN("DEP_ID").AsInteger();
        listed.insert(depId);
        // A check makes no reports, so departments with a planned one are not counted as
        // uncovered.
        if (qrTestTOCount.FBN("RCOUNT").AsInteger() == 0 && !FWouldCreate.count(int(depId)))
            msg += kNoCoverage + IntToStr(depId) + "; ";
    }
    // A department of the run that the database does not know has no reports
    // either; the query has no row for it.
    for (const TDepartment& d : FDeps)
        if (listed.insert(d.DepId).second && !FWouldCreate.count(d.DepId)) msg += kNoCoverage + IntToStr(d.DepId) + "; ";
    if (!msg.empty()) throw ELgxError(msg);
}

// Recalculates stale reports even when DoReCalc is off. If department 5 has stale reports 10 and
// 12, the first pass handles 12, the second 10, and the third finds nothing and ends the loop.
void TGoodsReportControl::CheckStale() {
    qrTestTO.Close();
    qrTestTO.SetMacro("DEPSTR", DepStr());
    qrTestTO.ParamByName("B_DATE").SetAsDate(FParams.B_Date);
    qrTestTO.ParamByName("E_DATE").SetAsDate(FParams.E_Date);
    const std::string stale =
        "Имеются недостоверные ТО за период с " + DateToStr(FParams.B_Date) + " по " + DateToStr(FParams.E_Date);
    TCloseOnExit guard(qrTestTO);
    qrTestTO.Open();
    // The query names the newest stale report of each department; a department
    // with more stale reports shows the next one after a pass, so passes repeat
    // while they find reports not yet recalculated. A report found again after
    // its recalculation stays stale and stops the run.
    std::set<int64_t> recalculated;
    bool first = true;
    for (;;) {
        std::vector<std::pair<std::string, int64_t>> todo;
        bool again = false;
        for (qrTestTO.First(); !qrTestTO.Eof(); qrTestTO.Next()) {
            const int64_t repId = qrTestTO.FBN("ERRREP_ID").AsInteger();
            if (recalculated.count(repId)) again = true;
            else todo.emplace_back(qrTestTO.FBN("DEP_ID").AsString(), repId);
        }
        // One report found again is enough to stop, even if the pass also found new ones, since
        // the run fails in any case.
        if (again || todo.empty()) break;
        if (first) {
            Log(stale);
            Log("   Пересчёт недостоверных ТО");
            first = false;
        }
        for (const auto& [dep, repId] : todo) {
            Log("     Отдел : " + dep);
            RecalcRep(int(repId));
            recalculated.insert(repId);
            Log("     Выполнено");
        }
        if (FCheckOnly) return;  // a check recalculates nothing: one pass names what the export would
        // The reopened query must see what spDoCalc has committed; otherwise the recalculated
        // reports would show up as stale again and stop the run.
        qrTestTO.Close();
        qrTestTO.Open();
    }
    // The query is still open on the last pass, so any row left is a report that its recalculation
    // did not cure.
    if (!qrTestTO.IsEmpty()) throw ELgxError(stale);
}

// Requires movement of goods on the first and last day of the period, and reports that start and
// end exactly there. Each count covers the run's departments together, so one matching department
// is enough.
void TGoodsReportControl::CheckBorders() {
    const std::string b = DateToStr(FParams.B_Date);
    const std::string e = DateToStr(FParams.E_Date);
    // The result is read before the guard closes the query, so it is closed again when the next
    // macro or parameter is set.
    auto count = [&](TIBCQueryEx& q) {
        TCloseOnExit guard(q);
        q.Open();
        return q.FBN("COUNTTO").AsInteger();
    };

    qrTestBrdDate.Close();
    qrTestBrdDate.SetMacro("DEPSTR", DepStr());
    qrTestBrdDate.SetMacro("DATE", "tr.START_DATE='" + b + "'");
    if (count(qrTestBrdDate) == 0)
        throw ELgxError("На дату начала периода Нет ТО начинающихся с этой датой " + b);
    // Only the condition changes; DEPSTR keeps the list set above.
    qrTestBrdDate.SetMacro("DATE", "tr.End_DATE='" + e + "'");
    if (count(qrTestBrdDate) == 0)
        throw ELgxError("На дату окончания периода Нет ТО заканчивающихся этой  датой " + e);

    qrTestBrdDoc.Close();
    qrTestBrdDoc.SetMacro("DEPSTR", DepStr());
    qrTestBrdDoc.ParamByName("vDate").SetAsDate(FParams.B_Date);
    if (count(qrTestBrdDoc) == 0) throw ELgxError("На дату начала периода " + b + " Нет движений товара");
    qrTestBrdDoc.ParamByName("vDate").SetAsDate(FParams.E_Date);
    if (count(qrTestBrdDoc) == 0) throw ELgxError("На дату окончания периода " + e + " Нет движений товара");
}

}  // namespace lgx
