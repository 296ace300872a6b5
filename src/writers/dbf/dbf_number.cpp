#include "writers/dbf/dbf_number.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "infra/pow10.h"

namespace lgx {

namespace {


// Decimal digits of v, most significant first; returns their count.
int Digits64(uint64_t v, char* out) {
    char tmp[24];
    int n = 0;
    do {
        tmp[n++] = static_cast<char>('0' + static_cast<int>(v % 10));
        v /= 10;
    } while (v != 0);
    for (int i = 0; i < n; ++i) out[i] = tmp[n - 1 - i];
    return n;
}

}  // namespace

bool TDbfNumberText::PadInto(char* field, int width) const {
    if (len_ > width) return false;
    std::memset(field, ' ', static_cast<size_t>(width - len_));
    std::memcpy(field + (width - len_), buf_, static_cast<size_t>(len_));
    return true;
}

// mag is the magnitude times 10^decimals without leading zeros ("0" for zero).
void TDbfNumberText::Emit(bool negative, const char* mag, int magLen, int decimals) {
    int n = 0;
    bool zero = magLen == 1 && mag[0] == '0';
    if (negative && !zero) buf_[n++] = '-';
    int intLen = magLen - decimals;
    if (intLen > 0) {
        std::memcpy(buf_ + n, mag, static_cast<size_t>(intLen));
        n += intLen;
    } else {
        buf_[n++] = '0';
    }
    if (decimals > 0) {
        buf_[n++] = '.';
        for (int i = intLen; i < 0; ++i) buf_[n++] = '0';  // leading zeros of the fraction
        int from = intLen > 0 ? intLen : 0;
        std::memcpy(buf_ + n, mag + from, static_cast<size_t>(magLen - from));
        n += magLen - from;
    }
    len_ = n;
}

void RoundDecimalText(const Decimal& value, int decimals, TDbfNumberText& out) {
    bool negative = value.mantissa < 0;
    // Magnitude without overflow, also for INT64_MIN.
    uint64_t mag = negative ? static_cast<uint64_t>(-(value.mantissa + 1)) + 1 : static_cast<uint64_t>(value.mantissa);
    int scale = value.scale < 0 ? 0 : value.scale > 18 ? 18 : value.scale;
    char digits[48];
    int n;
    if (decimals >= scale) {
        // More decimals in the field than in the value: append zeros.
        n = Digits64(mag, digits);
        if (mag != 0)
            for (int k = decimals - scale; k > 0; --k) digits[n++] = '0';
    } else {
        // Drop digits below the field's decimals, half away from zero. The
        // divisor is at most 10^18, so twice the rest still fits 64 bits.
        uint64_t div = kPow10U[scale - decimals];
        uint64_t rest = mag % div;
        mag /= div;
        if (rest >= div - rest) ++mag;
        n = Digits64(mag, digits);
    }
    out.Emit(negative, digits, n, decimals);
}

bool RoundDoubleText(double value, int decimals, TDbfNumberText& out) {
    if (!std::isfinite(value)) return false;
    bool negative = std::signbit(value);
    // 15 significant digits, as FloatToStr shows the value: d.dddde±x. This
    // also drops the binary noise of computed amounts (2.6749999999999998).
    char sci[40];
    auto res = std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific, 14);
    char digits[24];
    int nd = 0;
    const char* p = sci;
    for (; p < res.ptr && *p != 'e'; ++p)
        if (*p != '.') digits[nd++] = *p;
    int exp10 = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), res.ptr, exp10);
    if (value == 0.0) {
        out.Emit(false, "0", 1, decimals);
        return true;
    }
    // value * 10^decimals = d.ddd * 10^(exp10 + decimals): keep `keep` digits.
    int keep = exp10 + decimals + 1;
    constexpr int kMaxDigits = 400;
    if (keep > kMaxDigits - 4) keep = kMaxDigits - 4;  // far wider than any field anyway
    char mag[kMaxDigits];
    int magLen = 0;
    if (keep <= 0) {
        bool up = keep == 0 && digits[0] >= '5';
        mag[magLen++] = up ? '1' : '0';
    } else {
        for (int i = 0; i < keep; ++i) mag[magLen++] = i < nd ? digits[i] : '0';
        if (keep < nd && digits[keep] >= '5') {
            int i = magLen - 1;
            while (i >= 0 && mag[i] == '9') mag[i--] = '0';
            if (i >= 0) {
                ++mag[i];
            } else {
                std::memmove(mag + 1, mag, static_cast<size_t>(magLen));
                mag[0] = '1';
                ++magLen;
            }
        }
    }
    out.Emit(negative, mag, magLen, decimals);
    return true;
}

}  // namespace lgx
