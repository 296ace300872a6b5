#include "platform/codepage.h"

#include <array>
#include <unordered_map>

#include "platform/codepage_table.h"

namespace lgx {
namespace {

// A single-byte code page as two tables built once from the system's converter.
struct Table {
    std::array<char32_t, 256> toUnicode{};
    std::unordered_map<char32_t, unsigned char> fromUnicode;
};

Table BuildTable(CodePage cp) {
    Table t;
    const std::array<char32_t, 256> chars = CodePageCharacters(cp);
    for (int b = 0; b < 256; ++b) {
        if (chars[b] == kNoCharacter) {
            t.toUnicode[b] = U'?';
            continue;
        }
        t.toUnicode[b] = chars[b];
        t.fromUnicode.emplace(chars[b], static_cast<unsigned char>(b));
    }
    return t;
}

const Table& TableOf(CodePage cp) {
    static const Table ansi = BuildTable(CodePage::Ansi1251);
    static const Table oem = BuildTable(CodePage::Oem866);
    return cp == CodePage::Ansi1251 ? ansi : oem;
}



}  // namespace

std::string Utf8ToCodePage(std::string_view s, CodePage cp) {
    const Table& t = TableOf(cp);
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        char32_t u = len == 4 ? c & 0x07 : len == 3 ? c & 0x0F : c & 0x1F;
        if (len == 1 || i + len > s.size()) {  // stray or cut byte
            out += '?';
            ++i;
            continue;
        }
        for (int k = 1; k < len; ++k) u = (u << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        auto it = t.fromUnicode.find(u);
        out += it != t.fromUnicode.end() ? static_cast<char>(it->second) : '?';
        i += len;
    }
    return out;
}

std::string CodePageToUtf8(std::string_view bytes, CodePage cp) {
    const Table& t = TableOf(cp);
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        if (b < 0x80) out += static_cast<char>(b);
        else AppendUtf8(out, t.toUnicode[b]);
    }
    return out;
}

std::string AnsiToOem(std::string_view ansi) {
    return Utf8ToCodePage(CodePageToUtf8(ansi, CodePage::Ansi1251), CodePage::Oem866);
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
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
