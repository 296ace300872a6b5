// Values to text, numbers and dates, and their ordering.
#include <gtest/gtest.h>

#include "infra/format.h"

namespace lgx {
namespace {

// Midnight drops out of the text: a date with no time part prints as "15.03.2023", while 8:00:05
// is appended with an hour of one digit. A decimal loses its trailing zeros, so 125000 at scale 4,
// which is 12.5000, reads "12,5".
TEST(ValueToStr, DelphiVariantTexts) {
    EXPECT_EQ(ValueToStr(Value()), "");
    EXPECT_EQ(ValueToStr(Value(true)), "True");
    EXPECT_EQ(ValueToStr(Value(false)), "False");
    EXPECT_EQ(ValueToStr(Value(int64_t{-42})), "-42");
    EXPECT_EQ(ValueToStr(Value(1234.5)), "1234,5");
    // The sum is really 0.30000000000000004, so "0,3" comes out only if the text is cut to fewer
    // than 17 significant digits.
    EXPECT_EQ(ValueToStr(Value(0.1 + 0.2)), "0,3");
    EXPECT_EQ(ValueToStr(Value(Decimal{125000, 4})), "12,5");
    EXPECT_EQ(ValueToStr(Value(EncodeDate(2023, 3, 15))), "15.03.2023");
    EXPECT_EQ(ValueToStr(Value(EncodeDateTime(2023, 3, 15, 8, 0, 5, 0))), "15.03.2023 8:00:05");
    EXPECT_EQ(ValueToStr(Value("текст")), "текст");
}

TEST(ValueToStr, FollowsTheProcessDecimalSeparator) {
    // The separator belongs to the whole process, so it is changed only while the guard is alive;
    // the other tests here expect a comma.
    FormatSettingsGuard guard;
    FormatSettings().DecimalSeparator = ".";
    EXPECT_EQ(ValueToStr(Value(12.5)), "12.5");
    EXPECT_EQ(ValueToStr(Value(Decimal{125, 1})), "12.5");
}

TEST(ValueConversions, NumbersDatesAndText) {
    EXPECT_EQ(ValueToDouble(Value("12,5")), 12.5);
    // True counts as -1, the Delphi variant convention, and not as 1.
    EXPECT_EQ(ValueToDouble(Value(true)), -1.0);
    EXPECT_EQ(ValueToDouble(Value(Decimal{5, 1})), 0.5);
    EXPECT_EQ(ValueToDouble(Value(DateTime{1.5})), 1.5);
    EXPECT_EQ(ValueToInt64(Value(2.5)), 2);  // Round: halves to even
    EXPECT_EQ(ValueToInt64(Value(3.5)), 4);
    // Decimals follow the same half-to-even rule as doubles: -2.5 goes to -2 and -3.5 to -4.
    // DecimalRescale differs, as it moves halves away from zero.
    EXPECT_EQ(ValueToInt64(Value(Decimal{-25, 1})), -2);
    EXPECT_EQ(ValueToInt64(Value(Decimal{-35, 1})), -4);
    // A leading $ marks hexadecimal text, so "$10" is 16.
    EXPECT_EQ(ValueToInt64(Value("$10")), 16);
    EXPECT_EQ(ValueToInt64(Value("7,5")), 8);
    // The double nearest to 2.675 lies slightly below it. Getting 2.68 means the value is rounded
    // from its short decimal digits and not from its binary form.
    EXPECT_EQ(ValueToDecimal(Value(2.675), 2), (Decimal{268, 2}));
    EXPECT_EQ(ValueToDecimal(Value("12,345"), 2), (Decimal{1235, 2}));
    EXPECT_EQ(ValueToDecimal(Value(int64_t{3}), 4), (Decimal{30000, 4}));
    // Dates are counted in days, so noon adds exactly 0.5.
    EXPECT_EQ(ValueToDateTime(Value("15.03.2023 12:00")).days, EncodeDate(2023, 3, 15).days + 0.5);
    EXPECT_EQ(ValueToDateTime(Value(45000.5)).days, 45000.5);
    try {
        ValueToDouble(Value());
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Could not convert variant of type (Null) into type (Double)");
    }
    // With the comma as separator, text with a dot is refused and not read as 125 or 12.
    EXPECT_THROW(ValueToDouble(Value("12.5")), EConvertError);
    EXPECT_THROW(ValueToInt64(Value(1e30)), EConvertError);
    EXPECT_THROW(ValueToDateTime(Value("x")), EConvertError);
}

struct CompareCase {
    // The result is the sign expected for a against b.
    Value a, b;
    int result;
};

TEST(CompareValues, OrdersAcrossKinds) {
    // Null equals Null and sorts below zero and even below empty text. INT64_MAX and INT64_MAX - 1
    // become the same double, so their row passes only when integers are compared as integers.
    const CompareCase cases[] = {
        {Value(), Value(), 0},
        {Value(), Value(int64_t{0}), -1},
        {Value(""), Value(), 1},
        {Value(int64_t{1}), Value(Decimal{100, 2}), 0},
        {Value(int64_t{1}), Value(Decimal{101, 2}), -1},
        {Value(INT64_MAX), Value(INT64_MAX - 1), 1},
        {Value(0.5), Value(Decimal{5, 1}), 0},
        {Value(1.5), Value(int64_t{2}), -1},
        {Value("abc"), Value("abd"), -1},
        {Value("b"), Value("B"), 1},
        {Value("10"), Value(int64_t{9}), 1},  // text against a number compares as a number
        {Value("12,5"), Value(12.5), 0},
        {Value(false), Value(true), -1},
        {Value(true), Value(int64_t{-1}), 0},
        {Value(EncodeDate(2023, 1, 2)), Value(EncodeDate(2023, 1, 1)), 1},
        {Value(EncodeDate(2023, 1, 2)), Value("02.01.2023"), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompareValues(c.a, c.b), c.result) << ValueToStr(c.a) << " ? " << ValueToStr(c.b);
        // Swapping the operands must flip the sign, which catches a pair of kinds handled in one
        // order only.
        EXPECT_EQ(CompareValues(c.b, c.a), -c.result) << ValueToStr(c.b) << " ? " << ValueToStr(c.a);
    }
    EXPECT_TRUE(ValuesEqual(Value(int64_t{2}), Value(2.0)));
    // Text that is no number raises an error against a number; there is no fallback to comparing
    // both as text.
    EXPECT_THROW(CompareValues(Value("x"), Value(int64_t{1})), EConvertError);
}

}  // namespace
}  // namespace lgx
