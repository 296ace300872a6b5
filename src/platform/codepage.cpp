#include "platform/codepage.h"

#include <array>
#include <memory>

#include "platform/codepage_table.h"

namespace lgx {
namespace {

constexpr size_t kBmpSize = 0x10000;

// An 8-bit code page as two tables built once from the system's converter.
struct Table {
    std::array<char32_t, 256> toUnicode{};
    std::unique_ptr<uint16_t[]> fromUnicode{new uint16_t[kBmpSize]()};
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
        // The first byte of a character wins; neither code page holds one above the BMP.
        if (chars[b] < kBmpSize && t.fromUnicode[chars[b]] == 0)
            t.fromUnicode[chars[b]] = static_cast<uint16_t>(0x100 | b);
    }
    return t;
}

const Table& TableOf(CodePage cp) {
    static const Table ansi = BuildTable(CodePage::Ansi1251);
    static const Table oem = BuildTable(CodePage::Oem866);
    return cp == CodePage::Oem866 ? oem : ansi;
}

}  // namespace

std::string CodePageToUtf8(std::string_view bytes, CodePage cp) {
    if (cp == CodePage::Utf8) return std::string(bytes);
    const Table& t = TableOf(cp);
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        if (b < 0x80) out += static_cast<char>(b);
        else AppendUtf8(out, t.toUnicode[b]);
    }
    return out;
}

const uint16_t* CodePageBytes(CodePage cp) { return TableOf(cp).fromUnicode.get(); }

}  // namespace lgx
