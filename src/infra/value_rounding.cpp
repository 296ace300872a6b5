// Powers of ten and the half-up rounding of money amounts.
#include <cmath>

#include "infra/format.h"
#include "infra/pow10.h"

namespace lgx {

double Degree10(int n) {
    if (n >= 0 && n <= 18) return kPow10D[n];
    if (n < 0 && n >= -18) return 1.0 / kPow10D[-n];
    return std::pow(10.0, n);  // outside the table: the nearest double
}

// The product is formed in extended precision where the platform has it, on
// purpose, because the rounded kopecks must be the same on every platform the
// program runs on: 2.675 * 100 is then 267.4999... and not a half.
double RoundHUP(double x, int digits) {
    long double p = Degree10(digits);
    long double y = static_cast<long double>(x) * p;
    long double r = std::nearbyintl(y);  // halves to even in the default rounding mode
    long double sign = y >= 0 ? 1.0L : -1.0L;
    long double r2 = std::nearbyintl(y + sign);
    // Two apart only when y was an exact half and r went towards zero.
    if (std::fabs(r2 - r) == 2.0L) r += sign;
    return static_cast<double>(r / p);
}

}  // namespace lgx
