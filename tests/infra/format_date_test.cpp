// Date encoding, decoding and texts against Free Pascal ({$mode delphi}).
#include <chrono>
#include <limits>

#include <gtest/gtest.h>

#include "infra/format.h"

namespace lgx {
namespace {

// days is the whole-day count from 30.12.1899, which is day 0; earlier dates are negative.
struct EncodeCase {
    int y, m, d;
    double days;
};

// 1 January 1900 is day 2, and 31 + 28 days later 1 March is 61, which holds only if 1900 is not a
// leap year. The rows for years 1 and 9999 are the ends of the accepted range.
const EncodeCase kEncode[] = {
    {1899, 12, 30, 0},     {1899, 12, 29, -1},   {1900, 1, 1, 2},          {1900, 3, 1, 61},
    {2000, 2, 29, 36585},  {2023, 1, 31, 44957}, {1, 1, 1, -693593},      {9999, 12, 31, 2958465},
    {1600, 3, 1, -109511}, {2024, 12, 31, 45657},
};

TEST(EncodeDate, DayCountsAndRoundTrip) {
    for (const auto& c : kEncode) {
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d).days, c.days) << c.y << "-" << c.m << "-" << c.d;
        int y, m, d;
        DecodeDate(DateTime{c.days}, y, m, d);
        // Packing the parts into one number compares all three at once: 29.02.2000 becomes
        // 20000229.
        EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d) << c.days;
    }
}

// Years run from 1 to 9999, and a century year is leap only when divisible by 400, so 29 February
// exists in 2000 but not in 1900. The Try form returns an empty result where the plain form throws
// EConvertError.
TEST(EncodeDate, RejectsInvalidDates) {
    EXPECT_FALSE(TryEncodeDate(2023, 2, 29));
    EXPECT_FALSE(TryEncodeDate(1900, 2, 29));
    EXPECT_TRUE(TryEncodeDate(2000, 2, 29));
    EXPECT_FALSE(TryEncodeDate(0, 1, 1));
    EXPECT_FALSE(TryEncodeDate(10000, 1, 1));
    EXPECT_FALSE(TryEncodeDate(2023, 13, 1));
    EXPECT_FALSE(TryEncodeDate(2023, 4, 31));
    EXPECT_THROW(EncodeDate(2023, 2, 30), EConvertError);
    // EncodeTime refuses hour 24 by itself, whereas EncodeDateTime takes 24:00:00.000 as midnight
    // of the next day, as the next test shows.
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeDateTime(2023, 2, 30, 0, 0, 0, 0), EConvertError);
}

TEST(EncodeDateTime, ExactToTheMillisecondAndNegativeDays) {
    DateTime dt = EncodeDateTime(2024, 1, 30, 2, 57, 46, 667);
    int y, m, d, h, n, s, ms;
    DecodeDateTime(dt, y, m, d, h, n, s, ms);
    EXPECT_EQ(std::vector<int>({y, m, d, h, n, s, ms}), std::vector<int>({2024, 1, 30, 2, 57, 46, 667}));
    // Before 30.12.1899 the time is subtracted from the negative day count.
    EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0).days, -1.25);
    EXPECT_EQ(EncodeDateTime(2023, 3, 15, 24, 0, 0, 0).days, EncodeDate(2023, 3, 16).days);
    // Every millisecond of a day survives the double.
    for (int msec = 0; msec < 86400000; msec += 7919) {
        // The step of 7919 ms samples about 10,900 moments while varying all the time parts; the
        // first one after midnight is 0:00:07.919.
        DateTime t = EncodeDateTime(2023, 6, 1, msec / 3600000, msec / 60000 % 60, msec / 1000 % 60, msec % 1000);
        DecodeDateTime(t, y, m, d, h, n, s, ms);
        ASSERT_EQ(((h * 60 + n) * 60 + s) * 1000 + ms, msec);
        // A time just before midnight must not round up into 2 June.
        ASSERT_EQ(d, 1);
    }
}

struct DecodeCase {
    double days;
    int y, m, d, h, n, s, ms;
    const char* date;
    const char* dateTime;
};

