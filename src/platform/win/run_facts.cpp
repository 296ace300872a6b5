/*
 * The Windows counterpart of the POSIX calls: names and paths cross the system boundary as UTF-16
 * through Widen and Narrow, while the appended text goes out as the bytes it is. No state is kept
 * between calls.
 */
#include "platform/run_facts.h"

#include <windows.h>
#include <io.h>

#include <cstdio>
#include <ctime>

#include "platform/win/wide_text.h"

namespace lgx {

std::string HostName() {
    wchar_t name[256] = {};
    // On input the room in the buffer, on success the length of the name without its zero, which
    // is what the view below needs.
    DWORD len = 255;
    if (!GetComputerNameExW(ComputerNameDnsHostname, name, &len)) return {};
    return win::Narrow(std::wstring_view(name, len));
}

int64_t UnixTimeMs() {
    FILETIME ft{};
    GetSystemTimeAsFileTime(&ft);
    const uint64_t ticks = (uint64_t{ft.dwHighDateTime} << 32) | ft.dwLowDateTime;  // 100 ns since 1601
    // 10000 ticks of 100 ns make a millisecond; the constant is the milliseconds from 1601 to
    // 1970, so ticks of 116444736000000000 give 0.
    return static_cast<int64_t>(ticks / 10000) - 11644473600000LL;
}

int UtcOffsetMinutes(int64_t unixSeconds) {
    const __time64_t t = unixSeconds;
    tm local{};
    if (_localtime64_s(&local, &t) != 0) return 0;
    // The local calendar time read as if it were UTC, minus the moment itself.
    return static_cast<int>((_mkgmtime64(&local) - t) / 60);
}

std::string PlatformName() {
#if defined(_M_ARM64) || defined(__aarch64__)
    return "Windows arm64";
#else
    return "Windows x86_64";
#endif
}

bool StdInIsTerminal() { return _isatty(_fileno(stdin)) != 0; }

bool AppendWholeText(const std::string& path, std::string_view text, std::string& error) {
    // Append access without general write access makes the system put each write at the end of the
    // file; sharing for writing lets other writers have it open too.
    HANDLE h = CreateFileW(win::Widen(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = win::SystemErrorText(GetLastError());
        return false;
    }
    DWORD written = 0;
    const BOOL ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    // Read before CloseHandle, which may replace the code.
    const DWORD code = GetLastError();
    CloseHandle(h);
    if (!ok) {
        error = win::SystemErrorText(code);
        return false;
    }
    if (written != text.size()) {
        error = "записано " + std::to_string(written) + " байт из " + std::to_string(text.size());
        return false;
    }
    return true;
}

}  // namespace lgx
