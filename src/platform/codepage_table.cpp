/*
 * Asks iconv for the character of each of the 256 byte values, one byte at a time.
 */
#include "platform/codepage_table.h"

#include <iconv.h>

#include <cstdint>

namespace lgx {

std::array<char32_t, 256> CodePageCharacters(CodePage cp) {
    std::array<char32_t, 256> chars;
    chars.fill(kNoCharacter);
    iconv_t cd = iconv_open("UTF-32LE", cp == CodePage::Ansi1251 ? "CP1251" : "CP866");
    // Without a converter every entry stays kNoCharacter.
    if (cd == reinterpret_cast<iconv_t>(-1)) return chars;
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        uint32_t out = 0;
        char* pin = &in;
        char* pout = reinterpret_cast<char*>(&out);
        size_t inLeft = 1, outLeft = sizeof out;
        // A rejected byte keeps its kNoCharacter mark.
        if (iconv(cd, &pin, &inLeft, &pout, &outLeft) != static_cast<size_t>(-1)) chars[b] = out;
    }
    iconv_close(cd);
    return chars;
}

}  // namespace lgx
