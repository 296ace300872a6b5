// The code pages of the files the program reads and writes: "ANSI" is
// Windows-1251 and "OEM" is 866. Inside the program text is UTF-8; these
// conversions happen only at file boundaries. Text goes out through the one
// encoder (infra/text_encoder.h); this file gives what each code page holds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/utf8.h"

namespace lgx {

// Utf8: UTF-8 itself, which holds every character (a file written as UTF-8).
enum class CodePage { Ansi1251, Oem866, Utf8 };

// The code page's bytes to UTF-8 (Utf8: the bytes as they are). A byte the
// code page leaves undefined becomes "?".
std::string CodePageToUtf8(std::string_view bytes, CodePage cp);

// The byte of every Basic Multilingual Plane character of an 8-bit code page
// (Ansi1251, Oem866): entry c is 0x100 | byte, or 0 when the code page lacks
// the character. Built once, on first use.
const uint16_t* CodePageBytes(CodePage cp);

}  // namespace lgx
