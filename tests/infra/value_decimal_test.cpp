// Fixed-point decimals: text, doubles, arithmetic and the half-up rounding.
#include <gtest/gtest.h>

#include "infra/format.h"

namespace lgx {
namespace {

// The value is mantissa / 10^scale, so {-5, 2} stands for -0.05.
struct DecimalTextCase {
    int64_t mantissa;
    int scale;
    const char* text;
};

// Small mantissas need zeros put in front: 5 at scale 18 has seventeen zeros after the comma.
// INT64_MIN is here because its magnitude does not fit int64_t, so the sign cannot be removed by
// plain negation.
const DecimalTextCase kDecimalToStr[] = {
    {0, 0, "0"},
    {0, 4, "0"},
    {1250, 2, "12,5"},
    {1000, 2, "10"},
    {-5, 2, "-0,05"},
    {5, 18, "0,000000000000000005"},
    {INT64_MIN, 4, "-922337203685477,5808"},
    {INT64_MAX, 0, "9223372036854775807"},
    {123456789, 4, "12345,6789"},
    {-120000, 4, "-12"},
};

TEST(DecimalToStr, NoTrailingZerosNorSeparator) {
    for (const auto& c : kDecimalToStr) EXPECT_EQ(DecimalToStr(Decimal{c.mantissa, c.scale}), c.text) << c.text;
}

// For rows with ok false the mantissa and scale are placeholders and are not compared.
struct ParseDecimalCase {
    const char* text;
    bool ok;
    int64_t mantissa;
    int scale;
};

// The scale records the digits as written, so "12,50" gives 1250 at scale 2, not 125 at scale 1.
// An exponent shifts it: "1,25E-1" moves from scale 2 to 3, while "1,5E2" would need scale -1 and
// becomes 150 at scale 0. Past 18 places the next digit rounds half up, so a 5 in the 19th place
// gives 1 and a 4 gives 0.
const ParseDecimalCase kStrToDecimal[] = {
    {"12,50", true, 1250, 2},
    {" -0,05 ", true, -5, 2},
    {"10", true, 10, 0},
    {"007", true, 7, 0},
    {"0,000", true, 0, 3},
    {"1,5E2", true, 150, 0},
    {"1,25E-1", true, 125, 3},
    {"9223372036854775807", true, INT64_MAX, 0},
    {"-9223372036854775808", true, INT64_MIN, 0},
    {"9223372036854775808", false, 0, 0},
    {"0,1234567890123456789", true, 123456789012345679, 18},  // rounded at 18 places
    {"0,0000000000000000005", true, 1, 18},
    {"0,0000000000000000004", true, 0, 18},
    {"12.5", false, 0, 0},
    {"", false, 0, 0},
    {"1E", false, 0, 0},
    {"abc", false, 0, 0},
};

TEST(TryStrToDecimal, ExactFromText) {
    for (const auto& c : kStrToDecimal) {
        auto d = TryStrToDecimal(c.text);
        EXPECT_EQ(d.has_value(), c.ok) << c.text;
        // An unexpected outcome has been reported by the line above; this test keeps an empty
        // optional from being dereferenced.
        if (d && c.ok) {
            EXPECT_EQ(*d, (Decimal{c.mantissa, c.scale})) << c.text;
        }
    }
    EXPECT_THROW(StrToDecimal("x"), EConvertError);
}

struct DoubleDecimalCase {
    double v;
    int scale;
    int64_t mantissa;
};

// The double for 1.005 is a little under 1.005, and rounding it directly to two places would give
// 100. The expected 101 comes from taking fifteen significant digits first and then rounding the
// half away from zero.
const DoubleDecimalCase kDoubleToDecimal[] = {
    {2.675, 2, 268},  {-2.675, 2, -268}, {0.125, 2, 13},  {1.005, 2, 101},   {0.1 + 0.2, 4, 3000},
    {12.5, 0, 13},    {-0.5, 0, -1},     {0.0001, 2, 0},  {123.456, 4, 1234560},
    {1e-20, 4, 0},    {99.995, 2, 10000},
};

TEST(DoubleToDecimal, HalfAwayFromZeroOnFifteenDigits) {
    for (const auto& c : kDoubleToDecimal) EXPECT_EQ(DoubleToDecimal(c.v, c.scale).mantissa, c.mantissa) << c.v;
    // The requested scale is kept even when fewer places would do: 1.5 becomes 1500 at scale 3.
    EXPECT_EQ(DoubleToDecimal(1.5, 3).scale, 3);
    // Too large a value and a value that is no number raise different exception types, so callers
    // can tell them apart.
    EXPECT_THROW(DoubleToDecimal(1e30, 4), EOverflowError);
    EXPECT_THROW(DoubleToDecimal(std::numeric_limits<double>::quiet_NaN(), 2), EConvertError);
    EXPECT_DOUBLE_EQ(DecimalToDouble(Decimal{1250, 2}), 12.5);
    EXPECT_EQ(DecimalToDouble(Decimal{1, 1}), 0.1);
}

TEST(DecimalArithmetic, ExactSumsAndRoundedProducts) {
    // A sum takes the larger of the two scales: 10.50 + 0.005 is 10500 + 5 at scale 3. Nothing is
    // rounded.
    EXPECT_EQ(DecimalAdd(Decimal{1050, 2}, Decimal{5, 3}), (Decimal{10505, 3}));
    EXPECT_EQ(DecimalSub(Decimal{1, 0}, Decimal{1, 4}), (Decimal{9999, 4}));
    EXPECT_EQ(DecimalMul(Decimal{125, 2}, Decimal{3, 1}, 2), (Decimal{38, 2}));    // 0.375 -> 0.38
    EXPECT_EQ(DecimalMul(Decimal{-125, 2}, Decimal{3, 1}, 2), (Decimal{-38, 2}));  // halves away from zero
    // A product with fewer places than asked for is widened, 6 to 600 at scale 2.
    EXPECT_EQ(DecimalMul(Decimal{2, 0}, Decimal{3, 0}, 2), (Decimal{600, 2}));
    EXPECT_EQ(DecimalRescale(Decimal{12345, 3}, 2), (Decimal{1235, 2}));
    EXPECT_EQ(DecimalRescale(Decimal{-12345, 3}, 2), (Decimal{-1235, 2}));
    EXPECT_EQ(DecimalRescale(Decimal{12344, 3}, 2), (Decimal{1234, 2}));
    EXPECT_EQ(DecimalRescale(Decimal{5, 0}, 4), (Decimal{50000, 4}));
    EXPECT_EQ(DecimalTrim(Decimal{120000, 4}), (Decimal{12, 0}));
    EXPECT_EQ(DecimalCompare(Decimal{10, 1}, Decimal{1, 0}), 0);
    EXPECT_EQ(DecimalCompare(Decimal{-1, 18}, Decimal{0, 0}), -1);
    // Bringing both to scale 18 would take about 9.2e36, far beyond int64_t, so the comparison has
    // to work without a 64-bit alignment.
    EXPECT_EQ(DecimalCompare(Decimal{INT64_MAX, 0}, Decimal{INT64_MAX, 18}), 1);
    EXPECT_THROW(DecimalAdd(Decimal{INT64_MAX, 0}, Decimal{1, 0}), EOverflowError);
    // Going from scale 0 to 2 multiplies by 100, which overshoots int64_t about tenfold; the call
    // throws and does not wrap round.
    EXPECT_THROW(DecimalRescale(Decimal{INT64_MAX / 10, 0}, 2), EOverflowError);
    EXPECT_THROW(DecimalMul(Decimal{INT64_MAX, 0}, Decimal{2, 0}, 0), EOverflowError);
    EXPECT_THROW(DecimalNegate(Decimal{INT64_MIN, 0}), EOverflowError);
}

struct RoundCase {
    double x;
    int digits;
    double result;
};

// 2.675 at two digits gives 2.67 here but 268 in DoubleToDecimal, because RoundHUP sees the binary
// value, which lies below the half. 0.125 is exact in binary and does round up to 0.13. Negative
// digits round to the left of the point: 15 at -1 gives 20.
const RoundCase kRoundHUP[] = {
    {2.5, 0, 3},     {3.5, 0, 4},     {-2.5, 0, -3},    {2.4, 0, 2},   {0.5, 0, 1},   {-0.5, 0, -1},
    {0.125, 2, 0.13}, {-0.125, 2, -0.13}, {2.675, 2, 2.67}, {1.5, 0, 2},  {2.6, 0, 3},  {-2.6, 0, -3},
    {0.0, 2, 0},     {1234.5678, 2, 1234.57}, {12.345, -1, 10}, {15, -1, 20},
};

TEST(RoundHUP, HalvesAwayFromZeroInBinary) {
    for (const auto& c : kRoundHUP) EXPECT_EQ(RoundHUP(c.x, c.digits), c.result) << c.x << " " << c.digits;
}

TEST(Degree10, TableAndReciprocals) {
    EXPECT_EQ(Degree10(0), 1.0);
    EXPECT_EQ(Degree10(2), 100.0);
    EXPECT_EQ(Degree10(18), 1e18);
    // Exact comparison works because 100 and 1e18 are exact doubles, so a single division gives
    // one well-defined result.
    EXPECT_EQ(Degree10(-2), 1.0 / 100.0);
    EXPECT_EQ(Degree10(-18), 1.0 / 1e18);
}

}  // namespace
}  // namespace lgx
