// Goods reports of the generated months calculated by PR_TOV, with the deliberate gaps
// the goods-report checks need: in the last month a missing last report in some
// departments, a stale one in others.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "chain_model.h"

namespace hostdb {

// PR_TOV's statements get their plans when it first runs in an attachment, from the
// statistics of that moment. Before the first reports the goods-report tables are
// empty, and the plans chosen then read every goods-report line written so far on
// each report: each month took longer than the one before. After the first reports
// the statistics of those tables are refreshed and a fresh attachment plans the
// procedure again; the reports and their ids are the same either way.
void GenerateReports(GenContext& g, Chain& c, int replanAfter) {
    std::optional<lgx::TIBCQueryEx> sp;
    auto prepare = [&] {
        sp.emplace(&g.db, "spDoCalc");
        sp->SetTransaction(&g.tr);
        sp->SetAutoCommit(false);
        sp->SetSQL("EXECUTE PROCEDURE PR_TOV(:UKIND, :OLD_REP_ID, :DEP_ID, :END_DATE)");
    };
    prepare();
    int reports = 0;

    std::vector<int> generated;
    for (const auto& d : c.deps) generated.push_back(d.depId);
    // The hand-made fixtures' departments (900 and on) hold documents of the last month
    // only; they get that month's reports.
    std::vector<int> fixture;
    {
        lgx::TIBCQueryEx q(&g.db, "qrFixtureDeps");
        q.SetTransaction(&g.tr);
        q.SetSQL("SELECT DEP_ID FROM DEPARTMENT WHERE DEP_ID BETWEEN 900 AND 999 ORDER BY DEP_ID");
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) fixture.push_back(static_cast<int>(q.Fields(0).AsInteger()));
        q.Close();
    }
    // Month by month, since each report starts the day after the department's last one.
    for (size_t mi = 0; mi < c.months.size(); ++mi) {
        const Month& m = c.months[mi];
        const bool last = mi + 1 == c.months.size();
        std::vector<int> deps = generated;
        if (last) deps.insert(deps.end(), fixture.begin(), fixture.end());
        const int ends[] = {10, 20, m.days};
        // Committed every so many departments: a commit costs a pass over the whole
        // database cache, which is large while generating.
        size_t done = 0;
        const auto started = std::chrono::steady_clock::now();
        for (int dep : deps) {
            for (int e : ends) {
                if (last && e == m.days && dep < 900 && HasMissingReport(dep)) break;
                sp->ExecWP({lgx::Value(1), lgx::Value(), lgx::Value(dep), lgx::Value(CivilDate(m.year, m.month, e))});
                if (++reports == replanAfter) {
                    sp.reset();
                    g.Commit();
                    RefreshIndexStatistics(g, {"TOV_REPORTS", "TOV_ITEMS"});
                    g.Reconnect();
                    prepare();
                }
            }
            if (++done % 100 == 0) g.Commit();
        }
        g.Commit();
        std::printf("  reports of %02d.%d: %.1f s\n", m.month, m.year,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        std::fflush(stdout);
    }

    // From here on changes of documents make their reports stale.
    g.Exec("ALTER TRIGGER DOCS_BU_TOV_STATE ACTIVE");
    g.Exec("ALTER TRIGGER DOCS_AIUD_TOV_STALE ACTIVE");
    g.Exec("ALTER TRIGGER DOCITEM_AIUD_TOV_STALE ACTIVE");

    // A write-off of the 15th is taken back after the reports were made.
    lgx::TIBCQueryEx up(&g.db, "qrUnbook");
    up.SetTransaction(&g.tr);
    up.SetAutoCommit(false);
    up.SetSQL("UPDATE DOCS SET STATUS = 1 WHERE DOC_ID = (SELECT MIN(DOC_ID) FROM DOCS "
              "WHERE DEP_ID = :DEP_ID AND DOCDATE = :D AND DOCTYPE = 20 AND STATUS = 2)");
    for (const auto& d : c.deps)
        if (HasStaleReport(d.depId)) up.ExecWP({lgx::Value(d.depId), lgx::Value(CivilDate(c.months.back().year, c.months.back().month, 15))});
    g.Commit();
}

}  // namespace hostdb
