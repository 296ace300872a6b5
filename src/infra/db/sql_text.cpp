/*
 * Rewrites SQL text by walking its characters, without parsing the grammar. Scan drives the macro
 * and parameter functions: it hands plain stretches to one callback and marker names to the other,
 * so each caller decides only what to emit. ReplaceOrderBy makes its own walk because it also
 * tracks bracket depth. Both walks step over quoted text and comments with SkipOpaque, which keeps
 * markers and keywords inside them untouched.
 */
#include "infra/db/sql_text.h"

#include <cctype>

namespace lgx {
namespace {

bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$';
}
// A digit may start a name, so "&1" and ":1" count as markers too.
bool IsNameStart(char c) { return IsNameChar(c); }

// Length of a literal, quoted identifier or comment starting at i; 0 if none.
size_t SkipOpaque(std::string_view s, size_t i) {
    char c = s[i];
    if (c == '\'' || c == '"') {
        size_t j = i + 1;
        while (j < s.size()) {
            if (s[j] == c) {
                // A doubled quote is an escaped one and does not end the literal: 'it''s' gives
                // length 7, not 4.
                if (j + 1 < s.size() && s[j + 1] == c) {
                    j += 2;
                    continue;
                }
                return j + 1 - i;
            }
            ++j;
        }
        // Without a closing quote the rest of the text is opaque, so nothing after it is replaced.
        return s.size() - i;
    }
    if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
        size_t j = s.find('\n', i);
        return (j == std::string_view::npos ? s.size() : j + 1) - i;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
        size_t j = s.find("*/", i + 2);
        return (j == std::string_view::npos ? s.size() : j + 2) - i;
    }
    return 0;
}

size_t NameEnd(std::string_view s, size_t i) {
    while (i < s.size() && IsNameChar(s[i])) ++i;
    return i;
}

// Walks the text, calling onMark(pos, nameEnd) for each marker char followed
// by a name and copying everything else through onText.
template <class OnText, class OnMark>
void Scan(std::string_view s, char marker, OnText onText, OnMark onMark) {
    size_t i = 0, plain = 0;
    while (i < s.size()) {
        // Only i moves here. plain stays behind, so the skipped literal or comment is copied along
        // with the next plain stretch.
        if (size_t n = SkipOpaque(s, i)) {
            i += n;
            continue;
        }
        if (s[i] == marker && i + 1 < s.size() && IsNameStart(s[i + 1])) {
            // "::" and a marker glued to a previous name are not markers.
            bool glued = marker == ':' && i > 0 && s[i - 1] == ':';
            // In "a::b" the first colon has no name behind it and the second sees a colon before
            // it, so both stay in the text.
            if (!glued) {
                onText(s.substr(plain, i - plain));
                size_t e = NameEnd(s, i + 1);
                onMark(s.substr(i + 1, e - i - 1));
                i = plain = e;
                continue;
            }
        }
        // Only the parameter scan reports "?", with an empty name, so that paramNames keeps one
        // entry per placeholder.
        if (marker == ':' && s[i] == '?') {
            onText(s.substr(plain, i - plain));
            onMark(std::string_view());
            i = plain = i + 1;
            continue;
        }
        ++i;
    }
    onText(s.substr(plain));
}

}  // namespace

std::string SqlNameKey(std::string_view name) {
    std::string k(name);
    for (char& c : k)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return k;
}

std::vector<std::string> FindSqlMacros(std::string_view sql) {
    std::vector<std::string> names;
    Scan(
        sql, '&', [](std::string_view) {},
        [&](std::string_view name) {
            std::string k = SqlNameKey(name);
            // A linear search keeps the order of first use. The return leaves only the callback,
            // and the scan goes on.
            for (auto& n : names)
                if (n == k) return;
            names.push_back(std::move(k));
        });
    return names;
}

// The result of value is appended without being scanned again, so a "&NAME" inside a macro's value
// stays as text. value is called once per occurrence, not once per name.
std::string ExpandSqlMacros(std::string_view sql,
                            const std::function<std::string(const std::string&)>& value) {
    std::string out;
    out.reserve(sql.size());
    Scan(
        sql, '&', [&](std::string_view t) { out.append(t); },
        [&](std::string_view name) { out += value(SqlNameKey(name)); });
    return out;
}

// "a=:x and b=? and c=:X" gives "a=? and b=? and c=?" with the names "X", "" and "X". Repeated
// names are kept because binding goes by position.
ParsedSql ParseSqlParams(std::string_view sql) {
    ParsedSql r;
    r.text.reserve(sql.size());
    Scan(
        sql, ':', [&](std::string_view t) { r.text.append(t); },
        [&](std::string_view name) {
            r.text += '?';
            r.paramNames.push_back(SqlNameKey(name));
        });
    return r;
}

namespace {
// w must be given in upper case, since only the characters of s are folded. Name characters on
// either side reject the match, so neither ORDER_ID nor REORDER counts as ORDER.
bool WordAt(std::string_view s, size_t i, std::string_view w) {
    if (i + w.size() > s.size()) return false;
    for (size_t k = 0; k < w.size(); ++k) {
        char c = s[i + k];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c != w[k]) return false;
    }
    bool before = i == 0 || !IsNameChar(s[i - 1]);
    bool after = i + w.size() == s.size() || !IsNameChar(s[i + w.size()]);
    return before && after;
}
}  // namespace

std::string ReplaceOrderBy(std::string_view sql, std::string_view list) {
    size_t last = std::string_view::npos;
    int depth = 0;
    for (size_t i = 0; i < sql.size();) {
        if (size_t n = SkipOpaque(sql, i)) {
            i += n;
            continue;
        }
        char c = sql[i];
        // Only depth 0 belongs to the statement itself. An ORDER BY in a subquery or in "over
        // (...)" is seen at depth 1 or more and left alone.
        if (c == '(') ++depth;
        else if (c == ')') --depth;
        else if (depth == 0 && WordAt(sql, i, "ORDER")) {
            size_t j = i + 5;
            while (j < sql.size() && std::isspace(static_cast<unsigned char>(sql[j]))) ++j;
            if (WordAt(sql, j, "BY")) last = i;
        } else if (depth == 0 && WordAt(sql, i, "UNION")) {
            last = std::string_view::npos;  // an ORDER BY before a UNION is not the statement's
        }
        ++i;
    }
    std::string head(last == std::string_view::npos ? sql : sql.substr(0, last));
    // A trailing semicolon must go, or the new clause would land behind the end of the statement.
    while (!head.empty() && (std::isspace(static_cast<unsigned char>(head.back())) || head.back() == ';'))
        head.pop_back();
    if (list.empty()) return head;
    // The line break matters: the trimming above may have removed the one that ended a trailing
    // "--" comment, and the clause would then become part of that comment.
    return head + "\norder by " + std::string(list);
}

}  // namespace lgx
