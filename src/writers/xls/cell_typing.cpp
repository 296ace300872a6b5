/*
 * Turns an evaluated text into a typed cell value: ColumnTypeFromName picks the type from the
 * pattern's name, and FormatStr converts the text by it.
 */
#include "writers/xls/cell_typing.h"

#include <cstdint>
#include <string>

#include "infra/format.h"

namespace lgx::xls {

// Names must match exactly, including case. An unknown name raises no error here, but its None
// later makes FormatStr drop the text.
ColumnType ColumnTypeFromName(std::string_view colType) {
    if (colType == "СТРОКА") return ColumnType::Text;
    if (colType == "СУММА") return ColumnType::Sum;
    if (colType == "ЧИСЛО") return ColumnType::Integer;
    if (colType == "ДАТА") return ColumnType::Date;
    if (colType == "ДАТА_ВРЕМЯ") return ColumnType::DateTime;
    return ColumnType::None;
}

CellValue FormatStr(std::string_view text, ColumnType type) {
    // Tested before the type, so a missing date or sum gives an empty cell and not a conversion
    // error.
    if (text.empty()) return {};
    switch (type) {
        case ColumnType::Text:
            return CellValue::OfText(std::string(text));
        case ColumnType::Sum:
            return CellValue::OfNumber(StrToFloat(text));
        case ColumnType::Integer: {
            // The integer type of the cell is 32-bit, as Delphi's StrToInt.
            const int64_t v = StrToInt(text);
            // The 64-bit value allows the range test before narrowing: 2147483647 passes,
            // 2147483648 ends in EConvertError.
            if (v < INT32_MIN || v > INT32_MAX)
                throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
            return CellValue::OfNumber(static_cast<double>(v));
        }
        case ColumnType::Date:
            return CellValue::OfDate(StrToDate(text));
        case ColumnType::DateTime:
            return CellValue::OfDateTime(StrToDateTime(text));
        case ColumnType::None:
            break;
    }
    return {};
}

}  // namespace lgx::xls
