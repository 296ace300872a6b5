/*
 * Cuts a script into single statements in one pass over its characters, collecting text until the
 * current terminator appears outside quotes and comments. Each collected piece is then trimmed and
 * either kept, dropped, or used to change the terminator for the text after it.
 */
#include "sql_script.h"

#include <cctype>

namespace hostdb {
namespace {

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

std::string Upper(std::string s) {
    for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Expects upper-case text; "SETTER" does not match "SET", because white space or the end must
// follow.
bool StartsWithWord(const std::string& upper, const std::string& word) {
    return upper.compare(0, word.size(), word) == 0 &&
           (upper.size() == word.size() || std::isspace(static_cast<unsigned char>(upper[word.size()])));
}

}  // namespace

std::vector<std::string> SplitSqlScript(const std::string& text) {
    std::vector<std::string> out;
    std::string term = ";";
    std::string cur;
    size_t i = 0, n = text.size();

    auto finish = [&](std::string stmt) {
        stmt = Trim(stmt);
        if (stmt.empty()) return;
        std::string up = Upper(stmt);
        if (StartsWithWord(up, "SET TERM")) {
            // With ";" in force, "SET TERM ^ ;" arrives as "SET TERM ^" and leaves "^", so
            // semicolons inside a procedure body no longer split it.
            term = Trim(stmt.substr(8));
            return;
        }
        if (up == "COMMIT" || up == "COMMIT WORK" || StartsWithWord(up, "SET") ||
            StartsWithWord(up, "CREATE DATABASE") || StartsWithWord(up, "CONNECT"))
            return;
        out.push_back(stmt);
    };

    while (i < n) {
        char c = text[i];
        if (c == '-' && i + 1 < n && text[i + 1] == '-') {
            while (i < n && text[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            size_t e = text.find("*/", i + 2);
            i = e == std::string::npos ? n : e + 2;
            // The space keeps the words on both sides apart; an unclosed comment swallows the
            // rest.
            cur += ' ';
            continue;
        }
        // Quoted text is copied whole, so terminators and comment marks in it do not count. A
        // doubled quote stays inside.
        if (c == '\'' || c == '"') {
            size_t j = i + 1;
            while (j < n) {
                if (text[j] == c) {
                    if (j + 1 < n && text[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            cur.append(text, i, j - i + 1);
            i = j + 1;
            continue;
        }
        // "SET TERM x ;" ends with the old terminator; handle it as a statement.
        if (text.compare(i, term.size(), term) == 0) {
            finish(cur);
            cur.clear();
            i += term.size();
            continue;
        }
        cur += c;
        ++i;
    }
    // The last statement may lack a terminator.
    finish(cur);
    return out;
}

}  // namespace hostdb
