// Goods reports of March calculated by PR_TOV, with the deliberate gaps the goods-report
// checks need: a missing last report in some departments, a stale one in others.
#include <string>
#include <vector>

#include "chain_model.h"

namespace hostdb {

void GenerateReports(GenContext& g, Chain& c) {
    lgx::TIBCQueryEx sp(&g.db, "spDoCalc");
    sp.SetTransaction(&g.tr);
    sp.SetAutoCommit(false);
    sp.SetSQL("EXECUTE PROCEDURE PR_TOV(:UKIND, :OLD_REP_ID, :DEP_ID, :END_DATE)");
    const int ends[] = {10, 20, kDays};

    std::vector<int> deps;
    for (const auto& d : c.deps) deps.push_back(d.depId);
    // The hand-made fixtures' departments (900 and on) get their reports too.
    {
        lgx::TIBCQueryEx q(&g.db, "qrFixtureDeps");
        q.SetTransaction(&g.tr);
        q.SetSQL("SELECT DEP_ID FROM DEPARTMENT WHERE DEP_ID BETWEEN 900 AND 999 ORDER BY DEP_ID");
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) deps.push_back(static_cast<int>(q.Fields(0).AsInteger()));
        q.Close();
    }
    for (int dep : deps) {
        for (int e : ends) {
            if (e == kDays && dep < 900 && HasMissingReport(dep)) break;
            sp.ExecWP({lgx::Value(1), lgx::Value(), lgx::Value(dep), lgx::Value(CivilDate(kYear, kMonth, e))});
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
        if (HasStaleReport(d.depId)) up.ExecWP({lgx::Value(d.depId), lgx::Value(CivilDate(kYear, kMonth, 15))});
    g.Commit();
}

}  // namespace hostdb
