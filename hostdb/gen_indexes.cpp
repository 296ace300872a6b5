// Plain indexes set aside during the bulk load. Rows arrive department by department
// and day by day, so every insert lands on a different page of an index on dates or
// lots; past the page cache that costs a page write per row and grows faster than the
// data. Building an index after the load sorts its keys once.
#include <string>
#include <vector>

#include "chain_model.h"

namespace hostdb {
namespace {

// A catalogue name as a quoted identifier, taken as it is.
std::string Quoted(const std::string& name) {
    std::string q = "\"";
    for (char ch : name) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return q + "\"";
}

}  // namespace

std::vector<std::string> DeactivatePlainIndexes(GenContext& g) {
    std::vector<std::string> names;
    {
        lgx::TIBCQueryEx q(&g.db, "qrPlainIndexes");
        q.SetTransaction(&g.tr);
        q.SetSQL("select trim(I.RDB$INDEX_NAME) from RDB$INDICES I "
                 "where coalesce(I.RDB$SYSTEM_FLAG, 0) = 0 and coalesce(I.RDB$INDEX_INACTIVE, 0) = 0 "
                 "and coalesce(I.RDB$UNIQUE_FLAG, 0) = 0 and I.RDB$FOREIGN_KEY is null "
                 "and not exists (select 1 from RDB$RELATION_CONSTRAINTS C "
                 "where C.RDB$INDEX_NAME = I.RDB$INDEX_NAME) "
                 "order by I.RDB$INDEX_NAME");
        for (q.Open(); !q.Eof(); q.Next()) names.push_back(q.Fields(0).AsString());
        q.Close();
    }
    g.Commit();
    for (const std::string& n : names) g.Exec("ALTER INDEX " + Quoted(n) + " INACTIVE");
    return names;
}

void ActivateIndexes(GenContext& g, const std::vector<std::string>& names) {
    for (const std::string& n : names) g.Exec("ALTER INDEX " + Quoted(n) + " ACTIVE");
}

}  // namespace hostdb
