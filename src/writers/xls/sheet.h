// One worksheet of typed cells, independent of the file format that stores it
// (the .xls writer and the .xlsx export both read it).
//
// Cells are kept in one flat array, 16 bytes each, texts in a shared string
// table. Cells set in row order (left to right, top to bottom) are appended as
// they come; other orders work too and are sorted once when the sheet is read
// (a cell set twice keeps its last value).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "infra/value.h"
#include "writers/xls/cell_style.h"
#include "writers/xls/number_format.h"
#include "writers/xls/shared_strings.h"

namespace lgx::xls {

enum class CellKind : uint8_t { Empty, Text, Number, Date, DateTime };

// A typed cell value before it is placed on a sheet. Dates hold the program's
// date-time (days since 30.12.1899) in `number`.
struct CellValue {
    CellKind kind = CellKind::Empty;
    double number = 0;
    std::string text;

    static CellValue OfText(std::string s) { return {CellKind::Text, 0, std::move(s)}; }
    static CellValue OfNumber(double v) { return {CellKind::Number, v, {}}; }
    static CellValue OfDate(lgx::DateTime d) { return {CellKind::Date, d.days, {}}; }
    static CellValue OfDateTime(lgx::DateTime d) { return {CellKind::DateTime, d.days, {}}; }

    friend bool operator==(const CellValue&, const CellValue&) = default;
};

class Sheet {
public:
    class Cell {
    public:
        uint32_t Row() const { return row_; }
        uint16_t Column() const { return col_; }
        CellKind Kind() const { return static_cast<CellKind>(styleKind_ >> 12); }
        StyleId Style() const { return styleKind_ & 0x0FFF; }
        // Number, Date and DateTime: the value (dates as Excel serial numbers).
        double Number() const {
            double v;
            std::memcpy(&v, &payload_, sizeof v);
            return v;
        }
        // Text: the index in Strings().
        uint32_t TextIndex() const { return static_cast<uint32_t>(payload_); }

    private:
        friend class Sheet;
        uint32_t row_;
        uint16_t col_;
        uint16_t styleKind_;
        uint64_t payload_;
    };
    static_assert(sizeof(Cell) == 16);

    // Throws ESheetError for a name Excel does not accept (sheet_name.h).
    explicit Sheet(std::string_view name);

    const std::string& Name() const { return name_; }

    // The id of a style, adding it when new; the number format is checked
    // (file language). At most 4000 styles.
    StyleId AddStyle(const CellStyle& style);
    const CellStyle& Style(StyleId id) const { return styles_[id].style; }
    const NumberFormatInfo& FormatInfo(StyleId id) const { return styles_[id].info; }
    size_t StyleCount() const { return styles_.size(); }

    // Rows and columns count from 0. Text longer than 32,767 characters or not
    // UTF-8 throws ESheetError; empty text gives an empty cell. A date or date-time
    // whose style has the General format is shown as "dd.mm.yyyy" or
    // "dd.mm.yyyy h:mm".
    void SetText(uint32_t row, uint32_t col, std::string_view text, StyleId style = 0);
    void SetNumber(uint32_t row, uint32_t col, double value, StyleId style = 0);
    void SetDate(uint32_t row, uint32_t col, DateTime value, StyleId style = 0);
    void SetDateTime(uint32_t row, uint32_t col, DateTime value, StyleId style = 0);
    void SetEmpty(uint32_t row, uint32_t col, StyleId style = 0);
    void Set(uint32_t row, uint32_t col, const CellValue& value, StyleId style = 0);

    // Room for this many cells, for callers that know the size in advance (the
    // cell array then grows without copying).
    void Reserve(size_t cells) { cells_.reserve(cells); }

    // --- reading (for the file writers) ---
    bool IsEmpty() const { return cells_.empty(); }
    // The cells in row order.
    const std::vector<Cell>& Cells() const;
    const SharedStrings& Strings() const { return strings_; }
    // Texts placed on the sheet, counting repeats.
    uint64_t TextCellCount() const;
    // The used range (valid when the sheet is not empty).
    uint32_t FirstRow() const { return firstRow_; }
    uint32_t LastRow() const { return lastRow_; }
    uint32_t FirstColumn() const { return firstCol_; }
    uint32_t LastColumn() const { return lastCol_; }
    // Column widths fitted to the contents in characters (column_width.h), one
    // per column up to LastColumn(); 0 for a column without contents.
    std::vector<double> ColumnWidths() const;

private:
    struct StyleEntry {
        CellStyle style;
        NumberFormatInfo info;
        StyleId dateVariant[2] = {0xFFFF, 0xFFFF};  // same border, default date / date-time format
    };

    void Put(uint32_t row, uint32_t col, CellKind kind, StyleId style, uint64_t payload);
    StyleId DateStyle(StyleId style, bool withTime);
    void SetSerial(uint32_t row, uint32_t col, DateTime value, StyleId style, bool withTime);
    void Normalize() const;

    std::string name_;
    std::vector<StyleEntry> styles_;
    SharedStrings strings_;
    mutable std::vector<Cell> cells_;
    mutable bool sorted_ = true;
    uint32_t firstRow_ = UINT32_MAX, lastRow_ = 0, firstCol_ = UINT32_MAX, lastCol_ = 0;
};

// A1-style reference of a cell ("B5"), for messages.
std::string CellReference(uint32_t row, uint32_t col);

}  // namespace lgx::xls
