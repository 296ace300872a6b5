/*
 * Lays out a table on a sheet owned by the caller, which must outlive it. The constructor writes
 * the header and registers one data style per column; each AddRow then fills the next row down
 * with those styles.
 */
#include "writers/xls/sheet_table.h"

#include "writers/xls/number_format.h"
#include "writers/xls/sheet_limits.h"
#include "writers/xls/xls_error.h"

namespace lgx::xls {

TableColumn TableColumn::FromPattern(std::string_view header, std::string_view colFormat) {
    return {std::string(header), ColumnNumberFormat(header, colFormat)};
}

SheetTable::SheetTable(Sheet& sheet, int headerRow, int firstColumn, std::vector<TableColumn> columns)
    : sheet_(sheet), columns_(std::move(columns)) {
    // The sign test comes first, so the cast sees only positive numbers. The bounds are those of
    // .xlsx; the smaller .xls limits are not checked here.
    if (headerRow < 1 || static_cast<uint32_t>(headerRow) > kXlsxMaxRows)
        throw ESheetError("Неверный номер первой строки листа: " + std::to_string(headerRow));
    if (firstColumn < 1 || static_cast<uint32_t>(firstColumn) > kXlsxMaxColumns)
        throw ESheetError("Неверный номер первой колонки листа: " + std::to_string(firstColumn));
    headerRow_ = static_cast<uint32_t>(headerRow - 1);
    firstColumn_ = static_cast<uint32_t>(firstColumn - 1);

    const StyleId header = sheet_.AddStyle({Border::Medium, "General"});
    // Style i must belong to column i, because AddRow indexes both by the same i.
    for (size_t i = 0; i < columns_.size(); ++i) {
        sheet_.SetText(headerRow_, firstColumn_ + static_cast<uint32_t>(i), columns_[i].header, header);
        dataStyles_.push_back(sheet_.AddStyle({Border::Thin, columns_[i].numberFormat}));
    }
}

void SheetTable::AddRow(std::span<const CellValue> values) {
    // With the header given as row 5, headerRow_ is 4 and the first record gets index 5, the
    // sheet's sixth row.
    const uint32_t row = headerRow_ + 1 + rows_;
    for (size_t i = 0; i < columns_.size(); ++i) {
        const uint32_t col = firstColumn_ + static_cast<uint32_t>(i);
        if (i < values.size()) sheet_.Set(row, col, values[i], dataStyles_[i]);
        else sheet_.SetEmpty(row, col, dataStyles_[i]);
    }
    // Counted only after the whole row is placed: if a cell throws, a further AddRow would write
    // over the same row.
    ++rows_;
}

}  // namespace lgx::xls
