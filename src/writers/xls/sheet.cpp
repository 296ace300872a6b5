/*
 * Collects the cells of a sheet in memory for reading back in row order. The setters check and
 * convert a value, then go through Put, which packs the kind, the style and a 64-bit payload into
 * a Cell: a string index for text, the bits of a double for numbers and dates. Cells may arrive in
 * any order; Cells() sorts them on demand and drops overwritten ones, and TextCellCount and
 * ColumnWidths read through it.
 */
#include "writers/xls/sheet.h"

#include <algorithm>
#include <cmath>

#include "writers/xls/column_width.h"
#include "writers/xls/excel_date.h"
#include "writers/xls/sheet_limits.h"
#include "writers/xls/sheet_name.h"
#include "writers/xls/xls_error.h"

namespace lgx::xls {

namespace {

// Has to stay within 4096, because Put leaves a style number the 12 bits below the kind.
constexpr size_t kMaxStyles = 4000;

// Orders by row, then by column; a column fits the low 16 bits.
uint64_t Key(const Sheet::Cell& c) { return (uint64_t{c.Row()} << 16) | c.Column(); }

uint64_t Bits(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

}  // namespace

std::string CellReference(uint32_t row, uint32_t col) {
    std::string letters;
    // The letters form a base-26 number without a zero, hence the n - 1: column 27 starts with n =
    // 28, which gives B, then n = 1 gives A, so AB.
    for (uint32_t n = col + 1; n > 0; n = (n - 1) / 26) letters.insert(letters.begin(), char('A' + (n - 1) % 26));
    return letters + std::to_string(uint64_t{row} + 1);
}

Sheet::Sheet(std::string_view name) : name_(name) {
    CheckSheetName(name);
    // Style 0 exists from the start, so a sheet without styles of its own has a valid one.
    styles_.push_back({});
}

StyleId Sheet::AddStyle(const CellStyle& style) {
    for (size_t i = 0; i < styles_.size(); ++i)
        if (styles_[i].style == style) return static_cast<StyleId>(i);
    if (styles_.size() >= kMaxStyles)
        throw ESheetError("Слишком много разных оформлений ячеек на листе (не более " +
                          std::to_string(kMaxStyles) + ")");
    // Parsed before anything is added, so a bad format leaves styles_ unchanged.
    ParsedNumberFormat parsed;
    try {
        parsed = ParseNumberFormat(style.numberFormat, FormatLanguage::File);
    } catch (const ENumberFormatError& e) {
        throw ENumberFormatError("Ошибка форматирования, формат " + style.numberFormat + ": " + e.what());
    }
    StyleEntry entry;
    entry.style = style;
    entry.style.numberFormat = parsed.code;
    entry.info = parsed.info;
    styles_.push_back(std::move(entry));
    return static_cast<StyleId>(styles_.size() - 1);
}

void Sheet::Put(uint32_t row, uint32_t col, CellKind kind, StyleId style, uint64_t payload) {
    if (row >= kXlsxMaxRows || col >= kXlsxMaxColumns)
        throw ESheetError("Ячейка за пределами листа Excel: строка " + std::to_string(uint64_t{row} + 1) +
                          ", колонка " + std::to_string(uint64_t{col} + 1));
    if (style >= styles_.size()) throw ESheetError("Неизвестное оформление ячейки " + CellReference(row, col));
    Cell c;
    c.row_ = row;
    c.col_ = static_cast<uint16_t>(col);
    // A kind of value 2 with style 5 packs to 0x2005.
    c.styleKind_ = static_cast<uint16_t>((static_cast<unsigned>(kind) << 12) | style);
    c.payload_ = payload;
    // An equal key also clears the flag, since a cell set twice needs Normalize to drop the older
    // one.
    if (sorted_ && !cells_.empty() && Key(cells_.back()) >= Key(c)) sorted_ = false;
    cells_.push_back(c);
    firstRow_ = std::min(firstRow_, row);
    lastRow_ = std::max(lastRow_, row);
    firstCol_ = std::min(firstCol_, col);
    lastCol_ = std::max(lastCol_, col);
}

void Sheet::SetText(uint32_t row, uint32_t col, std::string_view text, StyleId style) {
    if (text.empty()) return SetEmpty(row, col, style);
    uint32_t index;
    try {
        index = strings_.Add(text);
    } catch (const ESheetError& e) {
        throw ESheetError(std::string(e.what()) + ": ячейка " + CellReference(row, col));
    }
    // The limit is in UTF-16 units, so a character beyond U+FFFF counts as two.
    if (strings_.At(index).utf16Units > kMaxCellTextLength)
        throw ESheetError("Текст ячейки " + CellReference(row, col) + " длиннее " +
                          std::to_string(kMaxCellTextLength) + " символов");
    Put(row, col, CellKind::Text, style, index);
}

void Sheet::SetNumber(uint32_t row, uint32_t col, double value, StyleId style) {
    if (!std::isfinite(value))
        throw ESheetError("Число в ячейке " + CellReference(row, col) + " не может быть записано в файл");
    Put(row, col, CellKind::Number, style, Bits(value));
}

// A date in a General style would show as a bare number, so it gets a copy of the style with a
// date format. The copy's id is cached per style, 0xFFFF meaning not made yet. The caller must
// have checked style.
StyleId Sheet::DateStyle(StyleId style, bool withTime) {
    if (styles_[style].info.kind != FormatKind::General) return style;
    StyleId& variant = styles_[style].dateVariant[withTime ? 1 : 0];
    if (variant == 0xFFFF) {
        CellStyle s = styles_[style].style;
        s.numberFormat = withTime ? kDefaultDateTimeFormat : kDefaultDateFormat;
        const StyleId id = AddStyle(s);
        styles_[style].dateVariant[withTime ? 1 : 0] = id;  // AddStyle may move styles_
        return id;
    }
    return variant;
}

void Sheet::SetSerial(uint32_t row, uint32_t col, DateTime value, StyleId style, bool withTime) {
    double serial;
    try {
        serial = ExcelSerial(value);
    } catch (const ESheetError& e) {
        throw ESheetError(std::string(e.what()) + ": ячейка " + CellReference(row, col));
    }
    // Checked here because DateStyle indexes styles_ before Put can check.
    if (style >= styles_.size()) throw ESheetError("Неизвестное оформление ячейки " + CellReference(row, col));
    Put(row, col, withTime ? CellKind::DateTime : CellKind::Date, DateStyle(style, withTime), Bits(serial));
}

void Sheet::SetDate(uint32_t row, uint32_t col, DateTime value, StyleId style) {
    SetSerial(row, col, value, style, false);
}

void Sheet::SetDateTime(uint32_t row, uint32_t col, DateTime value, StyleId style) {
    SetSerial(row, col, value, style, true);
}

void Sheet::SetEmpty(uint32_t row, uint32_t col, StyleId style) { Put(row, col, CellKind::Empty, style, 0); }

void Sheet::Set(uint32_t row, uint32_t col, const CellValue& value, StyleId style) {
    switch (value.kind) {
        case CellKind::Empty: return SetEmpty(row, col, style);
        case CellKind::Text: return SetText(row, col, value.text, style);
        case CellKind::Number: return SetNumber(row, col, value.number, style);
        // The number is a day count of the program; SetSerial turns it into an Excel serial.
        case CellKind::Date: return SetDate(row, col, DateTime{value.number}, style);
        case CellKind::DateTime: return SetDateTime(row, col, DateTime{value.number}, style);
    }
}

void Sheet::Normalize() const {
    if (sorted_) return;
    // Stability keeps equal keys in the order they were set, so the last of a run is the newest:
    // A1=5, B1=6, A1=7 ends as A1=7, B1=6.
    std::stable_sort(cells_.begin(), cells_.end(), [](const Cell& a, const Cell& b) { return Key(a) < Key(b); });
    // Of cells set more than once the last one counts.
    size_t out = 0;
    for (size_t i = 0; i < cells_.size(); ++i) {
        if (i + 1 < cells_.size() && Key(cells_[i + 1]) == Key(cells_[i])) continue;
        cells_[out++] = cells_[i];
    }
    cells_.resize(out);
    sorted_ = true;
}

// The contents hold until the next setter call, which may move the cells.
const std::vector<Sheet::Cell>& Sheet::Cells() const {
    Normalize();
    return cells_;
}

uint64_t Sheet::TextCellCount() const {
    uint64_t n = 0;
    for (const Cell& c : Cells()) n += c.Kind() == CellKind::Text;
    return n;
}

std::vector<double> Sheet::ColumnWidths() const {
    if (IsEmpty()) return {};
    // Indexed from column 0; columns with nothing to show keep 0.
    std::vector<double> widths(lastCol_ + 1, 0.0);
    for (const Cell& c : Cells()) {
        double w = 0;
        switch (c.Kind()) {
            case CellKind::Empty: continue;
            case CellKind::Text: w = strings_.At(c.TextIndex()).width; break;
            default: w = NumberWidth(c.Number(), styles_[c.Style()].info); break;
        }
        if (w > widths[c.Column()]) widths[c.Column()] = w;
    }
    for (double& w : widths)
        if (w > 0) w = FittedColumnWidth(w);
    return widths;
}

}  // namespace lgx::xls
