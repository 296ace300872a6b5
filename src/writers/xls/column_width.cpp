/*
 * Estimates widths from fixed tables and digit counts, without measuring a font. TextWidth adds up
 * CharWidth over the decoded characters, while NumberWidth works out the length of the formatted
 * number without formatting it. Either result is a bare content width, to which FittedColumnWidth
 * adds the padding and the upper limit.
 */
#include "writers/xls/column_width.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/utf8.h"
#include "writers/xls/sheet_limits.h"

namespace lgx::xls {

namespace {

// The unit is one digit. The Cyrillic ranges below leave out Ё and ё, which fall through to the
// last line and count 1.2.
double CharWidth(char32_t c) {
    if (c >= U'0' && c <= U'9') return 1.0;
    if (c < 0x80) {
        if (c >= U'a' && c <= U'z') {
            switch (c) {
                case U'i': case U'j': case U'l': return 0.45;
                case U'f': case U'r': case U't': return 0.6;
                case U'm': case U'w': return 1.35;
                case U'c': case U'k': case U's': case U'v': case U'x': case U'y': case U'z': return 0.85;
                default: return 1.0;
            }
        }
        if (c >= U'A' && c <= U'Z') {
            if (c == U'I') return 0.45;
            if (c == U'M' || c == U'W') return 1.5;
            return 1.2;
        }
        switch (c) {
            case U' ': case U'.': case U',': case U':': case U';': case U'\'': case U'!': case U'|': case U'`':
                return 0.45;
            case U'(': case U')': case U'[': case U']': case U'{': case U'}': case U'-': case U'/': case U'\\':
            case U'"':
                return 0.6;
            case U'%': case U'@':
                return 1.6;
            default:
                return 1.0;
        }
    }
    if (c >= 0x410 && c <= 0x42F) {  // Cyrillic capitals
        switch (c) {
            case U'Ж': case U'Ш': case U'Щ': case U'Ю': case U'М': case U'Ф': case U'Ы': return 1.5;
            case U'Г': return 1.0;
            default: return 1.2;
        }
    }
    if (c >= 0x430 && c <= 0x44F) {  // Cyrillic small letters
        switch (c) {
            case U'ж': case U'ш': case U'щ': case U'ю': case U'м': case U'ф': case U'ы': return 1.35;
            case U'г': case U'т': return 0.85;
            default: return 1.0;
        }
    }
    if (c == 0xA0) return 0.45;
    return 1.2;
}

}  // namespace

// "Will" gives 1.5 + 3 * 0.45 = 2.85.
double TextWidth(std::string_view s) {
    double width = 0;
    ForEachUtf8(s, [&](const Utf8Char& c, size_t) { width += CharWidth(c.code); });
    return width;
}

double NumberWidth(double value, const NumberFormatInfo& f) {
    switch (f.kind) {
        case FormatKind::Date:
            return f.dateChars;
        case FormatKind::Number: {
            double a = std::fabs(value) * (f.percent ? 100.0 : 1.0);
            // Sign and percent sign count as one digit each, literal characters as 0.8. With two
            // decimals and thousands, -1234567.5 gives 1 + 2.45 + 7 + 2 * 0.45 = 11.35.
            double width = (value < 0 ? 1 : 0) + (f.percent ? 1 : 0) + f.literalChars * 0.8;
            if (f.decimals > 0) width += 0.45 + f.decimals;
            // One digit before the separator and four characters of exponent, such as E+05,
            // whatever the size of the value.
            if (f.scientific) return width + 1 + 4;
            // Values below 10 are handled apart because the logarithm of 0 is not finite and that
            // of a fraction is negative; 0.5 still shows one digit before the separator.
            const int digits = a < 10 ? 1 : static_cast<int>(std::floor(std::log10(a))) + 1;
            width += digits;
            // A separator comes before each further group of three: 3 digits have none, 4 have
            // one, 7 have two.
            if (f.thousands) width += 0.45 * ((digits - 1) / 3);
            return width;
        }
        case FormatKind::General:
        case FormatKind::Text:
            break;
    }
    // General shows at most 11 characters, the shortest text of the number.
    char buf[32];
    // The shortest form of a double fits in 32 characters, so the result is used without an error
    // check.
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    const auto len = static_cast<double>(r.ptr - buf);
    return std::min(len, 11.0);
}

double FittedColumnWidth(double contentWidth) {
    // Excel adds 5 pixels of padding to a 7-pixel digit.
    return std::min(contentWidth + 0.72, kMaxColumnWidth);
}

}  // namespace lgx::xls
