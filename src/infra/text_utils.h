// Small text helpers over UTF-8 strings used all over the program.
#pragma once

#include <string>
#include <string_view>

#include "platform/utf8.h"  // IsValidUtf8 and the decoder, for the users of these helpers

namespace lgx {

// S without leading and trailing blanks and control characters (codes up to 32).
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// Upper and lower case of ASCII and Cyrillic letters; other text unchanged.
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);

// Equality ignoring the case of ASCII and Cyrillic letters.
bool SameText(std::string_view a, std::string_view b);
// Ordering ignoring letter case (negative, zero, positive).
int CompareText(std::string_view a, std::string_view b);

}  // namespace lgx
