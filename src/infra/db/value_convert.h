// Conversions of a Value to the type a column or parameter holds, with the
// Delphi field rules (text through the process format settings).
#pragma once

#include <cstdint>
#include <string>

#include "infra/value.h"

namespace lgx::dbconv {

int64_t ToInt64(const Value& v);
double ToDouble(const Value& v);
Decimal ToDecimal(const Value& v, int scale);  // rescaled, halves away from zero
DateTime ToDateTime(const Value& v);
bool ToBool(const Value& v);
std::string ToText(const Value& v);

// 10^n for n in 0..18.
int64_t Pow10(int n);
// The decimal's value at another scale (halves away from zero); raises on overflow.
Decimal Rescale(const Decimal& d, int scale);

}  // namespace lgx::dbconv
