// One worksheet of an .xlsx workbook written row by row through libxlsxwriter
// in its constant-memory mode: each finished row goes to a temporary file, so
// memory stays flat whatever the number of rows.
//
// The layout is the spreadsheet table of the XLS writer (writers/xls/
// sheet_table.h), with its cell values, number formats (translated from the
// Russian format language) and width fitting: the column headers at a given
// row and column with medium borders, the data rows below them with thin
// borders and each column's number format, the widths of the used columns
// fitted to their contents. Nothing is written to the target path until Close
// succeeds; a writer dropped before that leaves no file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "infra/value.h"
#include "writers/xls/number_format.h"
#include "writers/xls/sheet.h"
#include "writers/xls/sheet_table.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace lgx {

class TXlsxSheetWriter {
public:
    // headerRow and firstColumn count from 1. tempDir holds the row data until
    // Close. largeFile allows ZIP64 (parts over 4 GB). Throws xls::ESheetError
    // for a bad sheet name, a position off the sheet, or when the workbook
    // cannot be started.
    TXlsxSheetWriter(std::string path, const std::string& tempDir, std::string_view sheetName, int headerRow,
                     int firstColumn, std::vector<xls::TableColumn> columns, bool largeFile = false);
    ~TXlsxSheetWriter();
    TXlsxSheetWriter(const TXlsxSheetWriter&) = delete;
    TXlsxSheetWriter& operator=(const TXlsxSheetWriter&) = delete;

    size_t ColumnCount() const { return columns_.size(); }
    uint32_t RowCount() const { return rows_; }

    // Starts the next data row; a row ends with EndRow, which gives the cells
    // not set an empty value (with borders).
    void BeginRow();
    void EndRow();
    // Cells of the current row by column index (from 0). Empty text is an empty
    // cell. A date in a column of the General format is shown as dd.mm.yyyy.
    void SetText(size_t col, const std::string& text);
    void SetNumber(size_t col, double value);
    // Exact as a number up to 2^53; larger magnitudes are kept as text, digit
    // for digit, instead of being rounded.
    void SetInteger(size_t col, int64_t value);
    void SetDate(size_t col, DateTime value);
    void SetDateTime(size_t col, DateTime value);
    void SetEmpty(size_t col);
    void Set(size_t col, const xls::CellValue& value);

    // Fits the widths and writes the workbook to the path. Throws ESheetError.
    void Close();

private:
    struct Column {
        xls::TableColumn def;
        xls::NumberFormatInfo info;
        lxw_format* data = nullptr;      // thin border + the column's format
        lxw_format* dateData = nullptr;  // thin border + dd.mm.yyyy, for a General column
        lxw_format* dateTimeData = nullptr;
        double width = 0;                // widest content in digit widths
    };

    uint32_t Row() const;  // the sheet row (from 0) of the current data row
    uint16_t Col(size_t col) const;
    void Check(int error, size_t col) const;
    void Mark(size_t col);
    void PutSerial(size_t col, DateTime value, bool withTime);
    lxw_format* DateFormat(Column& c, bool withTime);
    lxw_format* ThinFormat(const std::string& numberFormat);
    void Drop();

    std::string path_;
    std::string tempDir_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* header_ = nullptr;
    std::vector<Column> columns_;
    // One format object per look: the library looks a format up by hashing
    // its properties on every cell unless the object itself is the first of
    // its kind.
    std::vector<std::pair<std::string, lxw_format*>> thin_;
    std::vector<uint8_t> set_;  // cells of the current row already written
    xls::NumberFormatInfo dateInfo_, dateTimeInfo_;
    uint32_t headerRow_ = 0;    // from 0
    uint32_t firstColumn_ = 0;  // from 0
    uint32_t rows_ = 0;
    bool inRow_ = false;
};

}  // namespace lgx
