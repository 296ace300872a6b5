// Deterministic pseudo-random numbers for the generated data (splitmix64): the same
// seed gives the same database on every platform and library version.
#pragma once

#include <cstdint>

namespace hostdb {

class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed) {}

    uint64_t Next() {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [lo, hi] (inclusive).
    int64_t Range(int64_t lo, int64_t hi) {
        return lo + int64_t(Next() % uint64_t(hi - lo + 1));
    }
    // True with the given chance in percent.
    bool Percent(int p) { return int(Next() % 100) < p; }
    template <class C>
    const auto& Pick(const C& c) { return c[size_t(Next() % c.size())]; }

private:
    uint64_t s_;
};

}  // namespace hostdb
