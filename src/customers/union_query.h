// A query of several branches joined by UNION that share one column list:
// every branch names the expressions of the columns it fills, the others are
// null. Each column is cast to its own SQL type in every branch, so the
// branches always agree and the result columns keep their names (quoted, so
// that a name such as ROWS may be used).
//
//   UnionSql({{"DOCTYPE", "integer"}, {"NUMDCM", "varchar(20)"}},
//            {{{{"DOCTYPE", "1"}, {"NUMDCM", "D.DOCNO"}}, "from DOCS D where ..."}},
//            true, "R.DOCTYPE")
//
// The texts are the program's own SQL; no run value ever goes into them.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lgx {

struct TUnionColumn {
    std::string_view Name;
    std::string_view SqlType;  // "integer", "numeric(18,4)", "varchar(60)", "date"
};

struct TUnionBranch {
    std::vector<std::pair<std::string_view, std::string>> Values;  // column, expression
    std::string From;  // from, where and any group by of the branch
};

// "select * from (<branches>) R order by <orderBy>". A branch naming a column
// that is not in the list throws (a fault of the program's own query).
std::string UnionSql(const std::vector<TUnionColumn>& columns, const std::vector<TUnionBranch>& branches, bool all,
                     std::string_view orderBy);

}  // namespace lgx
