// Fixed-point decimals to text and back, and to and from doubles.
#include <charconv>
#include <cmath>
#include <cstdint>

#include "infra/format.h"
#include "infra/format_digits.h"
#include "infra/pow10.h"

namespace lgx {

namespace {



// Converts between text, doubles and a decimal held as a 64-bit mantissa divided by 10 to the
// power of its scale. Both ways into a decimal first collect plain decimal digits, settle the
// scale and any rounding on them, and then build the mantissa with a range check, so no binary
// rounding creeps in. Signs are handled on unsigned magnitudes, which lets the lowest int64 value
// pass without overflow.
uint64_t Magnitude(int64_t m) { return m < 0 ? 0 - static_cast<uint64_t>(m) : static_cast<uint64_t>(m); }

// Builds a mantissa from decimal digits; false when it leaves the int64 range.
bool DigitsToMantissa(const char* digits, int n, int zeros, bool negative, int64_t& out) {
    // A negative value may reach 2^63, one more than a positive one.
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    uint64_t v = 0;
    for (int i = 0; i < n + zeros; ++i) {
        uint64_t dgt = i < n ? static_cast<uint64_t>(digits[i] - '0') : 0;
        // Tested before multiplying, so v * 10 + dgt can neither pass the limit nor wrap.
        if (v > (limit - dgt) / 10) return false;
        v = v * 10 + dgt;
    }
    out = negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
    return true;
}

}  // namespace

std::string DecimalToStr(const Decimal& d, const TFormatSettings& s) {
    // Zero prints as "0" whatever its scale.
    if (d.mantissa == 0) return "0";
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, Magnitude(d.mantissa));
    int len = static_cast<int>(r.ptr - buf);
    int scale = d.scale;
    // Trailing zeros of the fraction go first.
    while (scale > 0 && len > 0 && buf[len - 1] == '0') {
        --len;
        --scale;
    }
    std::string out;
    bool neg = d.mantissa < 0;
    if (scale <= 0) {
        out.reserve(len + 1);
        if (neg) out += '-';
        out.append(buf, len);
        return out;
    }
    // Mantissa 12345 at scale 2 leaves 3 integer digits, "123.45"; mantissa 5 at scale 3 leaves
    // -2, so two zeros are filled in for "0.005".
    int intDigits = len - scale;
    out.reserve(len + 4 + s.DecimalSeparator.size());
    if (neg) out += '-';
    if (intDigits <= 0) {
        out += '0';
        out += s.DecimalSeparator;
        out.append(static_cast<size_t>(-intDigits), '0');
        out.append(buf, len);
    } else {
        out.append(buf, intDigits);
        out += s.DecimalSeparator;
        out.append(buf + intDigits, scale);
    }
    return out;
}

double DecimalToDouble(const Decimal& d) {
    // The clamp keeps the table index within 0 to 18.
    return static_cast<double>(d.mantissa) / kPow10D[d.scale < 0 ? 0 : (d.scale > 18 ? 18 : d.scale)];
}

Decimal DoubleToDecimal(double v, int scale) {
    if (!std::isfinite(v)) throw EConvertError("Invalid floating point operation");
    if (scale < 0) scale = 0;
    if (scale > 18) scale = 18;
    // The value as FloatToStr shows it (15 digits), then half away from zero at scale.
    detail::FloatDigits d;
    // The huge decimals argument leaves the 15 digits as the only limit.
    detail::FloatToDecimal(v, 15, 9999, d);
    // The point lies after `exponent` digits, so exponent + scale digits stay. 2.675 at scale 2
    // has digits 2675 and exponent 1: three are kept and the 5 rounds them to 268, although the
    // binary value lies slightly below 2.675.
    if (d.n > 0) detail::RoundDigits(d, d.exponent + scale);
    Decimal out{0, scale};
    if (d.n == 0) return out;
    int zeros = d.exponent + scale - d.n;  // >= 0 after rounding at that place
    if (zeros < 0 || !DigitsToMantissa(d.digits, d.n, zeros, d.negative, out.mantissa))
        throw EOverflowError("Floating point overflow");
    return out;
}

