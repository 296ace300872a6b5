// Code-point level helpers over UTF-8 text for the script interpreter: string
// functions count characters, not bytes, and identifiers compare without regard
// to the case of Latin and Cyrillic letters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lgx::expr {

// Decodes the character at s[i] and moves i past it (platform/utf8.h: a bad
// sequence is one character, U+FFFD, so every input makes progress).
char32_t NextChar(std::string_view s, size_t& i);

// Number of characters in s.
size_t CharCount(std::string_view s);

// Byte offset of the character with 0-based index n; s.size() when s is shorter.
size_t CharOffset(std::string_view s, size_t n);

void AppendChar(std::string& out, char32_t c);

// Upper case of ASCII and Cyrillic letters, other characters unchanged
// (AnsiUpperCase, infra/text_utils.h).
std::string UpperText(std::string_view s);
std::string LowerText(std::string_view s);

}  // namespace lgx::expr
