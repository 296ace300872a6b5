// Number texts against Free Pascal ({$mode delphi}) with the Russian settings.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "infra/format.h"

namespace lgx {
namespace {

struct FloatCase {
    double v;
    const char* text;
};

const FloatCase kFloatToStr[] = {
    {0.0, "0"},
    {1.0, "1"},
    {-1.5, "-1,5"},
    {0.1, "0,1"},
    {0.1 + 0.2, "0,3"},
    {1.0 / 3.0, "0,333333333333333"},
    {2.0 / 3.0, "0,666666666666667"},
    {100.0, "100"},
    {123456789012345.0, "123456789012345"},
    {999999999999999.0, "999999999999999"},
    {1e15, "1E15"},
    {1234567890123456.0, "1,23456789012346E15"},
    {1e20, "1E20"},
    {1.5e20, "1,5E20"},
    {0.0001, "0,0001"},
    {0.00012, "0,00012"},
    {0.00001, "0,00001"},
    {-1e-5, "-0,00001"},
    {0.000012, "0,000012"},
    {0.000001, "1E-6"},
    {0.0000099, "9,9E-6"},
    {1.5e-7, "1,5E-7"},
    {-2.5e-10, "-2,5E-10"},
    {12.5, "12,5"},
    {1234.5, "1234,5"},
    {3.14159265358979, "3,14159265358979"},
    {2.675, "2,675"},
    {1.005, "1,005"},
    {1e100, "1E100"},
    {1.7976931348623157e308, "1,79769313486232E308"},
    {5e-324, "4,94065645841247E-324"},
    {123.456, "123,456"},
    {99.99, "99,99"},
    {-0.001, "-0,001"},
    {9.9999999999999999e14, "1E15"},
    {0.999999999999999944, "1"},
    {1234567.1234567, "1234567,1234567"},
    // Delphi rounds the 18-digit expansion ...1044979 (Free Pascal's 17 digits give ...105).
    {0.9787809937261045, "0,978780993726104"},
    {7.775872009806335, "7,77587200980633"},
};

TEST(FloatToStr, MatchesDelphiGeneralFormat) {
    for (const auto& c : kFloatToStr) EXPECT_EQ(FloatToStr(c.v), c.text) << c.v;
}

TEST(FloatToStr, SpecialValuesAndOtherSeparator) {
    EXPECT_EQ(FloatToStr(std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(FloatToStr(std::numeric_limits<double>::infinity()), "INF");
    EXPECT_EQ(FloatToStr(-std::numeric_limits<double>::infinity()), "-INF");
    // Negative zero loses its sign here, though FormatFloat keeps one for small negatives that
    // round to zero, as in "-0,00".
    EXPECT_EQ(FloatToStr(-0.0), "0");
    // s is a local copy, so changing its separator doesn't affect tests that rely on the default
    // settings.
    TFormatSettings s = FormatSettings();
    s.DecimalSeparator = ".";
    EXPECT_EQ(FloatToStr(1234.5, s), "1234.5");
    EXPECT_EQ(FloatToStr(1.5e-7, s), "1.5E-7");
}

TEST(IntToStr, FullRange) {
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-42), "-42");
    // The magnitude of INT64_MIN is one more than INT64_MAX, so a conversion that negates first
    // and prints digits after would overflow.
    EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(IntToStr(INT64_MAX), "9223372036854775807");
}

struct ParseFloatCase {
    const char* text;
    bool ok;
    double v;
};

// Blanks at either end are skipped, but a tab is not. At least one digit is needed in the number
// and, after an E, in the exponent, while either side of the comma may be empty. Thousands
// separators are refused, so grouped FormatFloat output can't be read back. A value too large for
// a double, such as 1E400, is refused and doesn't become infinity.
const ParseFloatCase kStrToFloat[] = {
    {"12,5", true, 12.5},
    {"  12,5  ", true, 12.5},
    {"-0,25", true, -0.25},
    {"+3", true, 3},
    {",5", true, 0.5},
    {"5,", true, 5},
    {"1E3", true, 1000},
    {"1,5e-2", true, 0.015},
    {"2E+2", true, 200},
    {"0,1", true, 0.1},
    {"12.5", false, 0},  // the point is not the separator
    {"1 234,5", false, 0},
    {"1\u00A0234", false, 0},
    {"", false, 0},
    {"   ", false, 0},
    {",", false, 0},
    {"-", false, 0},
    {"E5", false, 0},
    {"1E", false, 0},
    {"1E+", false, 0},
    {"12,5x", false, 0},
    {"\t12", false, 0},
    {"1,2,3", false, 0},
    {"1E400", false, 0},
};

TEST(StrToFloat, AcceptsDelphiGrammar) {
    for (const auto& c : kStrToFloat) {
        auto v = TryStrToFloat(c.text);
        EXPECT_EQ(v.has_value(), c.ok) << c.text;
        if (v && c.ok) {
            EXPECT_EQ(*v, c.v) << c.text;
        }
    }
}

TEST(StrToFloat, RaisesDelphiMessage) {
    try {
        StrToFloat("abc");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid floating point value");
    }
    TFormatSettings s = FormatSettings();
    s.DecimalSeparator = ".";
    EXPECT_EQ(StrToFloat("12.5", s), 12.5);
    EXPECT_FALSE(TryStrToFloat("12,5", s));
}

TEST(StrToFloat, ReadsBackWhatFloatToStrWrites) {
    for (double v : {0.1, 1.0 / 3.0, 123456.789, 1e-7, 1e300}) {
        double back = StrToFloat(FloatToStr(v));
        // The text keeps 15 digits, so equality can't be expected: 1/3 comes back as
        // 0.333333333333333, a relative error of about 1e-15, within the 1e-14 allowed.
        EXPECT_NEAR(back, v, std::fabs(v) * 1e-14) << v;
    }
}

struct ParseIntCase {
    const char* text;
    bool ok;
    int64_t v;
};

// "$", "0x" and "x" introduce hexadecimal, after an optional sign. Sixteen hex digits fill the
// 64-bit pattern, so "$FFFFFFFFFFFFFFFF" is -1, while a decimal above INT64_MAX is refused.
// Leading blanks are skipped but a trailing one is an error, unlike in StrToFloat.
const ParseIntCase kStrToInt[] = {
    {"0", true, 0},
    {"123", true, 123},
    {"  -17", true, -17},
    {"+5", true, 5},
    {"$FF", true, 255},
    {"0x1f", true, 31},
    {"x10", true, 16},
    {"-$10", true, -16},
    {"$FFFFFFFFFFFFFFFF", true, -1},
    {"9223372036854775807", true, INT64_MAX},
    {"-9223372036854775808", true, INT64_MIN},
    {"9223372036854775808", false, 0},
    {"12 ", false, 0},
    {"", false, 0},
    {"-", false, 0},
    {"$", false, 0},
    {"1,5", false, 0},
    {"12a", false, 0},
};

TEST(StrToInt, FollowsDelphiVal) {
    for (const auto& c : kStrToInt) {
        auto v = TryStrToInt(c.text);
        EXPECT_EQ(v.has_value(), c.ok) << c.text;
        if (v && c.ok) {
            EXPECT_EQ(*v, c.v) << c.text;
        }
    }
    try {
        StrToInt("12a");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'12a' is not a valid integer value");
    }
}

// The limits tell "no integer" from "an integer out of range", 64-bit overflow
// included, and only an integer by TryStrToInt's rule is ever out of range.
TEST(StrToInt, RangeVariantTellsNoIntegerFromOutOfRange) {
    // The digits must be read to the end even after an overflow: "99999999999999999999" is out of
    // range, but the same text followed by "x" is no integer at all. "$10000000000000000" is 2^64,
    // one past what 64 bits hold.
    const struct {
        const char* text;
        TIntTextCheck check;
        int64_t v;
    } cases[] = {
        {"1", TIntTextCheck::Ok, 1},
        {"65535", TIntTextCheck::Ok, 65535},
        {" +990", TIntTextCheck::Ok, 990},
        {"$50", TIntTextCheck::Ok, 80},
        {"0", TIntTextCheck::OutOfRange, 0},
        {"65536", TIntTextCheck::OutOfRange, 0},
        {"-1", TIntTextCheck::OutOfRange, 0},
        {"999999999", TIntTextCheck::OutOfRange, 0},
        {"99999999999999999999", TIntTextCheck::OutOfRange, 0},
        {"$10000000000000000", TIntTextCheck::OutOfRange, 0},
        {"99999999999999999999x", TIntTextCheck::NotInteger, 0},
        {"$1000000000000000G", TIntTextCheck::NotInteger, 0},
        {"", TIntTextCheck::NotInteger, 0},
        {"21 ", TIntTextCheck::NotInteger, 0},
        {"abc", TIntTextCheck::NotInteger, 0},
    };
    for (const auto& c : cases) {
        // -7 is a marker outside the limits: unless the check returns Ok, v must still hold it, so
        // a caller's earlier value survives a refused text.
        int64_t v = -7;
        // Both limits are inclusive: 1 and 65535 pass, 0 and 65536 do not.
        EXPECT_EQ(CheckStrToIntRange(c.text, 1, 65535, v), c.check) << c.text;
        EXPECT_EQ(v, c.check == TIntTextCheck::Ok ? c.v : -7) << c.text;
        EXPECT_EQ(TryStrToIntRange(c.text, 1, 65535).has_value(), c.check == TIntTextCheck::Ok) << c.text;
    }
    // With the widest limits INT64_MIN itself is accepted, so the lowest value isn't mistaken for
    // an overflow.
    EXPECT_EQ(TryStrToIntRange("-9223372036854775808", INT64_MIN, INT64_MAX), INT64_MIN);
}

}  // namespace
}  // namespace lgx
