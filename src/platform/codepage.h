// The 8-bit code pages of the files the program reads and writes: "ANSI" is
// Windows-1251 and "OEM" is 866. Inside the program text is UTF-8; these
// conversions happen only at file boundaries.
#pragma once

#include <string>
#include <string_view>

namespace lgx {

enum class CodePage { Ansi1251, Oem866 };

// UTF-8 to the code page; a character the code page lacks becomes '?'.
std::string Utf8ToCodePage(std::string_view utf8, CodePage cp);
// The code page to UTF-8.
std::string CodePageToUtf8(std::string_view bytes, CodePage cp);
// Appends the UTF-8 bytes of code point c.
void AppendUtf8(std::string& out, char32_t c);
// Windows-1251 bytes to 866 bytes (the OEM translation of DBF text).
std::string AnsiToOem(std::string_view ansi);

}  // namespace lgx
