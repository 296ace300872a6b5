// The decimal digits of a floating-point value as Delphi's FloatToDecimal gives
// them; shared by FloatToStr, FormatFloat and DoubleToDecimal.
#pragma once

namespace lgx::detail {

struct FloatDigits {
    char digits[24];  // '0'..'9', no trailing zeros; n == 0 for zero
    int n = 0;
    int exponent = 0;  // value = 0.d1d2d3... * 10^exponent
    bool negative = false;
};

// |v| to 18 significant digits, then rounded half away from zero to at most
// `precision` significant digits and `decimals` places after the point, trailing
// zeros removed. v must be finite.
void FloatToDecimal(double v, int precision, int decimals, FloatDigits& out);

// Keeps `keep` leading digits, rounding half away from zero on the next one
// (keep <= 0 may round up to a single 1 or give zero).
void RoundDigits(FloatDigits& d, int keep);

// The shortest digits that read back as v (at most 17). v must be finite, not zero.
void ShortestDigits(double v, FloatDigits& out);

}  // namespace lgx::detail
