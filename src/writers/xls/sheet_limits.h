// Size limits of the spreadsheet formats the program writes.
#pragma once

#include <cstdint>

namespace lgx::xls {

// Excel 97-2003 (BIFF8) sheet size.
inline constexpr uint32_t kXlsMaxRows = 65536;
inline constexpr uint32_t kXlsMaxColumns = 256;

// Excel 2007 and later (.xlsx) sheet size.
inline constexpr uint32_t kXlsxMaxRows = 1048576;
inline constexpr uint32_t kXlsxMaxColumns = 16384;

// Both formats: characters (UTF-16 code units) in one cell, in a sheet name,
// and the widest column in characters.
inline constexpr uint32_t kMaxCellTextLength = 32767;
inline constexpr uint32_t kMaxSheetNameLength = 31;
inline constexpr double kMaxColumnWidth = 255.0;

}  // namespace lgx::xls