// The fraction counts as time forward even on negative days: -1.25 is 29.12 at 6:00, and -0.25 is
// 30.12 at 6:00. Decoding rounds to the millisecond, so 45000.9999999999, under 0.01 ms short of
// midnight, becomes the next day. The text cuts milliseconds off instead: 23:59:59.914 prints as
// 23:59:59. A time of midnight is left out of the text.
const DecodeCase kDecode[] = {
    {0, 1899, 12, 30, 0, 0, 0, 0, "30.12.1899", "30.12.1899"},
    {1, 1899, 12, 31, 0, 0, 0, 0, "31.12.1899", "31.12.1899"},
    {-1, 1899, 12, 29, 0, 0, 0, 0, "29.12.1899", "29.12.1899"},
    {-1.25, 1899, 12, 29, 6, 0, 0, 0, "29.12.1899", "29.12.1899 6:00:00"},
    {-0.25, 1899, 12, 30, 6, 0, 0, 0, "30.12.1899", "30.12.1899 6:00:00"},
    {45000.5, 2023, 3, 15, 12, 0, 0, 0, "15.03.2023", "15.03.2023 12:00:00"},
    {45000.999999, 2023, 3, 15, 23, 59, 59, 914, "15.03.2023", "15.03.2023 23:59:59"},
    {45000.9999999999, 2023, 3, 16, 0, 0, 0, 0, "16.03.2023", "16.03.2023"},
    {45321.123456789, 2024, 1, 30, 2, 57, 46, 667, "30.01.2024", "30.01.2024 2:57:46"},
    {2.5, 1900, 1, 1, 12, 0, 0, 0, "01.01.1900", "01.01.1900 12:00:00"},
    {-693593, 1, 1, 1, 0, 0, 0, 0, "01.01.0001", "01.01.0001"},
    {2958465.999, 9999, 12, 31, 23, 58, 33, 600, "31.12.9999", "31.12.9999 23:58:33"},
    {36526.75, 2000, 1, 1, 18, 0, 0, 0, "01.01.2000", "01.01.2000 18:00:00"},
    {45000.0000001, 2023, 3, 15, 0, 0, 0, 9, "15.03.2023", "15.03.2023"},  // milliseconds alone: no time
    // days * 86400000 is ...085.4915 in extended precision, as the program computes
    // it on every platform (a product in double would give ...085.5 -> 086)
    {1807197.3426861747, 6847, 12, 7, 8, 13, 28, 85, "07.12.6847", "07.12.6847 8:13:28"},
};

TEST(DecodeDateTime, MatchesDelphi) {
    for (const auto& c : kDecode) {
        int y, m, d, h, n, s, ms;
        DecodeDateTime(DateTime{c.days}, y, m, d, h, n, s, ms);
        EXPECT_EQ(std::vector<int>({y, m, d, h, n, s, ms}), std::vector<int>({c.y, c.m, c.d, c.h, c.n, c.s, c.ms}))
            << c.days;
        EXPECT_EQ(DateToStr(DateTime{c.days}), c.date) << c.days;
        EXPECT_EQ(DateTimeToStr(DateTime{c.days}), c.dateTime) << c.days;
    }
}

// Day counts whose milliseconds leave the 64-bit range: an error, never a
// wrapped date (the expressions can compute any number and format it as a date).
TEST(DecodeDateTime, RefusesDayCountsOutOfRange) {
    // 1.0676e11 days times 86400000 is about 9.2241e18, just above the 64-bit limit of about
    // 9.2234e18. The 1.067e11 used further down gives about 9.2189e18 and still fits.
    const double kOut[] = {4.611686018427387904e18, -1e300, 1.0676e11, std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    for (double days : kOut) {
        int y, m, d, h, n, s, ms;
        EXPECT_THROW(DecodeDateTime(DateTime{days}, y, m, d, h, n, s, ms), EConvertError) << days;
        EXPECT_THROW(DateTimeToStr(DateTime{days}), EConvertError) << days;
        EXPECT_THROW(DayOfWeek(DateTime{days}), EConvertError) << days;
    }
    // The largest counts that still fit decode (to years far past 9999).
    int y, m, d;
    DecodeDate(DateTime{1.067e11}, y, m, d);
    EXPECT_GT(y, 9999);
    DecodeDate(DateTime{-1.067e11}, y, m, d);
    // A count this far before year 1 reports year 0 instead of throwing, unlike one that leaves
    // the 64-bit range.
    EXPECT_EQ(y, 0);
}

TEST(DayOfWeek, SundayIsOne) {
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 1, 7)), 1);   // Sunday
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 1, 8)), 2);   // Monday
    EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 30)), 7);  // Saturday
    // The day part is cut toward zero: -1.5 belongs to day -1, Friday 29.12.1899. Rounding down to
    // -2 would give Thursday, 5.
    EXPECT_EQ(DayOfWeek(DateTime{-1.5}), 6);
}

// Supplies the expected year for texts without one and for the two-digit window, so the tables
// don't age. Local time is used, and tm_year counts from 1900.
int ThisYear() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm.tm_year + 1900;
}

struct ParseDateCase {
    const char* text;
    int y, m, d;  // y 0: not a date; y -1: this year
};

