// FormatFloat against Free Pascal ({$mode delphi}) with the Russian settings;
// where Free Pascal departs from Delphi (empty sections, very large values) the
// expected text is Delphi's and marked so.
#include <gtest/gtest.h>

#include "infra/format.h"

namespace lgx {
namespace {

struct FormatFloatCase {
    const char* format;
    double v;
    const char* text;
};

const FormatFloatCase kFormatFloat[] = {
    {"0.00", 0.125, "0,13"},
    {"0.00", 2.675, "2,67"},
    {"0.00", 1.005, "1,00"},
    {"0", 2.5, "3"},
    {"0", 0.5, "1"},
    {"0", -2.5, "-3"},
    {"0.00", -0.001, "-0,00"},
    {"0.00", -0.005, "-0,01"},
    {"0.00", 0, "0,00"},
    {"#", 0, ""},
    {"#.##", 0.5, ",5"},
    {"0.##", 1, "1"},
    {"0.#0", 1.5, "1,50"},
    {"0.#0", 1, "1,00"},
    {"000.0", 0.5, "000,5"},
    {"#,##0.00", 1234567.891, "1\u00A0234\u00A0567,89"},
    {"#,##0", -1234, "-1\u00A0234"},
    {"#,##0", 999, "999"},
    {"0", 123, "123"},
    {"a0b", 123, "a123b"},
    {"0-0", 123, "12-3"},
    {"\"$\"0.00", -5, "-$5,00"},
    {"0.00;(0.00)", -5, "(5,00)"},
    {"0.00;(0.00);\"ноль\"", 0, "ноль"},
    {"0.00;;\"ноль\"", -5, "-5,00"},        // Delphi: an empty section falls back to the first
    {"0.00;;\"ноль\"", -0.001, "ноль"},     // Delphi: rounds to zero, so the zero section
    {"0.00;", -5, "-5,00"},                 // Delphi
    {"0.00E+00", 1234.5, "1,23E+03"},
    {"0.00E-00", 0.00012345, "1,23E-04"},
    {"0.00E+00", 0.00012345, "1,23E-04"},
    {"0.###E+0", 1234.5, "1,235E+3"},
    {"#0.0000", 12.5, "12,5000"},
    {"#0.", 12.5, "13"},
    {"0.", 5, "5"},
    {"#0.00", 99.995, "100,00"},
    {"0.0", 0.05, "0,1"},
    {"0.0", 0.04, "0,0"},
    {"0", 1e20, "1E20"},
    {"#,##0.00", 0.5, "0,50"},
    {"0.00", 1234567890.125, "1234567890,13"},
    {"'x;y'0", 5, "x;y5"},
    {"0.0", -0.04, "-0,0"},
    {"00000", 42, "00042"},
    {"#,#", 1234567, "1\u00A0234\u00A0567"},
    {"0.000", 1.0005, "1,000"},
    {"0E+0", 0, "0E+0"},
    {"0.00E+00", -1234.5, "-1,23E+03"},
    {"0.0E-0", 12345, "1,2E4"},
    {"", 12.5, "12,5"},
    {"0.00", 0.1 + 0.2, "0,30"},
    {"0.00", 1e300, "1E300"},
    // Delphi rounds the 18-digit expansion (Free Pascal's 17 digits give 4,84 and 10,30).
    {"0.00", 4.835, "4,83"},
    {"0.00", 10.295, "10,29"},
    {"0.0000", 9367299864534.2891, "9367299864534,2891"},  // past 15 digits the binary value shows
    {"#,##0.###", 1e-7, "0"},                                 // rounds to zero: no decimals to show
};

TEST(FormatFloat, MatchesDelphi) {
    for (const auto& c : kFormatFloat) EXPECT_EQ(FormatFloat(c.format, c.v), c.text) << c.format << " " << c.v;
}

TEST(FormatFloat, SeparatorsComeFromTheSettings) {
    TFormatSettings s = FormatSettings();
    s.DecimalSeparator = ".";
    s.ThousandSeparator = ",";
    EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, s), "1,234.50");
    EXPECT_EQ(FormatFloat("#0.00", 12.5, s), "12.50");
}

}  // namespace
}  // namespace lgx
