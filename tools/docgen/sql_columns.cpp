/*
 * Finds the result columns of a SELECT by scanning its text, without a real SQL parser. SqlColumns
 * cuts the text at the top-level "from", splits the list at top-level commas and takes a name, a
 * type and a null mark from each item. The helpers count parentheses, so commas and keywords
 * inside calls and subselects do not split anything. They return views and positions into the
 * caller's text, which must outlive them.
 */
#include "sql_columns.h"

#include <cctype>

namespace lgx::docgen {
namespace {

std::string Upper(std::string_view s) {
    std::string u(s);
    // The cast is needed because toupper is undefined for negative values, which the bytes of
    // Cyrillic text can be where char is signed.
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// The items of the text split at commas outside parentheses.
std::vector<std::string_view> TopLevelItems(std::string_view sql) {
    std::vector<std::string_view> items;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < sql.size(); ++i) {
        if (sql[i] == '(') ++depth;
        else if (sql[i] == ')') --depth;
        else if (sql[i] == ',' && depth == 0) {
            items.push_back(sql.substr(start, i - start));
            start = i + 1;
        }
    }
    // The last item has no comma after it; an empty text therefore gives one empty item, not none.
    items.push_back(sql.substr(start));
    return items;
}

// Positions of a blank-delimited keyword outside parentheses.
std::vector<size_t> TopLevelKeyword(std::string_view text, std::string_view word) {
    std::vector<size_t> found;
    int depth = 0;
    // The bound keeps the blank after the word inside the text, so a keyword at the very end is
    // not found. The position returned is that of the blank before the word: "a as B" gives 1.
    for (size_t i = 0; i + word.size() + 1 < text.size(); ++i) {
        if (text[i] == '(') ++depth;
        else if (text[i] == ')') --depth;
        else if (depth == 0 && std::isspace(static_cast<unsigned char>(text[i])) &&
                 Upper(text.substr(i + 1, word.size())) == Upper(word) &&
                 std::isspace(static_cast<unsigned char>(text[i + 1 + word.size()])))
            found.push_back(i);
    }
    return found;
}

// Position of the last " as " outside parentheses; npos when none.
size_t LastTopLevelAs(std::string_view item) {
    const auto found = TopLevelKeyword(item, "as");
    return found.empty() ? std::string_view::npos : found.back();
}

// The expression without what stands before it on earlier lines of the
// select list ("select &OBJ_ID" and the like).
std::string_view OwnExpression(std::string_view expr) {
    int depth = 0;
    size_t from = 0;
    for (size_t i = 0; i < expr.size(); ++i) {
        // A line break inside parentheses does not count, so a subselect written over several
        // lines stays whole.
        if (expr[i] == '(') ++depth;
        else if (expr[i] == ')') --depth;
        else if (expr[i] == '\n' && depth == 0) from = i + 1;
    }
    expr = Trim(expr.substr(from));
    // The order matters: "select distinct X" loses "select " first and "distinct " then stands in
    // front.
    for (std::string_view lead : {"select ", "distinct "})
        if (Upper(expr.substr(0, lead.size())) == Upper(lead)) expr = Trim(expr.substr(lead.size()));
    return expr;
}

std::string TypeWord(std::string_view sqlType) {
    const std::string t = Upper(sqlType);
    // TIMESTAMP must be tested before TIME, which is its prefix; otherwise a timestamp would count
    // as a time of day.
    if (t.rfind("DATE", 0) == 0 || t.rfind("TIMESTAMP", 0) == 0) return "дата";
    if (t.rfind("TIME", 0) == 0) return "время";
    if (t.rfind("VARCHAR", 0) == 0 || t.rfind("CHAR", 0) == 0 || t.rfind("BLOB", 0) == 0) return "текст";
    return "число";
}

// The type of "cast(x as TYPE)" when the expression is one.
std::string CastType(std::string_view expr) {
    const std::string u = Upper(expr);
    if (u.rfind("CAST(", 0) != 0 || u.back() != ')') return {};
    // Takes off "CAST(" and the closing parenthesis. For "cast(x as date)" the rest is "x as
    // date", the blank is at 1, and skipping the 4 characters of " as " leaves "date".
    const size_t as = LastTopLevelAs(expr.substr(5, expr.size() - 6));
    return as == std::string_view::npos ? std::string() : TypeWord(Trim(expr.substr(5 + as + 4, expr.size() - 6 - as - 4)));
}

bool IsAggregateOrArithmetic(std::string_view expr) {
    const std::string u = Upper(expr);
    for (std::string_view f : {"SUM(", "-SUM(", "COUNT(", "MIN(", "MAX("})
        if (u.rfind(f, 0) == 0) return true;
    // These two count anywhere in the expression, the functions above only at its start.
    return u.find('*') != std::string::npos || u.find("IIF(") != std::string::npos;
}

}  // namespace

std::vector<TSqlColumn> SqlColumns(std::string_view sql) {
    std::vector<TSqlColumn> columns;
    // The select list ends at the first "from" outside parentheses.
    if (const auto from = TopLevelKeyword(sql, "from"); !from.empty()) {
        // "select * from (select ...)": the columns are those of the inner select.
        if (OwnExpression(sql.substr(0, from.front())) == "*") {
            // Goes on behind the parenthesis, so the inner select is at depth 0 and its own "from"
            // ends the list.
            const size_t paren = sql.find('(', from.front());
            if (paren != std::string_view::npos) return SqlColumns(sql.substr(paren + 1));
        }
        // A text without "from" is read as a select list as a whole, which lets callers pass
        // fragments.
        sql = sql.substr(0, from.front());
    }
    for (std::string_view item : TopLevelItems(sql)) {
        TSqlColumn c;
        std::string_view expr;
        const size_t as = LastTopLevelAs(item);
        if (as != std::string_view::npos) {
            // The position is that of the blank before "as", so 4 characters lead past " as ".
            size_t p = as + 4;
            while (p < item.size() && std::isspace(static_cast<unsigned char>(item[p]))) ++p;
            size_t e = p;
            while (e < item.size() && IsWordChar(item[e])) ++e;
            c.Name = Upper(item.substr(p, e - p));
            expr = OwnExpression(item.substr(0, as));
        } else {
            // A bare column: the word after the last dot, or the word itself.
            expr = OwnExpression(item);
            const size_t dot = expr.rfind('.');
            std::string_view word = dot == std::string_view::npos ? expr : expr.substr(dot + 1);
            size_t e = 0;
            while (e < word.size() && IsWordChar(word[e])) ++e;
            // Drops empty items, such as the one before a leading comma, and expressions without a
            // name of their own, such as "count(*)".
            if (e == 0 || e != word.size()) continue;
            c.Name = Upper(word);
        }
        if (c.Name.empty()) continue;
        const std::string u = Upper(expr);
        c.AlwaysNull = u == "NULL" || u.rfind("CAST(NULL ", 0) == 0;
        c.Type = CastType(expr);
        // A cast has the first word; a bare column keeps an empty type.
        if (c.Type.empty() && IsAggregateOrArithmetic(expr)) c.Type = "число";
        columns.push_back(std::move(c));
    }
    return columns;
}

}  // namespace lgx::docgen
