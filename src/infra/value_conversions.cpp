// Conversions of values to text, numbers and dates, and the ordering of values,
// following Delphi's variant rules.
#include <cmath>

#include "infra/format.h"

namespace lgx {

namespace {

const char* VariantTypeName(ValueKind k) {
    switch (k) {
        case ValueKind::Null: return "Null";
        case ValueKind::Boolean: return "Boolean";
        case ValueKind::Integer: return "Int64";
        case ValueKind::Float: return "Double";
        case ValueKind::Decimal: return "Currency";
        case ValueKind::DateTime: return "Date";
        case ValueKind::Text: return "String";
    }
    return "Unknown";
}

// Being noreturn, it can end a switch branch of the converters below without a dummy return value.
[[noreturn]] void CannotConvert(const Value& v, const char* to) {
    throw EConvertError(std::string("Could not convert variant of type (") + VariantTypeName(v.kind()) +
                        ") into type (" + to + ")");
}

int Sign(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

// Null and an empty text both give an empty string, so a caller that must tell them apart has to
// look at the kind first. Only floats, decimals and dates depend on the format settings.
std::string ValueToStr(const Value& v, const TFormatSettings& s) {
    switch (v.kind()) {
        case ValueKind::Null: return std::string();
        case ValueKind::Boolean: return v.boolean() ? "True" : "False";
        case ValueKind::Integer: return IntToStr(v.integer());
        case ValueKind::Float: return FloatToStr(v.floating(), s);
        case ValueKind::Decimal: return DecimalToStr(v.decimal(), s);
        case ValueKind::DateTime: return DateTimeToStr(v.dateTime(), s);
        case ValueKind::Text: return v.text();
    }
    return std::string();
}

double ValueToDouble(const Value& v, const TFormatSettings& s) {
    switch (v.kind()) {
        // True is -1, as in Delphi's variants, and the integer and decimal conversions below keep
        // to the same value.
        case ValueKind::Boolean: return v.boolean() ? -1.0 : 0.0;
        case ValueKind::Integer: return static_cast<double>(v.integer());
        case ValueKind::Float: return v.floating();
        case ValueKind::Decimal: return DecimalToDouble(v.decimal());
        // A date becomes its day count: noon on 31.12.1899 is 1.5.
        case ValueKind::DateTime: return v.dateTime().days;
        case ValueKind::Text: {
            auto d = TryStrToFloat(v.text(), s);
            if (!d) CannotConvert(v, "Double");
            return *d;
        }
        default: CannotConvert(v, "Double");
    }
}

int64_t ValueToInt64(const Value& v, const TFormatSettings& s) {
    auto fromDouble = [&](double d) {
        double r = std::nearbyint(d);  // halves to even, as Delphi's Round
        // Written as a negated range test so that NaN, which fails every comparison, is refused
        // too. The upper bound is exclusive because 2^63 itself does not fit, and casting an
        // out-of-range double is undefined.
        if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) CannotConvert(v, "Int64");
        return static_cast<int64_t>(r);
    };
    switch (v.kind()) {
        case ValueKind::Boolean: return v.boolean() ? -1 : 0;
        case ValueKind::Integer: return v.integer();
        case ValueKind::Float: return fromDouble(v.floating());
        case ValueKind::Decimal: {
            const Decimal& d = v.decimal();
            if (d.scale == 0) return d.mantissa;
            // exact halves go to even, like Round on the Currency value
            int64_t p = 1;
            for (int i = 0; i < d.scale; ++i) p *= 10;
            // Works on the mantissa without a double. 2.5 (25, scale 1) has q = 2 and twice = p =
            // 10, and stays 2 as q is even; 3.5 has q = 3 and goes to 4. At scale 18 the doubled
            // remainder is below 2 * 10^18, so it fits.
            int64_t q = d.mantissa / p, r = d.mantissa % p;
            int64_t twice = 2 * (r < 0 ? -r : r);
            // The direction comes from the mantissa, since q may be 0 and carry no sign: -0.7 has
            // q = 0 and must become -1.
            if (twice > p || (twice == p && (q % 2 != 0))) q += d.mantissa < 0 ? -1 : 1;
            return q;
        }
        case ValueKind::DateTime: return fromDouble(v.dateTime().days);
        case ValueKind::Text: {
            // Integer text is tried first because a double cannot hold every whole number above
            // 2^53; only other text takes the rounding path.
            if (auto i = TryStrToInt(v.text())) return *i;
            auto d = TryStrToFloat(v.text(), s);
            if (!d) CannotConvert(v, "Int64");
            return fromDouble(*d);
        }
        default: CannotConvert(v, "Int64");
    }
}

// Exact kinds and text reach the target scale without a double in between. An integer can overflow
// here merely by being widened: 10 at scale 18 needs the mantissa 10^19, which DecimalRescale
// refuses.
Decimal ValueToDecimal(const Value& v, int scale, const TFormatSettings& s) {
    switch (v.kind()) {
        case ValueKind::Boolean: return DecimalRescale(Decimal{v.boolean() ? -1 : 0, 0}, scale);
        case ValueKind::Integer: return DecimalRescale(Decimal{v.integer(), 0}, scale);
        case ValueKind::Float: return DoubleToDecimal(v.floating(), scale);
        case ValueKind::Decimal: return DecimalRescale(v.decimal(), scale);
        case ValueKind::DateTime: return DoubleToDecimal(v.dateTime().days, scale);
        case ValueKind::Text: {
            auto d = TryStrToDecimal(v.text(), s);
            if (!d) CannotConvert(v, "Currency");
            return DecimalRescale(*d, scale);
        }
        default: CannotConvert(v, "Currency");
    }
}

DateTime ValueToDateTime(const Value& v, const TFormatSettings& s) {
    switch (v.kind()) {
        case ValueKind::DateTime: return v.dateTime();
        case ValueKind::Text: {
            auto d = TryStrToDateTime(v.text(), s);
            if (!d) CannotConvert(v, "Date");
            return *d;
        }
        // Caught here so that the error names "Date"; through the default branch ValueToDouble
        // would report "Double".
        case ValueKind::Null: CannotConvert(v, "Date");
        default: return DateTime{ValueToDouble(v, s)};
    }
}

int CompareValues(const Value& a, const Value& b, const TFormatSettings& s) {
    ValueKind ka = a.kind(), kb = b.kind();
    // Null sorts before any other value and equals only Null, and it must be settled first because
    // the conversions below throw on it.
    if (ka == ValueKind::Null || kb == ValueKind::Null) {
        if (ka == kb) return 0;
        return ka == ValueKind::Null ? -1 : 1;
    }
    if (ka == ValueKind::Text && kb == ValueKind::Text) {
        // Texts compare by bytes, with letter case counting and digits not read as numbers: "10"
        // comes before "9", although the text "10" is greater than the integer 9.
        int c = a.text().compare(b.text());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // Between two Booleans true is the greater, whereas against a number true counts as -1 and is
    // less than 0.
    if (ka == ValueKind::Boolean && kb == ValueKind::Boolean) return Sign(a.boolean(), b.boolean());
    // One date is enough to compare both sides as dates, so a text that is no date raises
    // EConvertError here.
    if (ka == ValueKind::DateTime || kb == ValueKind::DateTime)
        return Sign(ValueToDateTime(a, s).days, ValueToDateTime(b, s).days);
    bool exactA = ka == ValueKind::Integer || ka == ValueKind::Decimal || ka == ValueKind::Boolean;
    bool exactB = kb == ValueKind::Integer || kb == ValueKind::Decimal || kb == ValueKind::Boolean;
    // Exact kinds stay out of double, where 9007199254740993 and 9007199254740992 would compare as
    // equal.
    if (exactA && exactB) {
        auto dec = [](const Value& v) {
            if (v.kind() == ValueKind::Decimal) return v.decimal();
            if (v.kind() == ValueKind::Boolean) return Decimal{v.boolean() ? -1 : 0, 0};
            return Decimal{v.integer(), 0};
        };
        return DecimalCompare(dec(a), dec(b));
    }
    // Reached with a float on either side, or a text against a number or Boolean; a text that is
    // no number raises EConvertError.
    return Sign(ValueToDouble(a, s), ValueToDouble(b, s));
}

// Looser than operator== on Value, which also demands the same kind and scale: here 1.50 equals
// 1.5, and the integer 1 equals the decimal 1.0.
bool ValuesEqual(const Value& a, const Value& b, const TFormatSettings& s) { return CompareValues(a, b, s) == 0; }

}  // namespace lgx
