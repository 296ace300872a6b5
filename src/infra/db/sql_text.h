// Macros and named parameters in SQL text.
//
// A macro is "&" followed by a name; before preparation it is replaced by its
// value (empty when never set). A parameter is ":" followed by a name; it is
// replaced by "?" and bound by position. Names are letters, digits, "_" and
// "$", compared without regard to letter case. Text inside string literals,
// quoted identifiers and comments is never touched.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lgx {

// Upper-cased ASCII name (SQL names of the program are ASCII).
std::string SqlNameKey(std::string_view name);

// The macro names used in the text, upper-cased, in order of first use.
std::vector<std::string> FindSqlMacros(std::string_view sql);

// The text with every macro replaced by value(NAME) (NAME upper-cased).
std::string ExpandSqlMacros(std::string_view sql,
                            const std::function<std::string(const std::string&)>& value);

struct ParsedSql {
    std::string text;                     // with "?" in place of parameters
    std::vector<std::string> paramNames;  // one per "?", upper-cased, in order
};

// Replaces ":NAME" by "?" (positional "?" already in the text get the name "").
ParsedSql ParseSqlParams(std::string_view sql);

// The statement with its final top-level ORDER BY clause (the one after any
// UNION) replaced by "order by " + list, or that clause appended when there is
// none. An empty list removes the clause.
std::string ReplaceOrderBy(std::string_view sql, std::string_view list);

}  // namespace lgx
