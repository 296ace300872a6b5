/*
 * Decodes, checks, counts and builds UTF-8 text. DecodeUtf8Sequence does the strict work, and the
 * loops over whole strings advance by the length it returns, which is at least 1 even for bad
 * input, so they always end.
 */
#include "platform/utf8.h"

namespace lgx {

namespace {

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

Utf8Char DecodeUtf8Sequence(std::string_view s, size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return Utf8Char{b0, 1, false};
    // The length of the sequence a lead byte starts, its payload bits, and the
    // range of the second byte that keeps the sequence shortest, below
    // U+10FFFF and off the surrogates.
    size_t len;
    char32_t code;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, code = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, code = b0 & 0x0F;
        // E0 9F BF would spell U+07FF, which fits two bytes, and ED A0 80 would be the surrogate
        // U+D800; the narrowed second byte stops both.
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, code = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return Utf8Char{kReplacementChar, 1, true};  // a stray continuation byte, C0, C1, F5..FF
    }
    for (size_t k = 1; k < len; ++k) {
        if (i + k >= s.size()) return Utf8Char{kReplacementChar, static_cast<uint8_t>(k), true};
        const auto b = static_cast<unsigned char>(s[i + k]);
        const bool fits = k == 1 ? b >= lo && b <= hi : IsContinuation(b);
        // The byte that does not fit is not taken: E2 82 41 gives one bad character of length 2,
        // and 41 is decoded next as "A".
        if (!fits) return Utf8Char{kReplacementChar, static_cast<uint8_t>(k), true};
        // D0 90: the lead leaves 10 hex, shifted by six bits it is 400, and the second byte adds
        // 10, giving U+0410.
        code = (code << 6) | (b & 0x3F);
    }
    return Utf8Char{code, static_cast<uint8_t>(len), false};
}

bool IsValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        const Utf8Char c = DecodeUtf8Sequence(s, i);
        if (c.bad) return false;
        i += c.length;
    }
    return true;
}

size_t Utf8CharCount(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++n) i += DecodeUtf8(s, i).length;
    return n;
}

// The caller passes a code point up to U+10FFFF that is no surrogate; nothing here checks it.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC splits into 2, 02 and 2C hex and becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace lgx
