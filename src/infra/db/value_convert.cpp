/*
 * Converts a Value of whatever kind it holds to the type a caller needs. Null becomes zero, false
 * or the zero date in the numeric, boolean and date conversions, while text that cannot be read
 * raises an error through CannotConvert. Decimals are a mantissa with a count of decimal places,
 * and Rescale does the exact integer arithmetic between scales.
 */
#include "infra/db/value_convert.h"

#include <cmath>

#include "infra/errors.h"
#include "infra/format.h"
#include "infra/pow10.h"

namespace lgx::dbconv {
namespace {

// Being noreturn, it can stand as the last statement of ToDateTime and ToBool, which have no value
// to return there.
[[noreturn]] void CannotConvert(const Value& v, const char* to) {
    throw ELgxError("Невозможно преобразовать значение \"" + ValueToStr(v) + "\" в " + to);
}

}  // namespace

// n is clamped to 0..18 because 10^18 is the largest power of ten that fits in int64_t.
int64_t Pow10(int n) { return static_cast<int64_t>(kPow10U[n < 0 ? 0 : (n > 18 ? 18 : n)]); }

Decimal Rescale(const Decimal& d, int scale) {
    if (d.scale == scale) return d;
    if (scale > d.scale) {
        int64_t f = Pow10(scale - d.scale);
        int64_t m;
        // Adding decimal places multiplies the mantissa, 1.25 at scale 4 being 125 * 100 = 12500,
        // so a large number may no longer fit and raises an error.
        if (__builtin_mul_overflow(d.mantissa, f, &m))
            throw ELgxError("Переполнение при преобразовании числа");
        return Decimal{m, scale};
    }
    int64_t f = Pow10(d.scale - scale);
    int64_t q = d.mantissa / f, r = d.mantissa % f;
    // Division cuts toward zero, so the remainder decides the rounding, with halves going away
    // from zero. -1.25 at scale 1 gives q = -12 and r = -5; 5 * 2 reaches 10, and q becomes -13.
    if (r != 0 && (r < 0 ? -r : r) * 2 >= f) q += d.mantissa < 0 ? -1 : 1;
    return Decimal{q, scale};
}

int64_t ToInt64(const Value& v) {
    switch (v.kind()) {
        case ValueKind::Null: return 0;
        case ValueKind::Boolean: return v.boolean() ? 1 : 0;
        case ValueKind::Integer: return v.integer();
        case ValueKind::Float: {
            double r = std::nearbyint(v.floating());  // Delphi Round: halves to even
            // The negated test also rejects NaN, which fails every comparison. The limits lie just
            // inside the int64_t range, so the cast below is always defined.
            if (!(r >= -9.2e18 && r <= 9.2e18)) CannotConvert(v, "целое");
            return int64_t(r);
        }
        // Halves go away from zero here, unlike for floats: the decimal 2.5 gives 3, the float 2.5
        // gives 2.
        case ValueKind::Decimal: return Rescale(v.decimal(), 0).mantissa;
        // The cast drops the fraction of the day instead of rounding: 45000.75 gives 45000.
        case ValueKind::DateTime: return int64_t(v.dateTime().days);
        case ValueKind::Text: {
            auto r = TryStrToInt(v.text());
            if (!r) CannotConvert(v, "целое");
            return *r;
        }
    }
    return 0;
}

double ToDouble(const Value& v) {
    switch (v.kind()) {
        case ValueKind::Null: return 0;
        case ValueKind::Boolean: return v.boolean() ? 1 : 0;
        // A double holds whole numbers exactly only up to 2^53; larger integers may lose their
        // last digits.
        case ValueKind::Integer: return double(v.integer());
        case ValueKind::Float: return v.floating();
        case ValueKind::Decimal: return DecimalToDouble(v.decimal());
        case ValueKind::DateTime: return v.dateTime().days;
        case ValueKind::Text: {
            auto r = TryStrToFloat(v.text());
            if (!r) CannotConvert(v, "число");
            return *r;
        }
    }
    return 0;
}

// The result has the requested scale, whatever the source: the integer 5 at scale 2 becomes
// mantissa 500.
Decimal ToDecimal(const Value& v, int scale) {
    switch (v.kind()) {
        case ValueKind::Null: return Decimal{0, scale};
        case ValueKind::Boolean: return Rescale(Decimal{v.boolean() ? 1 : 0, 0}, scale);
        case ValueKind::Integer: return Rescale(Decimal{v.integer(), 0}, scale);
        case ValueKind::Float: return DoubleToDecimal(v.floating(), scale);
        case ValueKind::Decimal: return Rescale(v.decimal(), scale);
        case ValueKind::DateTime: return DoubleToDecimal(v.dateTime().days, scale);
        case ValueKind::Text: {
            auto r = TryStrToDecimal(v.text());
            if (!r) CannotConvert(v, "число");
            return Rescale(*r, scale);
        }
    }
    return Decimal{0, scale};
}

DateTime ToDateTime(const Value& v) {
    switch (v.kind()) {
        case ValueKind::DateTime: return v.dateTime();
        case ValueKind::Null: return DateTime{0};
        case ValueKind::Integer: return DateTime{double(v.integer())};
        case ValueKind::Float: return DateTime{v.floating()};
        case ValueKind::Decimal: return DateTime{DecimalToDouble(v.decimal())};
        case ValueKind::Text: {
            auto r = TryStrToDateTime(v.text());
            if (!r) CannotConvert(v, "дату");
            return *r;
        }
        case ValueKind::Boolean: break;
    }
    CannotConvert(v, "дату");
}

bool ToBool(const Value& v) {
    switch (v.kind()) {
        case ValueKind::Null: return false;
        case ValueKind::Boolean: return v.boolean();
        case ValueKind::Integer: return v.integer() != 0;
        case ValueKind::Float: return v.floating() != 0;
        // The scale cannot turn a nonzero mantissa into zero, so it need not be looked at.
        case ValueKind::Decimal: return v.decimal().mantissa != 0;
        case ValueKind::Text: {
            std::string t = v.text();
            for (char& c : t) c = char(std::toupper(static_cast<unsigned char>(c)));
            if (t == "TRUE" || t == "T" || t == "1") return true;
            // Empty text counts as false, as null does. Text is matched against fixed words, so
            // "2" raises an error although the integer 2 is true.
            if (t == "FALSE" || t == "F" || t == "0" || t.empty()) return false;
            break;
        }
        case ValueKind::DateTime: break;
    }
    CannotConvert(v, "логическое значение");
}

std::string ToText(const Value& v) { return v.isText() ? v.text() : ValueToStr(v); }

}  // namespace lgx::dbconv
