/*
 * Checks that a text is an integer or a comma-separated list of integers. CheckIntList turns a
 * failed IsIntList into an error naming the value. Only the form is tested: nothing is converted,
 * so a number too large for an integer type still passes.
 */
#include "selection/int_list.h"

#include "infra/errors.h"

namespace lgx {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

bool IsIntWord(std::string_view s) {
    s = Trim(s);
    if (!s.empty() && s.front() == '-') s.remove_prefix(1);
    return AllDigits(s);
}

bool IsIntList(std::string_view s, TIntListRules rules) {
    s = Trim(s);
    // One minus is allowed, before the whole list: "-4,5" passes, "4,-5" does not.
    if (rules.leadingMinus && !s.empty() && s.front() == '-') s.remove_prefix(1);
    bool any = false;
    size_t pos = 0;
    for (;;) {
        size_t comma = s.find(',', pos);
        std::string_view w = Trim(s.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos));
        if (w.empty()) {
            if (!rules.emptyWords) return false;
        } else {
            if (!AllDigits(w)) return false;
            any = true;
        }
        if (comma == std::string_view::npos) break;
        pos = comma + 1;
    }
    // Even with emptyWords a list needs one number, so "," is rejected.
    return any;
}

void CheckIntList(std::string_view value, TIntListRules rules, const std::string& what) {
    // An empty value is accepted here, although IsIntList refuses it.
    if (value.empty() || IsIntList(value, rules)) return;
    throw ELgxError("Недопустимое значение " + what + ": \"" + std::string(value) +
                    "\" (ожидается список целых чисел через запятую)");
}

}  // namespace lgx
