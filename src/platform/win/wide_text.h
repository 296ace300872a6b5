// UTF-8 inside the program, UTF-16 at the Windows system boundary.
#pragma once

#include <string>
#include <string_view>

namespace lgx::win {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);
// The system's text of a Windows error code, in UTF-8, without the final
// line end and dot.
std::string SystemErrorText(unsigned long code);

}  // namespace lgx::win
