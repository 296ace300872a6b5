// The customer members' statements as they run against their plainest form
// (tests/customers/reference_sql: the reference tables joined to every line,
// the department list as a plain IN list): on the generated host database
// both must give the same columns, of the same types, and the same rows with
// the same values in the same order, for the fixture departments, the whole
// chain and a part of it, with and without a cash register left out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "customers/exporter_registry.h"
#include "customers/reference_sql/member_statements.h"
#include "infra/format.h"
#include "selection/deps_filter.h"
#include "selection/host_db.h"

namespace lgx::testing {
namespace {

struct Read {
    std::vector<std::string> columns;  // "NAME type scale"
    std::vector<std::vector<std::string>> rows;
};

class MemberStatementEquivalence : public HostDb {
protected:
    std::vector<int32_t> Departments() {
        TIBCQueryEx q(&db);
        q.SetSQL("select DEP_ID from DEPARTMENT order by DEP_ID");
        std::vector<int32_t> ids;
        for (q.Open(); !q.Eof(); q.Next()) ids.push_back(int32_t(q.Fields(0).AsInteger()));
        return ids;
    }

    // The statement for March 2024 and the departments: the present one with
    // the run's department filter, the reference one with a plain list.
    Read Open(std::string_view sql, const std::vector<int32_t>& deps, bool reference, const std::string& kkmExclude) {
        TIBCQueryEx q(&db);
        q.SetSQL(std::string(sql));
        std::string list;
        for (int32_t d : deps) list += (list.empty() ? "" : ",") + std::to_string(d);
        q.TrySetMacro("SDEPS", reference ? " and D.DEP_ID in (" + list + ")"
                                         : " and " + CompactDepsFilterSql("D.DEP_ID", deps, Departments()));
        if (!kkmExclude.empty()) q.TrySetMacro("SKKM_EXCLUDE", " and not KS.KKM_ID in (" + kkmExclude + ")");
        q.ParamByName("B_DATE").SetAsDate(EncodeDate(2024, 3, 1));
        q.ParamByName("E_DATE").SetAsDate(EncodeDate(2024, 3, 31));
        q.Open();
        Read r;
        for (size_t k = 0; k < q.FieldCount(); ++k)
            r.columns.push_back(q.Fields(k).FieldName() + " " + std::to_string(int(q.Fields(k).DataType())) + " " +
                                std::to_string(q.Fields(k).Scale()));
        for (q.First(); !q.Eof(); q.Next()) {
            std::vector<std::string> row;
            for (size_t k = 0; k < q.FieldCount(); ++k)
                row.push_back(q.Fields(k).IsNull() ? std::string("<null>") : q.Fields(k).AsString());
            r.rows.push_back(std::move(row));
        }
        q.Close();
        return r;
    }

    // Both statements of the member over every department set; the number of
    // rows compared.
    size_t Compare(int code, std::string_view reference) {
        auto member = FindCustomerExporter(code)->Create();
        std::string present;
        for (const std::string& line : member->GetSQL()) present += line + "\n";
        std::vector<int32_t> chain = Departments();
        std::vector<int32_t> part(chain.begin(), chain.begin() + chain.size() / 2);
        struct Case {
            const char* name;
            std::vector<int32_t> deps;
            std::string kkmExclude;
        } cases[] = {
            {"fixture departments", {907, 908}, ""},
            {"fixture, a register left out", {907, 908}, "9081"},
            {"whole chain", chain, ""},
            {"half the chain", part, ""},
        };
        size_t rows = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(code) + ": " + c.name);
            const Read now = Open(present, c.deps, false, c.kkmExclude);
            const Read before = Open(reference, c.deps, true, c.kkmExclude);
            EXPECT_EQ(now.columns, before.columns);
            EXPECT_EQ(now.rows.size(), before.rows.size());
            for (size_t k = 0; k < now.rows.size() && k < before.rows.size(); ++k)
                if (now.rows[k] != before.rows[k]) {
                    ADD_FAILURE() << "row " << k << " differs";
                    break;
                }
            rows += now.rows.size();
        }
        return rows;
    }
};

TEST_F(MemberStatementEquivalence, Code21) { EXPECT_GT(Compare(21, reference_sql::kNemsar), 1000u); }

}  // namespace
}  // namespace lgx::testing
