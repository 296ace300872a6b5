/*
 * Converts between UTF-8 and UTF-16 for Windows calls and words system errors. Both conversions
 * call the system twice, first to measure and then to fill a string of that size.
 */
#include "platform/win/wide_text.h"

#include <windows.h>

namespace lgx::win {

std::wstring Widen(std::string_view utf8) {
    // The system call treats a length of zero as an error, so empty text is answered here.
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
    return w;
}

std::string Narrow(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), s.data(), n, nullptr, nullptr);
    return s;
}

std::string SystemErrorText(unsigned long code) {
    wchar_t* buf = nullptr;
    // The system allocates the buffer, hence the LocalFree below; inserts such as %1 stay as they
    // are, because no arguments are passed.
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
    // A code without a system text still gives a message, such as "Error 12345".
    std::string s = n && buf ? Narrow(std::wstring_view(buf, n)) : "Error " + std::to_string(code);
    if (buf) LocalFree(buf);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.')) s.pop_back();
    return s;
}

}  // namespace lgx::win
