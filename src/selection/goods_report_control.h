// TGoodsReportControl: the goods-report ("ТО") control of an export run. Before
// the data is selected, TestTO makes sure that every department of the run has
// goods reports up to the end of the period and that none of those with lines
// in the period is out of date; depending on the run parameters it first
// recalculates all reports of the period and creates the missing ones.
//
// Reports are created and recalculated by the host procedure PR_TOV through
// spDoCalc in the write transaction; every execution commits on its own, so the
// reports made before a failure stay. Everything else is read through trRead.
//
// Wiring into the export module: construct with the module's connection, its
// trRead/trWrite, FParams and FDeps (after the departments are built) and call
// TestTO where the run checks the goods reports; set the log callback to the
// module's FUpdateLog.
#pragma once

#include <set>
#include <string>

#include "infra/export_params.h"
#include "delivery/progress_log.h"
#include "infra/db/connection.h"
#include "infra/db/ibc_query.h"
#include "infra/db/transaction.h"
#include "infra/value.h"
#include "selection/export_selection.h"

namespace lgx {

class TGoodsReportControl {
public:
    TGoodsReportControl(TDbConnection* db, const TExpParams& params, const TDeps& deps, TDbTransaction* trRead,
                        TDbTransaction* trWrite);
    TGoodsReportControl(const TGoodsReportControl&) = delete;
    TGoodsReportControl& operator=(const TGoodsReportControl&) = delete;

    void SetLogCallback(TUpdateLogEvent cb) { FUpdateLog = std::move(cb); }
    // A check of the pattern (/CHECK, /PREVIEW) calculates nothing: the
    // reports TestTO would recalculate or create are logged instead, a
    // department that would get its missing reports counts as covered, and a
    // stale report is no failure (the export recalculates it first).
    void SetCheckOnly(bool on) { FCheckOnly = on; }

    // Recalculation of all reports of the period (DoReCalc), creation of the
    // missing ones (DoCalc), coverage, staleness (unless IgnoreBad) and the
    // period borders (isControlBorder). Any failure is raised as
    // "Ошибка : Контроль ТО  : " + its message; the queries are closed on
    // every way out.
    void TestTO();

    // The department's next report up to endDate; its REP_ID. A failure gets
    // "Ошибка создания ТО для Отдела : <id>. " in front.
    int CreateRep(int depId, DateTime endDate);
    // Recalculates the report. A failure gets "Ошибка пресчета ТО № <id>. " in front.
    void RecalcRep(int repId);
    // Whether a report ending at x lies inside the control window: up to the
    // last moment of E_Date's month with MonthAllign, else up to E_Date + Interval days.
    bool checkEndDt(DateTime x) const;

    TIBCQueryEx spDoCalc;
    TIBCQueryEx qrTovList;
    TIBCQueryEx qrTestTOCount;
    TIBCQueryEx qrTestTO;
    TIBCQueryEx qrTestBrdDate;
    TIBCQueryEx qrTestBrdDoc;

private:
    void Log(const std::string& text) const;
    // The run's department ids for the DEPSTR macros, from the parsed
    // departments (so no text of the run reaches SQL); "null" when there are none.
    std::string DepStr() const;
    void RecalcAll();
    void CreateMissing();
    void CheckCoverage();
    void CheckStale();
    void CheckBorders();

    const TExpParams& FParams;
    const TDeps& FDeps;
    bool FCheckOnly = false;
    std::set<int> FWouldCreate;  // check only: departments whose missing reports the export would create
    TUpdateLogEvent FUpdateLog;
};

}  // namespace lgx
