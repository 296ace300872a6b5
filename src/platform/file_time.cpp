/*
 * Converts between Unix seconds and calendar fields, and stamps a file's last-write time from such
 * seconds. The local direction asks the C library and so follows the computer's time zone; the UTC
 * direction is plain arithmetic that expects fields already in range. The functions share no
 * state.
 */
#include "platform/file_time.h"

#include <ctime>

#ifdef _WIN32
#include <windows.h>

#include "platform/win/wide_text.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace lgx {

bool UnixTimeToLocal(int64_t unixSeconds, LocalTimeParts& out) {
    time_t t = static_cast<time_t>(unixSeconds);
    std::tm tmv{};
#ifdef _WIN32
    if (localtime_s(&tmv, &t) != 0) return false;
#else
    if (localtime_r(&t, &tmv) == nullptr) return false;
#endif
    out.year = tmv.tm_year + 1900;
    out.month = tmv.tm_mon + 1;
    out.day = tmv.tm_mday;
    out.hour = tmv.tm_hour;
    out.minute = tmv.tm_min;
    out.second = tmv.tm_sec;
    return true;
}

int64_t UtcPartsToUnixTime(int year, int month, int day, int hour, int minute, int second) {
    // Days from the civil date (proleptic Gregorian calendar).
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // The year is counted from March, so March is 0, February is 11 and a leap day falls at the
    // very end.
    const unsigned mp = static_cast<unsigned>(month + (month > 2 ? -3 : 9));
    const unsigned doy = (153 * mp + 2) / 5 + static_cast<unsigned>(day) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1.1.1970: y is 1969, era 4, yoe 369, mp 10, doy 306 and doe 135080; 4 * 146097 + 135080
    // - 719468 gives day 0.
    const int64_t days = static_cast<int64_t>(era) * 146097 + static_cast<int64_t>(doe) - 719468;
    return days * 86400 + hour * 3600 + minute * 60 + second;
}

bool SetFileWriteTime(const std::string& fileName, int64_t unixSeconds) {
#ifdef _WIN32
    HANDLE h = CreateFileW(win::Widen(fileName).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    ULARGE_INTEGER u;
    // FILETIME counts 100-nanosecond ticks from 1601, so the seconds are shifted to that start
    // before scaling.
    u.QuadPart = static_cast<ULONGLONG>(unixSeconds + 11644473600LL) * 10000000ULL;
    FILETIME ft{u.LowPart, u.HighPart};
    const bool ok = SetFileTime(h, nullptr, nullptr, &ft) != 0;
    CloseHandle(h);
    return ok;
#else
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;  // access time unchanged
    times[1].tv_sec = static_cast<time_t>(unixSeconds);
    times[1].tv_nsec = 0;
    return utimensat(AT_FDCWD, fileName.c_str(), times, 0) == 0;
#endif
}

}  // namespace lgx
