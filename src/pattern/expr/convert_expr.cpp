/*
 * Rewrites a pattern expression step by step inside one string. Braces become brackets, the outer
 * text gets its quotes, date formats become function calls, and the remaining brackets are
 * removed. The joins between literals and variables are first marked and only at the end turned
 * into quotes and plus signs.
 */
#include "pattern/expr/convert_expr.h"

namespace lgx {
namespace {

// Moves past each inserted text, so the search ends even when the new text contains the old one;
// the searched text must not be empty.
void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
    size_t p = 0;
    while ((p = s.find(from, p)) != std::string::npos) {
        s.replace(p, from.size(), to);
        p += to.size();
    }
}

}  // namespace

// Only ASCII letters are folded, and only the prefix is tested, so a longer word starting with
// BEGIN also matches.
bool StartsWithBegin(std::string_view e) {
    static constexpr char kBegin[] = "BEGIN";
    if (e.size() < 5) return false;
    for (int i = 0; i < 5; ++i) {
        char c = e[i];
        if (c >= 'a' && c <= 'z') c -= 32;
        if (c != kBegin[i]) return false;
    }
    return true;
}

bool ConvertExpr(std::string& E) {
    if (E.empty() || (E.find('[') == std::string::npos && !StartsWithBegin(E))) return false;

    // {Name} is [Name], brackets inside the braces dropped.
    for (size_t open; (open = E.find('{')) != std::string::npos;) {
        size_t close = E.find('}', open + 1);
        if (close == std::string::npos) break;
        std::string inner;
        for (size_t i = open + 1; i < close; ++i)
            if (E[i] != '[' && E[i] != ']') inner += E[i];
        E.replace(open, close - open + 1, "[" + inner + "]");
    }

    if (!StartsWithBegin(E)) {
        if (E.front() != '[') E.insert(0, "'");
        if (E.back() != ']') E += '\'';
    }

    // "$!" and "$?" mark the joins to the surrounding literal text.
    auto prefix = [&](size_t i) { return i != 0 ? "$!" : ""; };
    // Compares with the current length of E, so it must be called before the replacement changes
    // E.
    auto suffix = [&](size_t c) { return c != E.size() - 1 ? "$?" : ""; };

    // Date formats go first, while the brackets that delimit them still exist. "[Dt%Ddd.mm.yyyy]"
    // becomes IFEQUAL(FormatDateTime('dd.mm.yyyy',IFNULL(Dt,0)),'30.12.1899',''), day 0 being
    // 30.12.1899.
    for (size_t pos = 0;;) {
        size_t d = E.find("%D", pos);
        if (d == std::string::npos) break;
        // At position 0 there is nothing before the mark, and d - 1 would wrap round and search
        // the whole text.
        size_t i = d == 0 ? std::string::npos : E.rfind('[', d - 1);
        size_t c = E.find(']', d + 2);
        if (i == std::string::npos || c == std::string::npos) {
            pos = d + 2;
            continue;
        }
        std::string name = E.substr(i + 1, d - i - 1);
        std::string format = E.substr(d + 2, c - d - 2);
        std::string repl = prefix(i) + ("IFEQUAL(FormatDateTime('" + format + "'," + "IFNULL(" + name + ",0)),'30.12.1899'" +
                                        ",'')") + suffix(c);
        E.replace(i, c - i + 1, repl);
        pos = i + repl.size();
    }

    for (size_t pos = 0;;) {
        size_t i = E.find('[', pos);
        if (i == std::string::npos) break;
        size_t c = E.find(']', i + 1);
        if (c == std::string::npos) break;
        std::string repl = prefix(i) + E.substr(i + 1, c - i - 1) + suffix(c);
        E.replace(i, c - i + 1, repl);
        pos = i + repl.size();
    }

    // "[A];[B]" is by now A$?;$!B and becomes A+';'+B.
    ReplaceAll(E, "$!", "'+");
    ReplaceAll(E, "$?", "+'");
    return true;
}

}  // namespace lgx
