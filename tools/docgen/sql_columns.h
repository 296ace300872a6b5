// The result columns a SELECT text names: "expr as NAME" items and bare
// qualified columns ("MED.MED_ID") of its top-level select list, with the
// type a "cast(... as TYPE)" gives and whether the column is always null.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lgx::docgen {

struct TSqlColumn {
    std::string Name;  // upper case
    std::string Type;  // "число", "дата", "текст" or empty when the text does not say
    bool AlwaysNull = false;
};

std::vector<TSqlColumn> SqlColumns(std::string_view sql);

}  // namespace lgx::docgen
