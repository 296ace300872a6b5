/*
 * Turns UTF-8 text into one byte per character, written straight into the caller's buffer. ASCII
 * bytes are copied as they are; other characters are decoded to a code point and looked up in a
 * table that asks the platform converter once per code point. The two tables, one per code page,
 * are shared by later calls.
 */
#include "writers/dbf/dbf_text_encoder.h"

#include <cstdint>
#include <memory>
#include <string>

#include "platform/codepage.h"

namespace lgx {

namespace {

// Byte of every code point of the Basic Multilingual Plane, filled on first
// use of each: 0 = not looked up yet, otherwise 0x100 | byte.
class CodePointCache {
public:
    // The trailing () zeroes the table; Byte relies on it, since 0 means not looked up.
    explicit CodePointCache(bool oem) : oem_(oem), table_(new uint16_t[0x10000]()) {}

    char Byte(char32_t cp) {
        if (cp > 0xFFFF) return '?';  // neither code page has such characters
        uint16_t& e = table_[cp];
        // The 0x100 bit keeps a filled entry from being 0: U+0410 in Windows-1251 is byte 0xC0,
        // stored as 0x1C0.
        if (e == 0) e = static_cast<uint16_t>(0x100 | static_cast<unsigned char>(LookUp(cp)));
        return static_cast<char>(e & 0xFF);
    }

private:
    char LookUp(char32_t cp) const {
        std::string utf8;
        if (cp < 0x800) {
            utf8 += static_cast<char>(0xC0 | (cp >> 6));
            utf8 += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            utf8 += static_cast<char>(0xE0 | (cp >> 12));
            utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (cp & 0x3F));
        }
        std::string b = Utf8ToCodePage(utf8, CodePage::Ansi1251);
        if (oem_) b = AnsiToOem(b);
        // One character must give one byte, so any other result length counts as "?".
        return b.size() == 1 ? b[0] : '?';
    }

    bool oem_;
    std::unique_ptr<uint16_t[]> table_;
};

CodePointCache& CacheFor(bool oem) {
    static CodePointCache ansi(false), oemCache(true);
    return oem ? oemCache : ansi;
}

}  // namespace

size_t EncodeDbfText(std::string_view s, bool oem, char* out, size_t room) {
    size_t n = 0;
    CodePointCache* cache = nullptr;
    // Each pass writes one byte, so a full buffer cuts between characters.
    for (size_t i = 0; i < s.size() && n < room;) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out[n++] = static_cast<char>(c);
            ++i;
            continue;
        }
        // Decoded as Utf8ToCodePage does: a stray or cut byte becomes "?".
        int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (len == 1 || i + static_cast<size_t>(len) > s.size()) {
            out[n++] = '?';
            ++i;
            continue;
        }
        char32_t u = len == 4 ? c & 0x07 : len == 3 ? c & 0x0F : c & 0x1F;
        for (int k = 1; k < len; ++k) u = (u << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
        if (!cache) cache = &CacheFor(oem);
        out[n++] = cache->Byte(u);
        i += static_cast<size_t>(len);
    }
    return n;
}

}  // namespace lgx
