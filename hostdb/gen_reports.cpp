// Goods reports of the generated months calculated by PR_TOV, with the deliberate gaps
// the goods-report checks need: in the last month a missing last report in some
// departments, a stale one in others.
#include <string>
#include <vector>

#include "chain_model.h"

namespace hostdb {

void GenerateReports(GenContext& g, Chain& c) {
    lgx::TIBCQueryEx sp(&g.db, "spDoCalc");
    sp.SetTransaction(&g.tr);
    sp.SetAutoCommit(false);
    sp.SetSQL("EXECUTE PROCEDURE PR_TOV(:UKIND, :OLD_REP_ID, :DEP_ID, :END_DATE)");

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
        for (int dep : deps) {
            for (int e : ends) {
                if (last && e == m.days && dep < 900 && HasMissingReport(dep)) break;
                sp.ExecWP({lgx::Value(1), lgx::Value(), lgx::Value(dep), lgx::Value(CivilDate(m.year, m.month, e))});
            }
            if (++done % 100 == 0) g.Commit();
        }
        g.Commit();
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
