// The program's one UTF-8 decoder. Text inside the program is UTF-8; every
// place that reads it character by character (code page and UTF-16 output,
// case mapping, string functions of expressions, format codes, character
// sets, column widths) goes through DecodeUtf8, so bad input means the same
// thing everywhere.
//
// Strict: a sequence is well-formed only in the shortest form of a code point
// up to U+10FFFF that is not a surrogate. Bad are overlong forms (C0 80,
// E0 80 80), surrogates (ED A0 80), code points above U+10FFFF (F4 90 80 80,
// F5 ...), lead bytes without their continuation bytes (D0 41, a cut sequence
// at the end) and continuation bytes without a lead byte.
//
// The rule for a bad sequence: each maximal subpart of an ill-formed sequence
// (the longest start of a well-formed sequence, at least one byte) is one bad
// character, U+FFFD with bad set; decoding goes on at the byte after it. On
// purpose this is the practice the Unicode standard recommends, because it
// never swallows a good character: in D0 41 the D0 is one bad character and
// the 41 stays "A". What becomes of a bad character is the reader's one rule
// too: an output encoder treats it as a character its code page cannot hold
// (infra/text_encoder.h), readers that demand valid text (spreadsheet cells,
// number formats, the detection of UTF-8 files) refuse it, and text functions
// count it as one character and leave its bytes as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lgx {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// One character as decoded: its code point and how many bytes it took.
struct Utf8Char {
    char32_t code = 0;   // the code point; kReplacementChar when bad
    uint8_t length = 0;  // bytes taken, 1 to 4
    bool bad = false;    // a maximal subpart of a bad sequence, not a character
};

// The character of more than one byte, or the bad one, at s[i].
Utf8Char DecodeUtf8Sequence(std::string_view s, size_t i);

// The character that starts at s[i]; i must be below s.size().
inline Utf8Char DecodeUtf8(std::string_view s, size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) return Utf8Char{b, 1, false};
    return DecodeUtf8Sequence(s, i);
}

// Calls f(Utf8Char, offset) for every character of s in order.
template <class F>
void ForEachUtf8(std::string_view s, F&& f) {
    for (size_t i = 0; i < s.size();) {
        const Utf8Char c = DecodeUtf8(s, i);
        f(c, i);
        i += c.length;
    }
}

// Whether s holds no bad sequence.
bool IsValidUtf8(std::string_view s);

// Number of characters in s, a bad one counting one.
size_t Utf8CharCount(std::string_view s);

// Appends the UTF-8 bytes of code point c.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace lgx
