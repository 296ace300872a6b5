// The one value model of the program: what a database column, an expression and a
// writer cell can hold. Money never goes through floating point: decimals keep a
// 64-bit mantissa with a scale of 0..18. Dates are days since 30.12.1899 (Delphi's
// TDateTime), so the zero date is 30.12.1899 00:00. Text is UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace lgx {

// Fixed-point decimal: value = mantissa / 10^scale.
struct Decimal {
    int64_t mantissa = 0;
    int scale = 0;  // 0..18

    friend bool operator==(const Decimal&, const Decimal&) = default;
};

struct DateTime {
    double days = 0.0;  // days since 30.12.1899; the fraction is the time of day

    friend bool operator==(const DateTime&, const DateTime&) = default;
};

struct Null {
    friend bool operator==(const Null&, const Null&) = default;
};

enum class ValueKind : uint8_t { Null, Boolean, Integer, Float, Decimal, DateTime, Text };

class Value {
public:
    Value() = default;
    Value(Null) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(int64_t{i}) {}
    Value(int64_t i) : v_(i) {}
    Value(double d) : v_(d) {}
    Value(Decimal d) : v_(d) {}
    Value(DateTime d) : v_(d) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(const char* s) : v_(std::string(s)) {}

    ValueKind kind() const { return static_cast<ValueKind>(v_.index()); }
    bool isNull() const { return kind() == ValueKind::Null; }
    bool isText() const { return kind() == ValueKind::Text; }
    bool isNumeric() const {
        auto k = kind();
        return k == ValueKind::Integer || k == ValueKind::Float || k == ValueKind::Decimal;
    }

    // Direct access; the caller has checked kind().
    bool boolean() const { return std::get<bool>(v_); }
    int64_t integer() const { return std::get<int64_t>(v_); }
    double floating() const { return std::get<double>(v_); }
    const Decimal& decimal() const { return std::get<Decimal>(v_); }
    DateTime dateTime() const { return std::get<DateTime>(v_); }
    const std::string& text() const { return std::get<std::string>(v_); }

    friend bool operator==(const Value&, const Value&) = default;

private:
    std::variant<Null, bool, int64_t, double, Decimal, DateTime, std::string> v_;
};

// Fixed-point arithmetic for money sums. A mantissa that leaves the 64-bit range
// raises EOverflowError (infra/format.h); dropped digits round half away from zero.
Decimal DecimalRescale(const Decimal& d, int scale);
Decimal DecimalAdd(const Decimal& a, const Decimal& b);  // at the larger scale
Decimal DecimalSub(const Decimal& a, const Decimal& b);
Decimal DecimalMul(const Decimal& a, const Decimal& b, int scale);  // product at `scale`
Decimal DecimalNegate(const Decimal& d);
Decimal DecimalTrim(const Decimal& d);  // the same value without trailing zeros
int DecimalCompare(const Decimal& a, const Decimal& b);  // -1, 0, 1 by value

}  // namespace lgx
