/*
 * Builds the text of a union query branch by branch, checking the column names of a branch before
 * adding its select. Output follows the shared column list, not the order of the branch's values,
 * so the branches line up by position as UNION requires.
 */
#include "customers/union_query.h"

#include <set>

#include "infra/errors.h"

namespace lgx {

std::string UnionSql(const std::vector<TUnionColumn>& columns, const std::vector<TUnionBranch>& branches, bool all,
                     std::string_view orderBy) {
    std::string sql = "select * from (\n";
    for (size_t b = 0; b < branches.size(); ++b) {
        const TUnionBranch& branch = branches[b];
        std::set<std::string_view> used;
        for (const auto& [name, expr] : branch.Values) {
            bool known = false;
            for (const TUnionColumn& c : columns) known = known || c.Name == name;
            // A repeated name is refused as well as an unknown one, since the loop below would
            // silently keep only its last expression.
            if (!known || !used.insert(name).second)
                throw ELgxError("Неверный столбец запроса выгрузки: " + std::string(name));
        }
        if (b) sql += all ? "union all\n" : "union\n";
        sql += "select\n";
        for (size_t i = 0; i < columns.size(); ++i) {
            const TUnionColumn& c = columns[i];
            std::string expr = "null";
            for (const auto& [name, e] : branch.Values)
                if (name == c.Name) expr = e;
            sql += "  cast(" + expr + " as " + std::string(c.SqlType) + ") as \"" + std::string(c.Name) + "\"";
            sql += i + 1 < columns.size() ? ",\n" : "\n";
        }
        sql += branch.From;
        sql += "\n";
    }
    sql += ") R\norder by " + std::string(orderBy);
    return sql;
}

}  // namespace lgx