std::optional<Decimal> TryStrToDecimal(std::string_view text, const TFormatSettings& s) {
    size_t i = 0, n = text.size();
    while (i < n && text[i] == ' ') ++i;
    while (n > i && text[n - 1] == ' ') --n;
    if (i == n) return std::nullopt;
    bool neg = false;
    if (text[i] == '+' || text[i] == '-') {
        neg = text[i] == '-';
        ++i;
    }
    // value = digits * 10^power; leading zeros are not kept, and digits past the
    // buffer matter only for rounding (or make the value too large anyway).
    constexpr int kMaxDigits = 40;
    char digits[kMaxDigits];
    int nd = 0, written = 0;
    long long power = 0;
    bool dropped = false;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
        char c = text[i++];
        // Counts leading zeros too, so "0" is accepted while "-" or a lone separator is not.
        ++written;
        if (nd == 0 && c == '0') continue;
        if (nd < kMaxDigits) digits[nd++] = c;
        else {
            dropped = true;
            ++power;
        }
    }
    const std::string& sep = s.DecimalSeparator;
    if (!sep.empty() && text.compare(i, sep.size(), sep) == 0) {
        i += sep.size();
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            char c = text[i++];
            ++written;
            if (nd < kMaxDigits) {
                // Leading zeros are not stored but still lower the power: "0.005" gives digit 5
                // with power -3.
                if (nd > 0 || c != '0') digits[nd++] = c;
                --power;
            } else {
                dropped = true;
            }
        }
    }
    if (written == 0) return std::nullopt;
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool eneg = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) eneg = text[i++] == '-';
        int expDigits = 0;
        long long exp = 0;
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            // Further exponent digits are read but ignored, so a long exponent cannot overflow.
            if (exp < 100000) exp = exp * 10 + (text[i] - '0');
            ++i;
            ++expDigits;
        }
        if (expDigits == 0) return std::nullopt;
        power += eneg ? -exp : exp;
    }
    if (i != n) return std::nullopt;

    long long scale = -power;
    // A zero keeps the places it was written with, up to 18: "0.00" has scale 2.
    if (nd == 0) return Decimal{0, static_cast<int>(scale < 0 ? 0 : (scale > 18 ? 18 : scale))};
    Decimal out{0, 0};
    if (scale > 18) {
        // Too many places: round half away from zero at 18.
        long long keep = nd - (scale - 18);
        out.scale = 18;
        // `keep` is how many leading digits survive. Below 0 the value is under half the last
        // place and becomes zero; at exactly 0 the first digit can still round up, so 6e-19 gives
        // mantissa 1.
        if (keep < 0) return out;
        bool up = digits[keep] >= '5';
        if (!DigitsToMantissa(digits, static_cast<int>(keep), 0, false, out.mantissa)) return std::nullopt;
        if (up) {
            if (out.mantissa == INT64_MAX) return std::nullopt;
            ++out.mantissa;
        }
        if (neg) out.mantissa = -out.mantissa;
        return out;
    }
    // Dropped digits mean 40 are stored, and with at most 18 places the value is at least 10^21,
    // beyond int64.
    if (dropped) return std::nullopt;
    // 20 zeros after a nonzero digit already exceed the range, so the cap keeps the loop short
    // without changing the outcome. "3e2" appends two zeros and gives 300 at scale 0.
    int zeros = scale < 0 ? static_cast<int>(-scale > 19 ? 20 : -scale) : 0;
    out.scale = scale < 0 ? 0 : static_cast<int>(scale);
    if (!DigitsToMantissa(digits, nd, zeros, neg, out.mantissa)) return std::nullopt;
    return out;
}

Decimal StrToDecimal(std::string_view text, const TFormatSettings& s) {
    auto v = TryStrToDecimal(text, s);
    // Malformed text and values out of range end in this same error.
    if (!v) throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return *v;
}

}  // namespace lgx
