// Numbers to text and back: FloatToStr, IntToStr, StrToFloat, StrToInt.
#include <charconv>
#include <cmath>
#include <cstring>

#include "infra/format.h"
#include "infra/format_digits.h"

namespace lgx {

namespace {

// Serves twice: as the number of significant digits asked for, and as the largest exponent still
// written in full.
constexpr int kGeneralPrecision = 15;

// Appends an integer's decimal digits.
char* PutInt(char* p, long long v) { return std::to_chars(p, p + 24, v).ptr; }

}  // namespace

// FloatToDecimal yields digits and an exponent that are read here as 0.DIGITS times ten to the
// exponent, so 123.45 is digits 12345 with exponent 3. The exponent then picks one of four
// layouts: E notation, a leading zero, a zero-padded whole number, or a separator inside the
// digits.
std::string FloatToStr(double v, const TFormatSettings& s) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    detail::FloatDigits d;
    detail::FloatToDecimal(v, kGeneralPrecision, 9999, d);
    // Returning before the sign is looked at means that an empty digit string never becomes "-0".
    if (d.n == 0) return "0";

    const std::string& sep = s.DecimalSeparator;
    char buf[64];
    char* p = buf;
    if (d.negative) *p++ = '-';
    std::string out;
    // 1E14 has exponent 15 and is written in full; 1E15 has exponent 16 and goes to E notation.
    if (d.exponent > kGeneralPrecision || d.exponent < -4) {
        // 1,2345E-5 / 1E20
        *p++ = d.digits[0];
        out.reserve(32);
        out.append(buf, p);
        if (d.n > 1) {
            out += sep;
            out.append(d.digits + 1, d.n - 1);
        }
        out += 'E';
        // The sign and first digit are already in out, so buf can be reused. The point moves
        // behind the first digit, hence exponent minus one: 1E20 is digits 1 with exponent 21 and
        // ends in "E20".
        p = PutInt(buf, d.exponent - 1);
        out.append(buf, p);
        return out;
    }
    // 0.00012 is digits 12 with exponent -3, giving "0", the separator, three zeros and 12.
    if (d.exponent <= 0) {
        *p++ = '0';
        out.reserve((p - buf) + sep.size() + (-d.exponent) + d.n);
        out.append(buf, p);
        out += sep;
        out.append(static_cast<size_t>(-d.exponent), '0');
        out.append(d.digits, d.n);
        return out;
    }
    if (d.n <= d.exponent) {
        std::memcpy(p, d.digits, d.n);
        p += d.n;
        for (int i = d.n; i < d.exponent; ++i) *p++ = '0';
        return std::string(buf, p);
    }
    std::memcpy(p, d.digits, d.exponent);
    p += d.exponent;
    out.reserve((p - buf) + sep.size() + d.n - d.exponent);
    out.append(buf, p);
    out += sep;
    out.append(d.digits + d.exponent, d.n - d.exponent);
    return out;
}

std::string IntToStr(int64_t v) {
    // The longest 64-bit value takes 20 characters with its sign, so to_chars cannot run out of
    // room and r.ec needs no check.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::optional<double> TryStrToFloat(std::string_view text, const TFormatSettings& s) {
    // Copy the number in the C form ("." point) for from_chars, checking the
    // grammar on the way: spaces, sign, digits[sep digits], [E[sign]digits], spaces.
    size_t i = 0, n = text.size();
    while (i < n && text[i] == ' ') ++i;
    while (n > i && text[n - 1] == ' ') --n;
    if (i == n) return std::nullopt;
    char small[64];
    std::string large;
    char* buf = small;
    if (n - i + 2 > sizeof small) {
        large.resize(n - i + 2);
        buf = large.data();
    }
    char* p = buf;
    // from_chars takes no leading plus, so the sign stays out of the copy and is applied at the
    // end.
    bool neg = false;
    if (text[i] == '+' || text[i] == '-') {
        neg = text[i] == '-';
        ++i;
    }
    int digits = 0;
    int magnitude = 0;  // decimal order of the value, to tell overflow from underflow
    bool significant = false;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
        significant = significant || text[i] != '0';
        if (significant) ++magnitude;
        *p++ = text[i++];
        ++digits;
    }
    const std::string& sep = s.DecimalSeparator;
    if (!sep.empty() && text.compare(i, sep.size(), sep) == 0) {
        i += sep.size();
        *p++ = '.';
        // Zeros before the first significant digit lower the order: 0,001 ends with magnitude -2,
        // 0,1 with 0 and 123 with 3.
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            if (!significant && text[i] == '0') --magnitude;
            significant = significant || text[i] != '0';
            *p++ = text[i++];
            ++digits;
        }
    }
    // One side of the separator may be empty, so with a comma "5," and ",5" pass but a lone ","
    // does not.
    if (digits == 0) return std::nullopt;
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        *p++ = 'e';
        bool eneg = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            eneg = text[i] == '-';
            *p++ = text[i++];
        }
        int expDigits = 0, exp = 0;
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            // Stops growing at six digits so that exp cannot overflow; the copy still gets the
            // whole exponent.
            if (exp < 100000) exp = exp * 10 + (text[i] - '0');
            *p++ = text[i++];
            ++expDigits;
        }
        if (expDigits == 0) return std::nullopt;
        magnitude += eneg ? -exp : exp;
    }
    if (i != n) return std::nullopt;
    double v = 0;
    auto r = std::from_chars(buf, p, v);
    // from_chars reports both extremes with the same code, so magnitude separates them: 1E400 has
    // 401 and is refused, 1E-400 has -399 and becomes zero.
    if (r.ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; overflow is not a number a double can hold.
        if (magnitude > 0) return std::nullopt;
        v = 0;
    } else if (r.ec != std::errc() || r.ptr != p) {
        return std::nullopt;
    }
    return neg ? -v : v;
}

