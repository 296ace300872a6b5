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

// A C0 control character or DEL.
inline bool IsControlChar(char32_t c) { return c < 0x20 || c == 0x7F; }

// The text with every CR and LF as a blank, for a message that must stay one
// line on a terminal or in a scheduler's mail.
std::string OnOneLine(std::string s);

// A text as one log line can show it: every character that coded picks
// written as its code in brackets ("[U+0001]"), every byte of a bad sequence
// as its value ("[0xD0]"); the rest as it is.
std::string ShownText(std::string_view utf8, bool (*coded)(char32_t) = IsControlChar);

}  // namespace lgx
