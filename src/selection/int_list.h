// Checks of the comma lists of ids that pattern attributes and run settings
// carry into SQL text. Only digits, commas and blanks pass (blanks are
// harmless in SQL and appear in hand-written patterns), so no value can
// change what a statement does.
#pragma once

#include <string>
#include <string_view>

namespace lgx {

struct TIntListRules {
    bool leadingMinus = false;  // one "-" before the whole list (exclusion lists)
    bool emptyWords = false;    // words between adjacent commas may be empty
};

// An optionally signed decimal integer, blanks around it allowed.
bool IsIntWord(std::string_view s);
// A non-empty comma list of unsigned decimal integers under the rules.
bool IsIntList(std::string_view s, TIntListRules rules = {});

// Raises ELgxError naming what and the value when the value is not a list
// under the rules. An empty value always passes (it means "no filter").
void CheckIntList(std::string_view value, TIntListRules rules, const std::string& what);

}  // namespace lgx
