/*
 * Trims, compares and changes the case of UTF-8 text and prepares it for one-line messages. Both
 * case functions run MapCase with their own character map, and the comparisons work on upper-cased
 * copies. Characters are decoded whole before they are mapped, and bad sequences keep their bytes.
 */
#include "infra/text_utils.h"

namespace lgx {

namespace {

// Without the cast, the bytes of Cyrillic text would be negative where char is signed and would be
// trimmed as blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// Maps one code point in the given direction; letters outside ASCII and
// Cyrillic are left alone.
char32_t ToUpper(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 32;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    // The second Cyrillic block lies 0x50 from its capitals, not 0x20: "ё" U+0451 becomes "Ё"
    // U+0401.
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}
char32_t ToLower(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return c;
}

// Maps every character; a character the map leaves alone, and a bad
// sequence, keeps its bytes.
template <class Map>
std::string MapCase(std::string_view s, Map map) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {  // the common case, one byte to one byte
            out += static_cast<char>(map(b));
            ++i;
            continue;
        }
        const Utf8Char c = DecodeUtf8Sequence(s, i);
        // A bad sequence skips the map, so m equals c.code and the original bytes are copied
        // below.
        const char32_t m = c.bad ? c.code : map(c.code);
        if (m == c.code) out.append(s.substr(i, c.length));
        else AppendUtf8(out, m);
        i += c.length;
    }
    return out;
}

}  // namespace

std::string TrimLeft(std::string_view s) {
    size_t b = 0;
    while (b < s.size() && IsBlank(s[b])) ++b;
    return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
    size_t e = s.size();
    while (e > 0 && IsBlank(s[e - 1])) --e;
    return std::string(s.substr(0, e));
}

std::string Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }

std::string AnsiUpperCase(std::string_view s) { return MapCase(s, ToUpper); }
std::string AnsiLowerCase(std::string_view s) { return MapCase(s, ToLower); }

bool SameText(std::string_view a, std::string_view b) {
    // Both cases of a mapped letter take equally many bytes, so texts of different size cannot
    // match and need no upper-cased copies.
    return a.size() == b.size() && AnsiUpperCase(a) == AnsiUpperCase(b);
}

int CompareText(std::string_view a, std::string_view b) {
    // The order is that of code points, not of the alphabet: "Ё" (U+0401) comes before "А"
    // (U+0410).
    return AnsiUpperCase(a).compare(AnsiUpperCase(b));
}

std::string OnOneLine(std::string s) {
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return s;
}

std::string ShownText(std::string_view utf8, bool (*coded)(char32_t)) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(utf8.size());
    ForEachUtf8(utf8, [&](const Utf8Char& c, size_t i) {
        if (c.bad) {
            for (size_t k = i; k < i + c.length; ++k) {
                const auto b = static_cast<unsigned char>(utf8[k]);
                out.append("[0x").append(1, kHex[b >> 4]).append(1, kHex[b & 15]).append("]");
            }
        } else if (coded(c.code)) {
            std::string digits;
            // Puts hex digits in front, lowest first, until the value is used up and there are at
            // least four: 1 gives "0001", 0x1F600 gives "1F600".
            for (char32_t v = c.code; v != 0 || digits.size() < 4; v >>= 4) digits.insert(digits.begin(), kHex[v & 15]);
            out.append("[U+").append(digits).append("]");
        } else {
            out.append(utf8.substr(i, c.length));
        }
    });
    return out;
}

}  // namespace lgx
