// The text of N and F fields: a number rounded to the field's decimals and
// written with "." as the point (whatever the process-wide separator), a
// leading "-" when negative, no sign for a zero result.
//
// Rounding: half away from zero (2.345 -> 2.35, -2.345 -> -2.35), the rule the
// program uses for money everywhere else (RoundHUP), so a DBF amount agrees with
// the same amount in a text export. Decimal and integer values round exactly in
// integer arithmetic. A double rounds on its 15 significant digits, the form
// FloatToStr shows: 2.675 gives 2.68, not the 2.67 of its binary value, and a
// computed 2.6749999999999998 also gives 2.68.
#pragma once

#include <cstdint>
#include <string_view>

#include "infra/value.h"

namespace lgx {

// Holds the unpadded text; the caller right-aligns it in the field or, when
// it is longer than the field, reports the field as too narrow.
class TDbfNumberText {
public:
    std::string_view view() const { return {buf_, static_cast<size_t>(len_)}; }
    int size() const { return len_; }

    // Copies the text right-aligned into a field of `width` bytes, spaces on
    // the left. False (field untouched) when the text is wider.
    bool PadInto(char* field, int width) const;

private:
    friend void RoundDecimalText(const Decimal&, int, TDbfNumberText&);
    friend bool RoundDoubleText(double, int, TDbfNumberText&);
    void Emit(bool negative, const char* mag, int magLen, int decimals);

    static constexpr int kCapacity = 420;
    char buf_[kCapacity];
    int len_ = 0;
};

// decimals 0..18.
void RoundDecimalText(const Decimal& value, int decimals, TDbfNumberText& out);
inline void RoundIntegerText(int64_t value, int decimals, TDbfNumberText& out) {
    RoundDecimalText(Decimal{value, 0}, decimals, out);
}
// False for NaN and infinities.
bool RoundDoubleText(double value, int decimals, TDbfNumberText& out);

}  // namespace lgx
