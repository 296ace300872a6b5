// Decimal digit strings of doubles, with Delphi's rounding: the value's 18-digit
// expansion rounded half away from zero at the requested place.
#include "infra/format_digits.h"

#include <charconv>
#include <cmath>

namespace lgx::detail {

namespace {

// Parses "d.dddde[+-]xx" from std::to_chars into digits and exponent, without
// trailing zeros.
void ParseScientific(const char* p, const char* end, FloatDigits& out) {
    out.n = 0;
    int exp = 0;
    for (; p < end && *p != 'e'; ++p) {
        if (*p != '.') out.digits[out.n++] = *p;
    }
    if (p < end) {
        ++p;
        bool neg = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        for (; p < end; ++p) exp = exp * 10 + (*p - '0');
        if (neg) exp = -exp;
    }
    while (out.n > 0 && out.digits[out.n - 1] == '0') --out.n;
    out.exponent = exp + 1;
}

}  // namespace

void RoundDigits(FloatDigits& d, int keep) {
    if (keep >= d.n) return;
    if (keep < 0) {
        d.n = 0;
        d.exponent = 0;
        return;
    }
    bool up = d.digits[keep] >= '5';
    d.n = keep;
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') --i;
        if (i < 0) {
            d.digits[0] = '1';
            d.n = 1;
            d.exponent += 1;
            return;
        }
        d.digits[i] += 1;
        d.n = i + 1;
    }
    while (d.n > 0 && d.digits[d.n - 1] == '0') --d.n;
    if (d.n == 0) d.exponent = 0;
}

void ShortestDigits(double v, FloatDigits& out) {
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    ParseScientific(buf, r.ptr, out);
    out.negative = std::signbit(v);
}

void FloatToDecimal(double v, int precision, int decimals, FloatDigits& out) {
    out.negative = v < 0;
    if (v == 0) {
        out.n = 0;
        out.exponent = 0;
        return;
    }
    if (precision > 18) precision = 18;
    ShortestDigits(v, out);
    out.negative = v < 0;
    // The shortest form decides the first 15 digits unless it is longer than
    // that or the cut falls exactly on a final 5, where the binary value may lie
    // just below. Past 15 digits the binary expansion shows through.
    long long keepLong = static_cast<long long>(out.exponent) + decimals;
    int keep = keepLong < precision ? static_cast<int>(keepLong) : precision;
    // (Subnormals carry fewer bits, so their shortest form says too little.)
    if (out.n <= 15 && keep <= 15 && std::fabs(v) >= 2.2250738585072014e-308) {
        if (keep >= out.n) return;
        bool tie = keep >= 0 && keep == out.n - 1 && out.digits[keep] == '5';
        if (!tie) {
            RoundDigits(out, keep);
            return;
        }
    }
    char buf[48];
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 17);
    ParseScientific(buf, r.ptr, out);
    keepLong = static_cast<long long>(out.exponent) + decimals;
    keep = keepLong < precision ? static_cast<int>(keepLong) : precision;
    RoundDigits(out, keep);
}

}  // namespace lgx::detail
