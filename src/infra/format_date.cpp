// Calendar arithmetic on Delphi's TDateTime: days since 30.12.1899 with the time
// of day as the fraction. Before that date the day count is negative and the
// time of day still counts forward from midnight (-1.25 is 29.12.1899 6:00).
#include <cmath>

#include "infra/format.h"

namespace lgx {

namespace {

constexpr int64_t kMSecsPerDay = 86400000;
constexpr int kDateDelta = 693594;  // days from 1.1.0001 to 30.12.1899

constexpr int kDaysBefore[2][13] = {
    {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

// Milliseconds since 30.12.1899 00:00 as Delphi's DateTimeToTimeStamp rounds
// them (extended precision, halves to even); date part truncated toward zero.
struct Stamp {
    int64_t days;  // since 1.1.0001, 1-based like TTimeStamp.Date
    int64_t msec;  // time of day
};

// A day count whose milliseconds leave the 64-bit range (or NaN, infinity) is
// refused as Delphi's FISTP refuses it, with an invalid operation.
Stamp ToStamp(DateTime dt) {
    long double ms = std::nearbyintl(static_cast<long double>(dt.days) * kMSecsPerDay);
    if (!(std::fabs(ms) < 9223372036854775808.0L)) throw EConvertError("Invalid floating point operation");
    int64_t t = static_cast<int64_t>(ms);
    return Stamp{kDateDelta + t / kMSecsPerDay, (t < 0 ? -t : t) % kMSecsPerDay};
}

std::string DateTimeText(int y, int m, int d, int h, int n, int s, int ms) {
    const TFormatSettings& fs = FormatSettings();
    return std::to_string(y) + fs.DateSeparator + std::to_string(m) + fs.DateSeparator + std::to_string(d) +
           " " + std::to_string(h) + fs.TimeSeparator + std::to_string(n) + fs.TimeSeparator +
           std::to_string(s) + fs.DecimalSeparator + std::to_string(ms);
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
    static constexpr int kDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return kDays[month] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

std::optional<DateTime> TryEncodeDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return std::nullopt;
    int64_t y = year - 1;
    int64_t days = y * 365 + y / 4 - y / 100 + y / 400 + kDaysBefore[IsLeapYear(year)][month] + day - kDateDelta;
    return DateTime{static_cast<double>(days)};
}

DateTime EncodeDate(int year, int month, int day) {
    auto d = TryEncodeDate(year, month, day);
    if (!d) throw EConvertError("Invalid argument to date encode");
    return *d;
}

std::optional<DateTime> TryEncodeTime(int hour, int minute, int second, int msec) {
    if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 60 || msec < 0 ||
        msec >= 1000)
        return std::nullopt;
    int64_t ms = ((static_cast<int64_t>(hour) * 60 + minute) * 60 + second) * 1000 + msec;
    return DateTime{static_cast<double>(ms) / kMSecsPerDay};
}

DateTime EncodeTime(int hour, int minute, int second, int msec) {
    auto t = TryEncodeTime(hour, minute, second, msec);
    if (!t) throw EConvertError("Invalid argument to time encode");
    return *t;
}

DateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
    auto d = TryEncodeDate(year, month, day);
    // 24:00:00.000 is the midnight that ends the day, as DateUtils allows.
    bool endOfDay = hour == 24 && minute == 0 && second == 0 && msec == 0;
    auto t = endOfDay ? std::optional<DateTime>(DateTime{0}) : TryEncodeTime(hour, minute, second, msec);
    if (!d || !t)
        throw EConvertError("'" + DateTimeText(year, month, day, hour, minute, second, msec) +
                            "' is not a valid date and time");
    double days = d->days;
    if (endOfDay) days += 1;
    return DateTime{days < 0 ? days - t->days : days + t->days};
}

void DecodeDate(DateTime dt, int& year, int& month, int& day) {
    int64_t t = ToStamp(dt).days;
    if (t <= 0) {
        year = month = day = 0;
        return;
    }
    --t;
    int64_t y = 1;
    y += (t / 146097) * 400;
    t %= 146097;
    int64_t i = t / 36524, d = t % 36524;
    if (i == 4) {
        --i;
        d += 36524;
    }
    y += i * 100;
    y += (d / 1461) * 4;
    d %= 1461;
    i = d / 365;
    d %= 365;
    if (i == 4) {
        --i;
        d += 365;
    }
    y += i;
    bool leap = IsLeapYear(static_cast<int>(y));
    int m = 1;
    while (m < 12 && d >= kDaysBefore[leap][m + 1]) ++m;
    year = static_cast<int>(y);
    month = m;
    day = static_cast<int>(d - kDaysBefore[leap][m]) + 1;
}

void DecodeTime(DateTime dt, int& hour, int& minute, int& second, int& msec) {
    int64_t ms = ToStamp(dt).msec;
    msec = static_cast<int>(ms % 1000);
    ms /= 1000;
    second = static_cast<int>(ms % 60);
    ms /= 60;
    minute = static_cast<int>(ms % 60);
    hour = static_cast<int>(ms / 60);
}

void DecodeDateTime(DateTime dt, int& year, int& month, int& day, int& hour, int& minute, int& second,
                    int& msec) {
    DecodeDate(dt, year, month, day);
    DecodeTime(dt, hour, minute, second, msec);
}

int DayOfWeek(DateTime dt) {
    int64_t t = ToStamp(dt).days;
    int64_t r = t % 7;
    if (r < 0) r += 7;
    return static_cast<int>(r) + 1;
}

}  // namespace lgx
