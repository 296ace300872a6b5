// Index statistics after bulk loading. Indexes created on empty tables keep a
// selectivity of zero, which makes the optimizer take any index as perfect and
// pick plans that scan the whole month for one department; a host database
// in use has statistics that match its data.
#include <algorithm>
#include <string>
#include <vector>

#include "chain_model.h"

namespace hostdb {

void RefreshIndexStatistics(GenContext& g, const std::vector<std::string>& tables) {
    std::vector<std::string> names;
    {
        lgx::TIBCQueryEx q(&g.db, "qrIndexes");
        q.SetTransaction(&g.tr);
        q.SetSQL("select trim(RDB$INDEX_NAME), trim(RDB$RELATION_NAME) from RDB$INDICES "
                 "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and coalesce(RDB$INDEX_INACTIVE, 0) = 0");
        for (q.Open(); !q.Eof(); q.Next())
            if (tables.empty() || std::find(tables.begin(), tables.end(), q.Fields(1).AsString()) != tables.end())
                names.push_back(q.Fields(0).AsString());
        q.Close();
    }
    // Names come from the catalogue; quoted, so any name a schema uses is taken as it is.
    for (const std::string& n : names) g.Exec("SET STATISTICS INDEX \"" + n + "\"");
}

}  // namespace hostdb
