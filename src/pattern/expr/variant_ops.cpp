/*
 * Carries out the script's operators and conversions on Value. Operands pass through ToNum into a
 * Num, which keeps integers and decimals exact and marks dates; Arith and CompareNonNull then
 * choose the narrowest form that can hold both operands. A result overwrites the left operand, so
 * both sides have to be read before it is assigned. The conversions to Boolean, integer, double
 * and date raise on Null, which is why the operators test for Null before calling them.
 */
#include "pattern/expr/variant_ops.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "infra/format.h"
#include "infra/pow10.h"
#include "pattern/expr/script_error.h"
#include "pattern/expr/utf8_text.h"

namespace lgx::expr {
namespace {

using i128 = __int128;

// n must lie in 0..18, since 10^19 no longer fits a signed 64-bit integer.
int64_t Pow10I(int n) { return static_cast<int64_t>(kPow10U[n]); }

[[noreturn]] void Fail(const std::string& msg) { throw ScriptRuntimeError(msg); }

std::string Quoted(const std::string& s) {
    // The cut goes through CharOffset so that a multi-byte character is never split in the
    // message.
    if (s.size() > 100) return "'" + s.substr(0, CharOffset(s, 100)) + "...'";
    return "'" + s + "'";
}

// A number in one of three exact-or-not forms.
struct Num {
    enum Kind { Int, Dec, Flt } k = Int;
    int64_t i = 0;   // Int
    Decimal d;       // Dec
    double f = 0;    // Flt
    // Set only for a DateTime, whose day count is then in f; Arith needs it to tell a date from a
    // plain double.
    bool date = false;

