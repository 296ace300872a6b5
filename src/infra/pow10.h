// Powers of ten for the fixed-point arithmetic: exact integers 10^0..10^19
// and the doubles 10^0..10^18 (all exactly representable).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace lgx {

namespace detail {
template <class T, size_t N>
constexpr std::array<T, N> PowersOfTen() {
    std::array<T, N> t{};
    T p = 1;
    for (auto& v : t) {
        v = p;
        p *= 10;
    }
    return t;
}
}  // namespace detail

inline constexpr std::array<uint64_t, 20> kPow10U = detail::PowersOfTen<uint64_t, 20>();
inline constexpr std::array<double, 19> kPow10D = detail::PowersOfTen<double, 19>();

}  // namespace lgx
