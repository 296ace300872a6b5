/*
 * Walks UTF-8 text one sequence at a time, either to count its UTF-16 units or to produce them.
 * Both walks throw on the first bad sequence.
 */
#include "writers/xls/utf16_text.h"

#include "platform/utf8.h"
#include "writers/xls/xls_error.h"

namespace lgx::xls {

namespace {

[[noreturn]] void ThrowInvalid() { throw ESheetError("Текст ячейки не в кодировке UTF-8"); }

}  // namespace

Utf16Measure MeasureUtf16(std::string_view s) {
    Utf16Measure m;
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        // ASCII runs are the common case.
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            ++m.units;
            continue;
        }
        const Utf8Char c = DecodeUtf8Sequence(s, i);
        if (c.bad) ThrowInvalid();
        i += c.length;
        m.units += c.code >= 0x10000 ? 2 : 1;
        // The flag is only ever cleared: "é" (U+00E9) leaves it set, one Cyrillic letter clears it
        // for the whole text. Empty text keeps it true with 0 units.
        if (c.code >= 0x100) m.latin1 = false;
    }
    return m;
}

void AppendUtf16(std::string_view s, std::u16string& out) {
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const Utf8Char c = DecodeUtf8(s, i);
        if (c.bad) ThrowInvalid();
        i += c.length;
        char32_t cp = c.code;
        if (cp >= 0x10000) {
            // Splits the code into a surrogate pair: U+1F600 becomes 0xF600, whose upper bits 0x3D
            // give 0xD83D and lower ten bits 0x200 give 0xDE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
}

std::u16string ToUtf16(std::string_view utf8) {
    std::u16string out;
    // UTF-8 never has fewer bytes than UTF-16 has units, so this one reservation is enough.
    out.reserve(utf8.size());
    AppendUtf16(utf8, out);
    return out;
}

}  // namespace lgx::xls
