/*
 * Checks the functions that rewrite SQL text, on plain strings and without a database. Named
 * parameters become question marks, ampersand macros are listed and replaced, and the final sort
 * clause is exchanged or added. The parameter and sort tests walk tables of cases and print the
 * SQL of a failing one, while the macro test passes one string to both the finder and the
 * expander.
 */
#include "infra/db/sql_text.h"

#include <gtest/gtest.h>

namespace lgx {
namespace {

// The names list has one entry for each question mark in text, in order, so a repeated name
// appears twice and a bare question mark takes a slot too.
struct ParamCase {
    const char* sql;
    const char* text;
    std::vector<std::string> names;
};

TEST(SqlParams, ReplacedOutsideLiteralsAndComments) {
    const ParamCase cases[] = {
        {"select * from T where A = :a and B = :B_Date", "select * from T where A = ? and B = ?", {"A", "B_DATE"}},
        {"select ':X' from T where A = :X", "select ':X' from T where A = ?", {"X"}},
        {"select \"A:B\" from T -- :C\n where D = :D", "select \"A:B\" from T -- :C\n where D = ?", {"D"}},
        {"select /* :E */ 1 from T where F=:F1", "select /* :E */ 1 from T where F=?", {"F1"}},
        {"select 'it''s :no' from T where G = ? and H = :H", "select 'it''s :no' from T where G = ? and H = ?",
         {"", "H"}},
        {"select :P, :p from T", "select ?, ? from T", {"P", "P"}},
        {"select 1 from T where a = : b", "select 1 from T where a = : b", {}},
    };
    for (const auto& c : cases) {
        ParsedSql r = ParseSqlParams(c.sql);
        EXPECT_EQ(r.text, c.text) << c.sql;
        EXPECT_EQ(r.paramNames, c.names) << c.sql;
    }
}

TEST(SqlMacros, FoundSubstitutedAndCaseInsensitive) {
    const char* sql = "select * from T where DEP_ID in (&DepStr) &dep_where and X = '&NOT' &Extra";
    EXPECT_EQ(FindSqlMacros(sql), (std::vector<std::string>{"DEPSTR", "DEP_WHERE", "EXTRA"}));
    // The callback receives names in upper case, so &DepStr arrives as DEPSTR. The :Y it returns
    // stays in the output as it is, so parameters have to be parsed after macros are expanded.
    std::string out = ExpandSqlMacros(sql, [](const std::string& n) {
        if (n == "DEPSTR") return std::string("1,2");
        if (n == "DEP_WHERE") return std::string("and Y = :Y");
        return std::string();
    });
    EXPECT_EQ(out, "select * from T where DEP_ID in (1,2) and Y = :Y and X = '&NOT' ");
}

}  // namespace
}  // namespace lgx

namespace lgx {
namespace {

TEST(SqlOrderBy, FinalTopLevelClauseReplacedOrAppended) {
    struct Case {
        const char* sql;
        const char* list;
        const char* expected;
    };
    // Only a clause that ends the outermost statement counts: one inside parentheses or before a
    // union stays, and the new one goes after it.
    const Case cases[] = {
        {"select A, B from T", "4,5", "select A, B from T\norder by 4,5"},
        {"select A from T order by A desc;", "1", "select A from T\norder by 1"},
        {"select A from (select A from T order by A) order  by 1", "2", "select A from (select A from T order by A)\norder by 2"},
        {"select A from T order by A union all select A from U", "1",
         "select A from T order by A union all select A from U\norder by 1"},
        {"select 'order by x' from T", "1", "select 'order by x' from T\norder by 1"},
        {"select A from T ORDER BY A", "", "select A from T"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReplaceOrderBy(c.sql, c.list), c.expected) << c.sql;
}

}  // namespace
}  // namespace lgx
