// The Unicode character of every byte of a single-byte code page, as the
// system's converter gives it.
#pragma once

#include <array>

#include "platform/codepage.h"

namespace lgx {

inline constexpr char32_t kNoCharacter = 0xFFFFFFFF;  // a byte the code page leaves undefined

// cp: Ansi1251 or Oem866.
std::array<char32_t, 256> CodePageCharacters(CodePage cp);

}  // namespace lgx
