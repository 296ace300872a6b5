// Typing of evaluated column texts by the pattern's column type ("COLTYPE"):
// the text becomes a text, number, date or date-time cell, read with the
// process-wide format settings (decimal comma, day.month.year).
#pragma once

#include <string_view>

#include "writers/xls/sheet.h"

namespace lgx::xls {

enum class ColumnType { Text, Sum, Integer, Date, DateTime, None };

// "СТРОКА", "СУММА", "ЧИСЛО", "ДАТА", "ДАТА_ВРЕМЯ"; anything else is None.
ColumnType ColumnTypeFromName(std::string_view colType);

// The cell value of an evaluated text: empty text gives an empty cell whatever
// the type, and so does the type None. Sum is a floating-point number
// (StrToFloat: "12,50" is 12.5, "12.50" fails), Integer a 32-bit integer
// (StrToInt), Date a date (StrToDate), DateTime a date and time (StrToDateTime).
// A text that does not convert raises the conversion error (EConvertError).
CellValue FormatStr(std::string_view text, ColumnType type);

}  // namespace lgx::xls
