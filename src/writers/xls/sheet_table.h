// The table layout of the spreadsheet exports: a row of column names with medium
// borders at a given row and column, and data rows below it with thin borders
// and each column's number format. Shared by the .xls writer and the .xlsx
// export; the caller fills the rows and saves the sheet.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "writers/xls/sheet.h"

namespace lgx::xls {

struct TableColumn {
    std::string header;
    std::string numberFormat = "General";  // file language (number_format.h)

    // A column with a format in the pattern's language; empty means General. A
    // format the writer cannot use raises "Ошибка форматирования, колонка ...".
    static TableColumn FromPattern(std::string_view header, std::string_view colFormat);
};

class SheetTable {
public:
    // headerRow and firstColumn count from 1, as the pattern gives them; the
    // header is written at once.
    SheetTable(Sheet& sheet, int headerRow, int firstColumn, std::vector<TableColumn> columns);

    // Appends one data row; values beyond the columns are ignored, missing ones
    // are empty cells (with borders).
    void AddRow(std::span<const CellValue> values);

    size_t ColumnCount() const { return columns_.size(); }
    uint32_t RowCount() const { return rows_; }

private:
    Sheet& sheet_;
    uint32_t headerRow_;
    uint32_t firstColumn_;
    std::vector<TableColumn> columns_;
    std::vector<StyleId> dataStyles_;
    uint32_t rows_ = 0;
};

}  // namespace lgx::xls
