/*
 * Packs a double into 32 bits by trying four forms in turn: integer, upper bits of the double, and
 * both again for the value times 100. Bit 1 marks an integer, bit 0 a division by 100 on reading.
 */
#include "writers/xls/rk_number.h"

#include <cmath>
#include <cstring>

namespace lgx::xls::biff8 {

namespace {

constexpr double kRkIntMin = -536870912.0;  // -2^29
constexpr double kRkIntMax = 536870911.0;

uint64_t Bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

double FromBits(uint64_t b) {
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

bool AsRkInt(double v, uint32_t& n) {
    if (v < kRkIntMin || v > kRkIntMax || v != std::floor(v)) return false;
    n = static_cast<uint32_t>(static_cast<int32_t>(v));
    return true;
}

}  // namespace

double DecodeRk(uint32_t rk) {
    double v = (rk & 2) ? static_cast<double>(static_cast<int32_t>(rk) >> 2)
                        : FromBits(uint64_t{rk & 0xFFFFFFFCu} << 32);
    return (rk & 1) ? v / 100.0 : v;
}

bool EncodeRk(double value, uint32_t& rk) {
    if (!std::isfinite(value)) return false;
    uint32_t n;
    // Integers (a negative zero keeps its sign through the double form below).
    if (AsRkInt(value, n) && !(value == 0 && std::signbit(value))) {
        rk = (n << 2) | 2;
        return true;
    }
    // The low 32 bits are dropped and the next two hold the flags, so all 34 must be zero.
    if ((Bits(value) & 0x3FFFFFFFFull) == 0) {
        rk = static_cast<uint32_t>(Bits(value) >> 32);
        return true;
    }
    const double scaled = value * 100.0;
    // The product is rounded, so the result is decoded as a check: 1.23 gives 123 and rk 495,
    // which reads back as 1.23.
    if (AsRkInt(scaled, n) && DecodeRk((n << 2) | 3) == value) {
        rk = (n << 2) | 3;
        return true;
    }
    // A product that overflowed to infinity also decodes to infinity and is refused.
    if ((Bits(scaled) & 0x3FFFFFFFFull) == 0 && DecodeRk(static_cast<uint32_t>(Bits(scaled) >> 32) | 1) == value) {
        rk = static_cast<uint32_t>(Bits(scaled) >> 32) | 1;
        return true;
    }
    return false;
}

}  // namespace lgx::xls::biff8
