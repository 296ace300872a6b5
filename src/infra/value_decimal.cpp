// Fixed-point arithmetic on Decimal values, exact up to the 64-bit mantissa.
#include "infra/format.h"
#include "infra/value.h"

namespace lgx {

namespace {

using i128 = __int128;

i128 Pow10(int n) {
    i128 p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

[[noreturn]] void Overflow() { throw EOverflowError("Переполнение при вычислении числа с фиксированной точкой"); }

// A scale out of range is bounded silently: asking for 20 gives 18.
int ClampScale(int scale) { return scale < 0 ? 0 : (scale > 18 ? 18 : scale); }

// value / 10^places, halves away from zero.
i128 DivRound(i128 value, int places) {
    if (places <= 0) return value;
    // 10^39 no longer fits 128 bits, so Pow10 must not be asked for it.
    if (places > 38) return 0;
    i128 p = Pow10(places);
    i128 q = value / p;
    i128 r = value % p;
    if (r < 0) r = -r;
    // With two places 12345 leaves 45, and 90 < 100 keeps 123; 12350 reaches 100 and gives 124,
    // and -12350 gives -124.
    if (2 * r >= p) q += value < 0 ? -1 : 1;
    return q;
}

Decimal Make(i128 mantissa, int scale) {
    // Checked while still 128 bits wide, since after the narrowing cast an overflow could not be
    // seen.
    if (mantissa > INT64_MAX || mantissa < INT64_MIN) Overflow();
    return Decimal{static_cast<int64_t>(mantissa), scale};
}

// The mantissa at a larger scale, exactly (fits i128 for scales up to 18).
i128 Widen(const Decimal& d, int scale) { return static_cast<i128>(d.mantissa) * Pow10(scale - d.scale); }

}  // namespace

Decimal DecimalRescale(const Decimal& d, int scale) {
    scale = ClampScale(scale);
    if (scale >= d.scale) return Make(Widen(d, scale), scale);
    return Make(DivRound(d.mantissa, d.scale - scale), scale);
}

Decimal DecimalAdd(const Decimal& a, const Decimal& b) {
    // The larger scale loses no digit but narrows the range: 10 at scale 0 plus a value of scale
    // 18 needs a mantissa near 10^19 and overflows.
    int scale = a.scale > b.scale ? a.scale : b.scale;
    return Make(Widen(a, scale) + Widen(b, scale), scale);
}

Decimal DecimalSub(const Decimal& a, const Decimal& b) {
    int scale = a.scale > b.scale ? a.scale : b.scale;
    return Make(Widen(a, scale) - Widen(b, scale), scale);
}

Decimal DecimalMul(const Decimal& a, const Decimal& b, int scale) {
    scale = ClampScale(scale);
    i128 p = static_cast<i128>(a.mantissa) * b.mantissa;  // at scale a.scale + b.scale
    int ps = a.scale + b.scale;
    if (scale >= ps) {
        int up = scale - ps;
        // |p| < 2^126; widen only when it cannot leave the range anyway checked by Make
        for (int i = 0; i < up; ++i) {
            if (p > INT64_MAX || p < INT64_MIN) Overflow();
            p *= 10;
        }
        return Make(p, scale);
    }
    // Rounds once, from the full product: 1.25 * 0.5 is 625 at scale 3, and at scale 2 becomes 63,
    // that is 0.63.
    return Make(DivRound(p, ps - scale), scale);
}

Decimal DecimalNegate(const Decimal& d) {
    // The lowest 64-bit value has no positive counterpart.
    if (d.mantissa == INT64_MIN) Overflow();
    return Decimal{-d.mantissa, d.scale};
}

Decimal DecimalTrim(const Decimal& d) {
    Decimal r = d;
    if (r.mantissa == 0) return Decimal{0, 0};
    // Stops at scale 0, so 15.00 becomes 15 while the integer 100 keeps its zeros.
    while (r.scale > 0 && r.mantissa % 10 == 0) {
        r.mantissa /= 10;
        --r.scale;
    }
    return r;
}

int DecimalCompare(const Decimal& a, const Decimal& b) {
    int scale = a.scale > b.scale ? a.scale : b.scale;
    // Compared at 128 bits without Make, so values too far apart in scale to be added can still be
    // ordered.
    i128 x = Widen(a, scale), y = Widen(b, scale);
    return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace lgx
