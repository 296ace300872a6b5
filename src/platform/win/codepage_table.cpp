#include "platform/codepage_table.h"

#include <windows.h>

namespace lgx {

std::array<char32_t, 256> CodePageCharacters(CodePage cp) {
    std::array<char32_t, 256> chars;
    chars.fill(kNoCharacter);
    const UINT page = cp == CodePage::Ansi1251 ? 1251 : 866;
    for (int b = 0; b < 256; ++b) {
        const char in = static_cast<char>(b);
        wchar_t out = 0;
        // MB_ERR_INVALID_CHARS: an undefined byte fails instead of becoming a default character.
        if (MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, &in, 1, &out, 1) == 1) chars[b] = out;
    }
    return chars;
}

}  // namespace lgx
