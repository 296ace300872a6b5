// What the FTP client and its transports share: the texts of its errors, the
// checks of names that go to the server, and the nesting of operations.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "delivery/ftp_client.h"
#include "platform/file_time.h"

namespace lgx::ftp_detail {

inline std::string ErrorText(const std::string& context, int code, const std::string& text) {
    return "Error in " + context + " Code : " + std::to_string(code) + " Text : " + text;
}

// Trailing control characters, blanks and dots go, as in the system's texts.
inline std::string TrimErrorText(std::string s) {
    while (!s.empty()) {
        const unsigned char c = static_cast<unsigned char>(s.back());
        if (c <= ' ' || c == '.')
            s.pop_back();
        else
            break;
    }
    return s;
}

// The password never reaches a message, whatever a server echoes.
inline std::string HidePassword(std::string text, const std::string& pass) {
    if (!pass.empty())
        for (size_t p = text.find(pass); p != std::string::npos; p = text.find(pass, p + 3))
            text.replace(p, pass.size(), "***");
    return text;
}

// A remote name must stay inside its folder and must not end an FTP command
// early: no folder separators, no "." or "..", no control characters.
inline bool IsSafeRemoteName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) return false;
    }
    return true;
}

inline bool HasControlChars(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

// The host goes into a URL: nothing that could change the URL's meaning. One
// ":" is what SetHost left of a "host:port" whose port is not a port; an IPv6
// address has two or more.
inline bool IsSafeHost(std::string_view host) {
    if (host.empty() || std::count(host.begin(), host.end(), ':') == 1) return false;
    for (char c : host) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= ' ' || u == 0x7F || std::strchr("/\\?#@[]%", c)) return false;
    }
    return true;
}

// A date-time in local time through the DOS date and time form: seconds in
// 2-second steps, years 1980..2107; 0 when it does not fit.
inline DateTime DosDateTimeFromUnix(int64_t unixTime) {
    LocalTimeParts t;
    if (!UnixTimeToLocal(unixTime, t) || t.year < 1980 || t.year > 2107) return DateTime{};
    const int second = std::min(t.second, 59) & ~1;
    const int64_t days = UtcPartsToUnixTime(t.year, t.month, t.day, 0, 0, 0) / 86400 + 25569;
    return DateTime{static_cast<double>(days) + (t.hour * 3600 + t.minute * 60 + second) / 86400.0};
}

}  // namespace lgx::ftp_detail

namespace lgx {

// Public operations nest (PutFile uses FindFile); the connection closes when
// the outermost one ends, unless BatchMode keeps it.
class TFtpWinInet::OperationScope {
public:
    explicit OperationScope(TFtpWinInet& f, bool alwaysClose = false) : f_(f), alwaysClose_(alwaysClose) {
        ++f_.FDepth;
    }
    ~OperationScope() {
        if (--f_.FDepth == 0 && (!f_.FBatchMode || alwaysClose_)) f_.Disconnect();
    }
    OperationScope(const OperationScope&) = delete;
    OperationScope& operator=(const OperationScope&) = delete;

private:
    TFtpWinInet& f_;
    bool alwaysClose_;
};

}  // namespace lgx
