// File times and the conversion of calendar times between UTC and the
// computer's local time. Times are seconds since 1.1.1970 UTC.
#pragma once

#include <cstdint>
#include <string>

namespace lgx {

struct LocalTimeParts {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The local calendar time of a UTC moment; false when the system cannot
// represent it.
bool UnixTimeToLocal(int64_t unixSeconds, LocalTimeParts& out);

// The UTC moment of broken-down UTC calendar time (no time zone applied).
int64_t UtcPartsToUnixTime(int year, int month, int day, int hour, int minute, int second);

// Sets the last-write time of a file; false when that fails.
bool SetFileWriteTime(const std::string& fileName, int64_t unixSeconds);

}  // namespace lgx