// Spaces around the parts, leading zeros and one closing dot are accepted, and a missing year
// means the current one. Another separator, a doubled dot, a five-digit year, a trailing time or a
// lone day is refused.
const ParseDateCase kStrToDate[] = {
    {"15.03.2023", 2023, 3, 15},
    {"1.2.2023", 2023, 2, 1},
    {" 15 . 03 . 2023 ", 2023, 3, 15},
    {"15.03.2023.", 2023, 3, 15},
    {"15.03", -1, 3, 15},
    {"0015.03.0100", 100, 3, 15},
    {"29.02.2023", 0, 0, 0},
    {"15/03/2023", 0, 0, 0},
    {"15.03.2023 12:00", 0, 0, 0},
    {"15.03.20231", 0, 0, 0},
    {"15", 0, 0, 0},
    {"", 0, 0, 0},
    {"15..03.2023", 0, 0, 0},
    {"2023-03-15", 0, 0, 0},
};

TEST(StrToDate, ScansDayMonthYear) {
    for (const auto& c : kStrToDate) {
        auto d = TryStrToDate(c.text);
        EXPECT_EQ(d.has_value(), c.y != 0) << c.text;
        if (d && c.y != 0) {
            EXPECT_EQ(d->days, EncodeDate(c.y == -1 ? ThisYear() : c.y, c.m, c.d).days) << c.text;
        }
    }
    try {
        StrToDate("32.01.2023");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'32.01.2023' is not a valid date");
    }
}

TEST(StrToDate, TwoDigitYearsFallIntoTheWindow) {
    // The window is the hundred years starting 50 years back. If the current year is 2025, the
    // base is 1975: 75 stays 1975, while 74 first gives 1974, falls below the base and moves to
    // 2074.
    int base = ThisYear() - 50;
    for (int yy : {0, 1, 49, 50, 74, 75, 99}) {
        int expect = base / 100 * 100 + yy;
        if (expect < base) expect += 100;
        char text[16];
        std::snprintf(text, sizeof text, "01.06.%02d", yy);
        EXPECT_EQ(StrToDate(text).days, EncodeDate(expect, 6, 1).days) << text;
        // Without padding, 0 and 1 become one-digit years, which must fall into the same window.
        std::snprintf(text, sizeof text, "01.06.%d", yy);
        EXPECT_EQ(StrToDate(text).days, EncodeDate(expect, 6, 1).days) << text;
    }
}

TEST(StrToDateTime, DateWithOptionalTimeOrTimeAlone) {
    EXPECT_EQ(TryStrToDateTime("15.03.2023 12:30")->days, EncodeDateTime(2023, 3, 15, 12, 30, 0, 0).days);
    // The digits after the comma are a count of milliseconds, so ",5" means 5 ms and not half a
    // second.
    EXPECT_EQ(TryStrToDateTime("15.03.2023 1:02:03,5")->days, EncodeDateTime(2023, 3, 15, 1, 2, 3, 5).days);
    EXPECT_EQ(TryStrToDateTime("15.03.2023")->days, EncodeDate(2023, 3, 15).days);
    EXPECT_EQ(TryStrToDateTime("29.12.1899 6:00")->days, -1.25);
    // A time alone lands on day 0, so 18:00 is just the fraction 18/24 = 0.75.
    EXPECT_EQ(TryStrToDateTime("18:00")->days, 0.75);
    EXPECT_EQ(TryStrToDateTime("15.03.2023 11:00 PM")->days, EncodeDateTime(2023, 3, 15, 23, 0, 0, 0).days);
    EXPECT_FALSE(TryStrToDateTime("15.03.2023 25:00"));
    EXPECT_FALSE(TryStrToDateTime("15.03.2023 12:00 x"));
    EXPECT_FALSE(TryStrToDateTime("abc"));
    EXPECT_THROW(StrToDateTime("abc"), EConvertError);
    EXPECT_EQ(TryStrToTime("7:05:09")->days, EncodeTime(7, 5, 9, 0).days);
}

TEST(DateTexts, RoundTripThroughText) {
    for (double days : {-693593.0, -1.0, 0.0, 45000.0, 2958465.0}) {
        DateTime d{days};
        EXPECT_EQ(StrToDate(DateToStr(d)).days, days);
    }
    // The milliseconds are 0 because the text does not carry them; any other value would be lost
    // on the way back.
    DateTime dt = EncodeDateTime(2023, 3, 15, 9, 5, 3, 0);
    EXPECT_EQ(StrToDateTime(DateTimeToStr(dt)).days, dt.days);
    EXPECT_EQ(TimeToStr(dt), "9:05:03");
}

}  // namespace
}  // namespace lgx