double StrToFloat(std::string_view text, const TFormatSettings& s) {
    auto v = TryStrToFloat(text, s);
    if (!v) throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return *v;
}

namespace {

// TryStrToInt's rule, telling a text that is no integer from one that is an
// integer beyond 64 bits: every character is read before the verdict, so
// "99999999999999999999x" is no integer rather than too large.
TIntTextCheck ParseIntText(std::string_view text, int64_t& value) {
    // value is written only on Ok. Leading spaces are skipped, but a trailing one is rejected as a
    // non-digit.
    size_t i = 0, n = text.size();
    while (i < n && text[i] == ' ') ++i;
    bool neg = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        neg = text[i] == '-';
        ++i;
    }
    bool hex = false;
    // The sign comes before the prefix, so "-$10" is -16.
    if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i == n) return TIntTextCheck::NotInteger;
    uint64_t v = 0;
    bool overflow = false;
    if (hex) {
        // Hexadecimal fills the 64 bits and wraps to negative, as Delphi's Val does.
        overflow = n - i > 16;
        for (; i < n; ++i) {
            char c = text[i];
            int dgt;
            if (c >= '0' && c <= '9') dgt = c - '0';
            else if (c >= 'a' && c <= 'f') dgt = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') dgt = c - 'A' + 10;
            else return TIntTextCheck::NotInteger;
            v = v * 16 + static_cast<uint64_t>(dgt);
        }
    } else {
        // The negative side reaches one further: 9223372036854775808 is accepted only after a
        // minus.
        const uint64_t limit = neg ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
        for (; i < n; ++i) {
            char c = text[i];
            if (c < '0' || c > '9') return TIntTextCheck::NotInteger;
            uint64_t dgt = static_cast<uint64_t>(c - '0');
            // Tests whether v * 10 + dgt would pass limit without computing it. With v at
            // 922337203685477580 and no minus, digit 7 passes and digit 8 overflows.
            if (overflow || v > (limit - dgt) / 10) {
                overflow = true;
                continue;
            }
            v = v * 10 + dgt;
        }
    }
    if (overflow) return TIntTextCheck::OutOfRange;
    // Negating while still unsigned avoids signed overflow for the lowest 64-bit value.
    value = neg ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
    return TIntTextCheck::Ok;
}

}  // namespace

std::optional<int64_t> TryStrToInt(std::string_view text) {
    int64_t v = 0;
    if (ParseIntText(text, v) != TIntTextCheck::Ok) return std::nullopt;
    return v;
}

// OutOfRange covers both a number beyond 64 bits and one outside the inclusive bounds; value stays
// untouched unless the result is Ok.
TIntTextCheck CheckStrToIntRange(std::string_view text, int64_t min, int64_t max, int64_t& value) {
    int64_t v = 0;
    const TIntTextCheck r = ParseIntText(text, v);
    if (r != TIntTextCheck::Ok) return r;
    if (v < min || v > max) return TIntTextCheck::OutOfRange;
    value = v;
    return TIntTextCheck::Ok;
}

std::optional<int64_t> TryStrToIntRange(std::string_view text, int64_t min, int64_t max) {
    int64_t v = 0;
    if (CheckStrToIntRange(text, min, max, v) != TIntTextCheck::Ok) return std::nullopt;
    return v;
}

int64_t StrToInt(std::string_view text) {
    auto v = TryStrToInt(text);
    if (!v) throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return *v;
}

}  // namespace lgx