    double AsDouble() const { return k == Int ? static_cast<double>(i) : k == Dec ? DecimalToDouble(d) : f; }
    // Valid only when k is not Flt: for a double, d holds nothing useful.
    Decimal AsDecimal() const { return k == Int ? Decimal{i, 0} : d; }
};

// Tries the exact forms first, so that a text becomes a double only when neither an integer nor a
// decimal can hold it. n stays untouched when all three fail.
bool TextToNum(const std::string& s, Num& n) {
    if (auto i = TryStrToInt(s)) {
        n.k = Num::Int;
        n.i = *i;
        return true;
    }
    if (auto d = TryStrToDecimal(s)) {
        n.k = Num::Dec;
        n.d = *d;
        return true;
    }
    if (auto f = TryStrToFloat(s)) {
        n.k = Num::Flt;
        n.f = *f;
        return true;
    }
    return false;
}

// False for Null; raises for a text that is no number.
bool ToNum(const Value& v, Num& n) {
    switch (v.kind()) {
        case ValueKind::Null: return false;
        // True counts as -1, all bits set, as in Delphi variants; bitwise operators on a Boolean
        // and an integer depend on it.
        case ValueKind::Boolean: n.k = Num::Int; n.i = v.boolean() ? -1 : 0; return true;
        case ValueKind::Integer: n.k = Num::Int; n.i = v.integer(); return true;
        case ValueKind::Float: n.k = Num::Flt; n.f = v.floating(); return true;
        case ValueKind::Decimal: n.k = Num::Dec; n.d = v.decimal(); return true;
        case ValueKind::DateTime: n.k = Num::Flt; n.f = v.dateTime().days; n.date = true; return true;
        case ValueKind::Text:
            if (TextToNum(v.text(), n)) return true;
            Fail("Невозможно преобразовать строку " + Quoted(v.text()) + " в число");
    }
    return false;
}

bool FitsInt64(i128 v) { return v >= INT64_MIN && v <= INT64_MAX; }

// Brings a 128-bit mantissa to at most 18 decimals and into 64 bits, rounding
// half away from zero; false when the integer part itself does not fit.
bool NormalizeDecimal(i128 m, int scale, Decimal& out) {
    while (scale > 18 || (!FitsInt64(m) && scale > 0)) {
        i128 q = m / 10, r = m % 10;
        // The remainder carries the sign of m, so each sign needs its own test: 125 becomes 13 and
        // -125 becomes -13.
        if (r >= 5) ++q;
        if (r <= -5) --q;
        m = q;
        --scale;
    }
    if (!FitsInt64(m)) return false;
    out = Decimal{static_cast<int64_t>(m), scale};
    return true;
}

// scale must not be below d.scale. A 64-bit mantissa times at most 10^18 stays below 10^37, so two
// such values can also be added within 128 bits.
i128 Scaled(const Decimal& d, int scale) { return static_cast<i128>(d.mantissa) * Pow10I(scale - d.scale); }

void SetNum(Value& out, double f, bool date) {
    if (date)
        out = Value(DateTime{f});
    else
        out = Value(f);
}

// Writes x op y into a, for Add, Sub and Mul only; any other op would be taken as a
// multiplication. A date results when exactly one side of a sum is a date, or when a number is
// taken from a date. Two dates added or subtracted give a plain double.
void Arith(BinOp op, Value& a, const Num& x, const Num& y) {
    bool dateResult = (op == BinOp::Add && (x.date != y.date)) || (op == BinOp::Sub && x.date && !y.date);
    if (x.k == Num::Flt || y.k == Num::Flt || x.date || y.date) {
        double l = x.AsDouble(), r = y.AsDouble();
        double res = op == BinOp::Add ? l + r : op == BinOp::Sub ? l - r : l * r;
        SetNum(a, res, dateResult);
        return;
    }
    if (x.k == Num::Int && y.k == Num::Int) {
        int64_t res;
        bool overflow = op == BinOp::Add   ? __builtin_add_overflow(x.i, y.i, &res)
                        : op == BinOp::Sub ? __builtin_sub_overflow(x.i, y.i, &res)
                                           : __builtin_mul_overflow(x.i, y.i, &res);
        // On overflow a is still unassigned and control drops to the double calculation at the
        // end.
        if (!overflow) {
            a = Value(res);
            return;
        }
    } else {
        // At least one side is a Decimal here. For 1.5 + 2 the common scale is 1, so 15 + 20 gives
        // 35, that is 3.5; for 1.5 * 0.25 the mantissas give 375 and the scales add up to 3, that
        // is 0.375.
        Decimal l = x.AsDecimal(), r = y.AsDecimal(), res;
        bool ok;
        if (op == BinOp::Mul) {
            ok = NormalizeDecimal(static_cast<i128>(l.mantissa) * r.mantissa, l.scale + r.scale, res);
        } else {
            int s = std::max(l.scale, r.scale);
            i128 m = op == BinOp::Add ? Scaled(l, s) + Scaled(r, s) : Scaled(l, s) - Scaled(r, s);
            ok = NormalizeDecimal(m, s, res);
        }
        if (ok) {
            a = Value(res);
            return;
        }
    }
    double l = x.AsDouble(), r = y.AsDouble();
    a = Value(op == BinOp::Add ? l + r : op == BinOp::Sub ? l - r : l * r);
}

// Three-way comparison of two non-Null values.
int CompareNonNull(const Value& a, const Value& b) {
    if (a.isText() && b.isText()) {
        // Bytes compare as unsigned, and UTF-8 keeps code point order under that comparison.
        int c = a.text().compare(b.text());
        return c < 0 ? -1 : c > 0;
    }
    if (a.isText() || b.isText()) {
        const Value& t = a.isText() ? a : b;
        Num n;
        // The parsed n serves only as a test; ToNum below parses the text again and cannot raise,
        // because this attempt succeeded. So "10" against 9 compares as numbers, while "abc"
        // against 5 compares with the text "5".
        if (!TextToNum(t.text(), n)) {
            std::string other = ToText(a.isText() ? b : a);
            // The operands keep their order, as swapping them would turn the sign of the result.
            int c = a.isText() ? t.text().compare(other) : other.compare(t.text());
            return c < 0 ? -1 : c > 0;
        }
    }
    Num x, y;
    ToNum(a, x);
    ToNum(b, y);
    if (x.k == Num::Int && y.k == Num::Int) return x.i < y.i ? -1 : x.i > y.i;
    if (x.k != Num::Flt && y.k != Num::Flt) {
        Decimal l = x.AsDecimal(), r = y.AsDecimal();
        // A common scale makes 1.50 and 1.5 equal, without going through a double.
        int s = std::max(l.scale, r.scale);
        i128 lm = Scaled(l, s), rm = Scaled(r, s);
        return lm < rm ? -1 : lm > rm;
    }
    double l = x.AsDouble(), r = y.AsDouble();
    return l < r ? -1 : l > r;
}

int64_t RoundHalfEven(double f) {
    // The bound is 2^63 as a double. Casting a value outside the 64-bit range is undefined, so the
    // test has to come before the cast.
    if (!std::isfinite(f) || f >= 9.2233720368547758e18 || f <= -9.2233720368547758e18)
        Fail("Число вне диапазона целых");
    // nearbyint follows the current rounding mode; under the default one, 2.5 gives 2 and 3.5
    // gives 4.
    return static_cast<int64_t>(std::nearbyint(f));
}

}  // namespace

// A value of another kind is discarded, not converted: v then holds an empty text. The reference
// holds only as long as v keeps that text.
std::string& MutableText(Value& v) {
    if (!v.isText()) v = Value(std::string());
    // The Value is not const; its text is changed in place to keep the capacity.
    return const_cast<std::string&>(v.text());
}

std::string& ResetText(Value& v) {
    std::string& s = MutableText(v);
    s.clear();
    return s;
}

void AppendText(std::string& out, const Value& v) {
    auto tooLong = [] { Fail("Слишком длинная строка (более " + std::to_string(kMaxTextLength) + " байт)"); };
    switch (v.kind()) {
        case ValueKind::Text:
            // checked before appending, so a runaway script never holds more than the limit
            if (out.size() + v.text().size() > kMaxTextLength) tooLong();
            out += v.text();
            return;
        case ValueKind::Null:
            return;
        case ValueKind::Integer: {
            // The longest 64-bit integer takes 20 characters with its sign, so to_chars cannot run
            // out of room.
            char buf[24];
            auto r = std::to_chars(buf, buf + sizeof buf, v.integer());
            out.append(buf, r.ptr);
            break;
        }
        default:
            out += ValueToStr(v);
            break;
    }
    // The other kinds are checked after appending, as their texts are produced first.
    if (out.size() > kMaxTextLength) tooLong();
}

std::string ToText(const Value& v) {
    if (v.isText()) return v.text();
    std::string s;
    AppendText(s, v);
    return s;
}

bool VariantEquals(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    return CompareNonNull(a, b) == 0;
}

void ApplyBinary(BinOp op, Value& a, const Value& b) {
    // Comparisons and In are handled ahead of the common Null test, because they answer with a
    // Boolean even for Null.
    switch (op) {
        case BinOp::Eq: a = Value(VariantEquals(a, b)); return;
        case BinOp::Ne: a = Value(!VariantEquals(a, b)); return;
        case BinOp::Lt:
        case BinOp::Gt:
        case BinOp::Le:
        case BinOp::Ge: {
            if (a.isNull() || b.isNull()) {
                a = Value(false);
                return;
            }
            int c = CompareNonNull(a, b);
            bool r = op == BinOp::Lt ? c < 0 : op == BinOp::Gt ? c > 0 : op == BinOp::Le ? c <= 0 : c >= 0;
            a = Value(r);
            return;
        }
        case BinOp::In: {
            // A set is a 64-bit mask with one bit per element: 10, binary 1010, holds 1 and 3. A
            // Null set raises even when a is Null.
            if (b.kind() != ValueKind::Integer) Fail("Оператор in применим только к множеству");
            if (a.isNull()) {
                a = Value(false);
                return;
            }
            int64_t e = ToInt64(a);
            // The range test comes first because shifting by a negative count or by 64 and more is
            // undefined; such elements are simply not in the set.
            a = Value(e >= 0 && e < 64 && ((static_cast<uint64_t>(b.integer()) >> e) & 1));
            return;
        }
        default: break;
    }
    if (a.isNull() || b.isNull()) {
        a = Value();
        return;
    }
    switch (op) {
        case BinOp::Add:
            if (a.isText() || b.isText()) {
                if (a.isText()) {
                    // Appending into a's own buffer lets a text built up by repeated additions
                    // grow without being copied each time.
                    AppendText(MutableText(a), b);
                } else {
                    std::string s = ToText(a);
                    AppendText(s, b);
                    a = Value(std::move(s));
                }
                return;
            }
            [[fallthrough]];
        case BinOp::Sub:
        case BinOp::Mul: {
            Num x, y;
            ToNum(a, x);
            ToNum(b, y);
            Arith(op, a, x, y);
            return;
        }
        case BinOp::Div: {
            double l = ToDouble(a), r = ToDouble(b);
            if (r == 0) Fail("Деление на ноль");
            a = Value(l / r);
            return;
        }
        case BinOp::IntDiv:
        case BinOp::Mod: {
            int64_t l = ToInt64(a), r = ToInt64(b);
            if (r == 0) Fail("Деление на ноль");
            // The lowest 64-bit integer divided by -1 overflows, which is undefined in C++.
            // Negating as unsigned wraps it back to itself, and the remainder is always 0.
            if (r == -1) {
                a = Value(op == BinOp::Mod ? int64_t{0} : static_cast<int64_t>(0 - static_cast<uint64_t>(l)));
                return;
            }
            // Division truncates toward zero: -7 div 2 is -3 and -7 mod 2 is -1.
            a = Value(op == BinOp::Mod ? l % r : l / r);
            return;
        }
        case BinOp::And:
        case BinOp::Or:
        case BinOp::Xor:
            if (a.kind() == ValueKind::Boolean && b.kind() == ValueKind::Boolean) {
                bool l = a.boolean(), r = b.boolean();
                a = Value(op == BinOp::And ? (l && r) : op == BinOp::Or ? (l || r) : (l != r));
            } else {
                // A Boolean paired with another kind also lands here; True is -1, so True and 5
                // gives 5.
                int64_t l = ToInt64(a), r = ToInt64(b);
                a = Value(op == BinOp::And ? (l & r) : op == BinOp::Or ? (l | r) : (l ^ r));
            }
            return;
        case BinOp::Shl:
        case BinOp::Shr: {
            // Unsigned, so that Shr fills with zeros: -1 shr 60 gives 15. The count is taken
            // modulo 64, so shifting by 64 changes nothing.
            uint64_t l = static_cast<uint64_t>(ToInt64(a));
            int64_t r = ToInt64(b) & 63;
            a = Value(static_cast<int64_t>(op == BinOp::Shl ? l << r : l >> r));
            return;
        }
        default: return;
    }
}

// A text becomes a number first, and a negated date becomes a plain double.
void Negate(Value& a) {
    if (a.isNull()) return;
    Num x;
    ToNum(a, x);
    switch (x.k) {
        case Num::Int:
            // The lowest integer has no positive counterpart in 64 bits, so its negation is a
            // double.
            if (x.i != INT64_MIN)
                a = Value(-x.i);
            else
                a = Value(-static_cast<double>(x.i));
            break;
        case Num::Dec: a = Value(Decimal{-x.d.mantissa, x.d.scale}); break;
        case Num::Flt: a = Value(-x.f); break;
    }
}

void LogicalNot(Value& a) {
    if (a.isNull()) return;
    if (a.kind() == ValueKind::Boolean)
        a = Value(!a.boolean());
    else
        a = Value(~ToInt64(a));
}

bool ToBoolean(const Value& v) {
    switch (v.kind()) {
        case ValueKind::Boolean: return v.boolean();
        case ValueKind::Null: Fail("Невозможно преобразовать Null в логическое значение");
        case ValueKind::Text: {
            // The words match in any letter case; only other texts are tried as numbers, where
            // zero is false.
            std::string u = UpperText(v.text());
            if (u == "TRUE") return true;
            if (u == "FALSE") return false;
            Num n;
            if (TextToNum(v.text(), n)) return n.AsDouble() != 0;
            Fail("Невозможно преобразовать строку " + Quoted(v.text()) + " в логическое значение");
        }
        default: {
            Num n;
            ToNum(v, n);
            return n.k == Num::Int ? n.i != 0 : n.k == Num::Dec ? n.d.mantissa != 0 : n.f != 0;
        }
    }
}

int64_t ToInt64(const Value& v) {
    if (v.isNull()) Fail("Невозможно преобразовать Null в целое число");
    Num n;
    ToNum(v, n);
    if (n.k == Num::Int) return n.i;
    if (n.k == Num::Dec) {
        i128 q = n.d.mantissa / Pow10I(n.d.scale), r = n.d.mantissa % Pow10I(n.d.scale);
        i128 half = Pow10I(n.d.scale) / 2;
        i128 ar = r < 0 ? -r : r;
        // Rounds half to even on the exact mantissa: 2.5 has q 2, even, and stays 2; 3.5 has q 3
        // and gives 4; -3.5 gives -4. Without the scale test, an odd whole number would count as a
        // tie, since half and r are both 0.
        if (n.d.scale > 0 && (ar > half || (ar == half && (q & 1)))) q += r < 0 ? -1 : 1;
        return static_cast<int64_t>(q);
    }
    return RoundHalfEven(n.f);
}

double ToDouble(const Value& v) {
    if (v.isNull()) Fail("Невозможно преобразовать Null в число");
    Num n;
    ToNum(v, n);
    return n.AsDouble();
}

DateTime ToDateTime(const Value& v) {
    switch (v.kind()) {
        case ValueKind::DateTime: return v.dateTime();
        case ValueKind::Null: Fail("Невозможно преобразовать Null в дату");
        case ValueKind::Text: {
            // A date reading takes precedence; only a text that is no date is read as a number of
            // days.
            if (auto d = TryStrToDateTime(v.text())) return *d;
            Num n;
            if (TextToNum(v.text(), n)) return DateTime{n.AsDouble()};
            Fail("Невозможно преобразовать строку " + Quoted(v.text()) + " в дату");
        }
        default: return DateTime{ToDouble(v)};
    }
}

}  // namespace lgx::expr
