// Firebird dates count days from 17.11.1858 and times in 1/10000 s; the
// program's DateTime counts days from 30.12.1899 with the time as the fraction
// (for dates before 1899 the fraction is subtracted, as Delphi does).
#pragma once

#include <cstdint>

#include "infra/value.h"

namespace lgx::fbdate {

constexpr int32_t kDelphiEpoch = 15018;  // 30.12.1899 as a Firebird date
constexpr int64_t kMsPerDay = 86400000;

// Time in 1/10000 s to whole milliseconds (the fraction below 1 ms is dropped).
inline int64_t TimeToMs(uint32_t t) { return int64_t(t) / 10; }

inline DateTime ToDateTime(int32_t date, uint32_t time) {
    double d = double(date - kDelphiEpoch);
    double f = double(TimeToMs(time)) / double(kMsPerDay);
    return DateTime{d < 0 ? d - f : d + f};
}

// Splits a DateTime into a Firebird date and time, rounded to the millisecond.
inline void FromDateTime(DateTime v, int32_t& date, uint32_t& time) {
    double days = v.days;
    double whole = days < 0 ? -double(int64_t(-days)) : double(int64_t(days));
    double frac = days < 0 ? whole - days : days - whole;
    int64_t ms = int64_t(frac * double(kMsPerDay) + 0.5);
    int64_t d = int64_t(whole);
    if (ms >= kMsPerDay) {  // rounding reached midnight
        ms -= kMsPerDay;
        d += 1;  // the next calendar day, whatever the sign
    }
    date = int32_t(d + kDelphiEpoch);
    time = uint32_t(ms * 10);
}

}  // namespace lgx::fbdate
