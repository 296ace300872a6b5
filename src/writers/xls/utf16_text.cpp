#include "writers/xls/utf16_text.h"

#include "writers/xls/xls_error.h"

namespace lgx::xls {

namespace {

// Decodes one code point at s[i]; returns its length in bytes, 0 when invalid.
size_t DecodeOne(std::string_view s, size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    size_t len;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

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
        char32_t cp;
        const size_t len = DecodeOne(s, i, cp);
        if (len == 0) ThrowInvalid();
        i += len;
        m.units += cp >= 0x10000 ? 2 : 1;
        if (cp >= 0x100) m.latin1 = false;
    }
    return m;
}

void AppendUtf16(std::string_view s, std::u16string& out) {
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        char32_t cp;
        const size_t len = DecodeOne(s, i, cp);
        if (len == 0) ThrowInvalid();
        i += len;
        if (cp >= 0x10000) {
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
    out.reserve(utf8.size());
    AppendUtf16(utf8, out);
    return out;
}

}  // namespace lgx::xls
