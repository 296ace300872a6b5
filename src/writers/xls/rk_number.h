// The RK form of numbers in BIFF8 cells: 30 bits holding an integer or the
// upper bits of a double, optionally divided by 100 when read.
#pragma once

#include <cstdint>

namespace lgx::xls::biff8 {

// The RK value that a reader decodes to exactly `value`, when there is one.
bool EncodeRk(double value, uint32_t& rk);

double DecodeRk(uint32_t rk);

}  // namespace lgx::xls::biff8
