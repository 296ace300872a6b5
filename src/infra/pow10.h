// Powers of ten for the fixed-point arithmetic: exact integers 10^0..10^19
// and the doubles 10^0..10^18.
#pragma once

#include <array>
#include <cstdint>

namespace lgx {

inline constexpr std::array<uint64_t, 20> kPow10U = [] {
    std::array<uint64_t, 20> t{};
    uint64_t p = 1;
    for (auto& v : t) {
        v = p;
        p *= 10;
    }
    return t;
}();

inline constexpr std::array<double, 19> kPow10D = [] {
    std::array<double, 19> t{};
    double p = 1;
    for (auto& v : t) {
        v = p;
        p *= 10;
    }
    return t;
}();

}  // namespace lgx
