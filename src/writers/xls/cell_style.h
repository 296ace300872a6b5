// How a cell looks: its border and its number format.
#pragma once

#include <cstdint>
#include <string>

namespace lgx::xls {

enum class Border : uint8_t { None, Thin, Medium };

struct CellStyle {
    Border border = Border::None;     // the same line on all four sides
    std::string numberFormat = "General";  // a file-language code (number_format.h)

    friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// Index of a style in its sheet; 0 is the default style (no border, General).
using StyleId = uint16_t;

}  // namespace lgx::xls
