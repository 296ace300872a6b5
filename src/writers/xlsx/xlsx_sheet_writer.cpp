/*
 * Streams a bordered table into an .xlsx workbook, one row at a time. The constructor validates
 * the position, opens the workbook and writes the headers; each data row is then BeginRow, setters
 * and EndRow, and Close sets the widths and saves. Each setter resolves the column with Col, marks
 * the cell as written, widens the column's running maximum and passes the library's result to
 * Check. A non-null book_ means the workbook is open; it owns the format objects that the columns
 * and thin_ point to.
 */
#include "writers/xlsx/xlsx_sheet_writer.h"

#include <xlsxwriter.h>

#include <cmath>

#include "infra/text_utils.h"
#include "writers/xls/column_width.h"
#include "writers/xls/excel_date.h"
#include "writers/xls/sheet_limits.h"
#include "writers/xls/sheet_name.h"
#include "writers/xls/utf16_text.h"
#include "writers/xls/xls_error.h"

namespace lgx {

namespace {

using xls::ESheetError;

// Integers up to this magnitude are exact in a double.
constexpr int64_t kExactIntegerLimit = int64_t{1} << 53;

// The workbook owns the format and frees it. A new format is already General, so that code needs
// no call.
lxw_format* NewFormat(lxw_workbook* book, uint8_t border, const std::string& numberFormat) {
    lxw_format* f = workbook_add_format(book);
    if (!f) throw ESheetError("Не удалось создать оформление ячеек книги Excel");
    format_set_border(f, border);
    if (numberFormat != "General") format_set_num_format(f, numberFormat.c_str());
    return f;
}

// Characters XML 1.0 does not allow; the file stores them in Excel's own
// escape "_xHHHH_" so that the sheet stays readable.
bool HasControlChars(std::string_view s) {
    // The bytes must be unsigned: as signed char, the bytes of Cyrillic letters would be negative
    // and pass for control characters.
    for (unsigned char c : s)
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return true;
    return false;
}

// Byte 0x1B gives hex[1] and hex[11], so "_x001B_". A NUL becomes "_x0000_", which keeps c_str()
// from ending the text there.
std::string EscapeControlChars(std::string_view s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size() + 16);
    for (unsigned char c : s) {
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            out += "_x00";
            out += hex[c >> 4];
            out += hex[c & 15];
            out += '_';
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

TXlsxSheetWriter::TXlsxSheetWriter(std::string path, const std::string& tempDir, std::string_view sheetName,
                                   int headerRow, int firstColumn, std::vector<xls::TableColumn> columns,
                                   bool largeFile)
    : path_(std::move(path)), tempDir_(tempDir) {
    xls::CheckSheetName(sheetName);
    if (headerRow < 1 || static_cast<uint32_t>(headerRow) > xls::kXlsxMaxRows)
        throw ESheetError("Неверный номер первой строки листа: " + std::to_string(headerRow));
    if (firstColumn < 1 || static_cast<uint32_t>(firstColumn) > xls::kXlsxMaxColumns)
        throw ESheetError("Неверный номер первой колонки листа: " + std::to_string(firstColumn));
    headerRow_ = static_cast<uint32_t>(headerRow - 1);
    firstColumn_ = static_cast<uint32_t>(firstColumn - 1);
    // With firstColumn 16380, five columns end exactly at 16384 and six are refused. This bound
    // also lets Col narrow its result to 16 bits without loss.
    if (firstColumn_ + columns.size() > xls::kXlsxMaxColumns)
        throw ESheetError("Колонки не помещаются на лист Excel: с колонки " + std::to_string(firstColumn) + " " +
                          std::to_string(columns.size()) + " колонок");
    dateInfo_ = xls::ParseNumberFormat(xls::kDefaultDateFormat, xls::FormatLanguage::File).info;
    dateTimeInfo_ = xls::ParseNumberFormat(xls::kDefaultDateTimeFormat, xls::FormatLanguage::File).info;

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // An empty folder name leaves the choice of temporary folder to the library.
    options.tmpdir = tempDir_.empty() ? nullptr : tempDir_.data();
    options.use_zip64 = largeFile ? LXW_TRUE : LXW_FALSE;
    book_ = workbook_new_opt(path_.c_str(), &options);
    if (!book_) throw ESheetError("Не удалось создать книгу Excel " + path_);
    // The destructor does not run when a constructor throws, so the workbook has to be freed here.
    try {
        const std::string name(sheetName);
        sheet_ = workbook_add_worksheet(book_, name.c_str());
        if (!sheet_)
            throw ESheetError("Не удалось создать лист \"" + name + "\" книги Excel (временная папка " + tempDir_ +
                              ")");
        header_ = NewFormat(book_, LXW_BORDER_MEDIUM, "General");
        columns_.reserve(columns.size());
        for (auto& def : columns) {
            Column c;
            c.info = xls::ParseNumberFormat(def.numberFormat, xls::FormatLanguage::File).info;
            c.data = ThinFormat(def.numberFormat);
            // Moved last, since the lines above still read def.numberFormat.
            c.def = std::move(def);
            columns_.push_back(std::move(c));
        }
        set_.assign(columns_.size(), 0);
        // Headers must precede the data: in constant-memory mode a row is flushed once a later one
        // starts and cannot be written afterwards.
        for (size_t i = 0; i < columns_.size(); ++i) {
            Column& c = columns_[i];
            const uint16_t col = Col(i);
            if (c.def.header.empty()) {
                // A blank cell with a format still shows its border.
                Check(worksheet_write_blank(sheet_, headerRow_, col, header_), i);
                continue;
            }
            if (!IsValidUtf8(c.def.header)) throw ESheetError("Заголовок колонки не в кодировке UTF-8");
            Check(worksheet_write_string(sheet_, headerRow_, col, c.def.header.c_str(), header_), i);
            c.width = xls::TextWidth(c.def.header);
        }
    } catch (...) {
        Drop();
        throw;
    }
}

TXlsxSheetWriter::~TXlsxSheetWriter() { Drop(); }

// May be called repeatedly: after Close or an earlier Drop book_ is null and nothing is freed
// twice.
void TXlsxSheetWriter::Drop() {
    if (book_) lxw_workbook_free(book_);  // frees the row data; writes nothing
    book_ = nullptr;
    sheet_ = nullptr;
}

// Setters call this before Mark, which indexes set_ without a check of its own.
uint16_t TXlsxSheetWriter::Col(size_t col) const {
    if (col >= columns_.size()) throw ESheetError("Нет колонки " + std::to_string(col + 1) + " в таблице листа");
    return static_cast<uint16_t>(firstColumn_ + col);
}

void TXlsxSheetWriter::Check(int error, size_t col) const {
    if (error == LXW_NO_ERROR) return;
    // Outside a data row the failure comes from the headers or the widths, so the header row is
    // named.
    const uint32_t row = inRow_ ? Row() : headerRow_;
    throw ESheetError("Ошибка записи ячейки " + xls::CellReference(row, Col(col)) + ": " +
                      lxw_strerror(static_cast<lxw_error>(error)));
}

void TXlsxSheetWriter::BeginRow() {
    if (!book_) throw ESheetError("Книга Excel уже закрыта");
    // Row() of the new row, counted from 0, in 64 bits so that the sum cannot wrap. With the
    // header on row 1, 1,048,575 data rows fit and the next is refused.
    if (uint64_t{headerRow_} + 1 + rows_ >= xls::kXlsxMaxRows)
        throw ESheetError("Строки не помещаются на лист Excel: не более " + std::to_string(xls::kXlsxMaxRows) +
                          " строк");
    inRow_ = true;
    std::fill(set_.begin(), set_.end(), 0);
}

void TXlsxSheetWriter::EndRow() {
    // The row must still be open here: SetEmpty goes through Mark, and its position depends on
    // rows_ not having moved yet.
    for (size_t i = 0; i < columns_.size(); ++i)
        if (!set_[i]) SetEmpty(i);
    inRow_ = false;
    ++rows_;
}

void TXlsxSheetWriter::Mark(size_t col) {
    if (!inRow_) throw ESheetError("Ячейка вне строки данных");
    set_[col] = 1;
}

void TXlsxSheetWriter::SetText(size_t col, const std::string& text) {
    if (text.empty()) return SetEmpty(col);
    const uint16_t c = Col(col);
    Mark(col);
    // Checked ahead of MeasureUtf16, which would also refuse the text but could not name the cell.
    if (!IsValidUtf8(text))
        throw ESheetError("Текст ячейки " + xls::CellReference(Row(), c) + " не в кодировке UTF-8");
    // The limit counts UTF-16 units, so a character outside the basic plane, such as an emoji,
    // takes two.
    if (xls::MeasureUtf16(text).units > xls::kMaxCellTextLength)
        throw ESheetError("Текст ячейки " + xls::CellReference(Row(), c) + " длиннее " +
                          std::to_string(xls::kMaxCellTextLength) + " символов");
    // Measured on the original text, so escapes do not widen the column.
    const double w = xls::TextWidth(text);
    if (w > columns_[col].width) columns_[col].width = w;
    if (HasControlChars(text))
        Check(worksheet_write_string(sheet_, Row(), c, EscapeControlChars(text).c_str(), columns_[col].data), col);
    else
        Check(worksheet_write_string(sheet_, Row(), c, text.c_str(), columns_[col].data), col);
}

void TXlsxSheetWriter::SetNumber(size_t col, double value) {
    const uint16_t c = Col(col);
    Mark(col);
    // A numeric cell has no form for NaN or infinity.
    if (!std::isfinite(value))
        throw ESheetError("Число в ячейке " + xls::CellReference(Row(), c) + " не может быть записано в файл");
    const double w = xls::NumberWidth(value, columns_[col].info);
    if (w > columns_[col].width) columns_[col].width = w;
    Check(worksheet_write_number(sheet_, Row(), c, value, columns_[col].data), col);
}

void TXlsxSheetWriter::SetInteger(size_t col, int64_t value) {
    // 9007199254740992 (2^53) is still a number, 9007199254740993 becomes text. Comparing with
    // both bounds avoids negating the value, which would overflow for the smallest int64_t.
    if (value > kExactIntegerLimit || value < -kExactIntegerLimit) return SetText(col, std::to_string(value));
    SetNumber(col, static_cast<double>(value));
}

// A column with its own format keeps it. In a General column the serial would show as a plain
// number, so a date format is created on first use and kept in the column.
lxw_format* TXlsxSheetWriter::DateFormat(Column& c, bool withTime) {
    if (c.info.kind != xls::FormatKind::General) return c.data;
    lxw_format*& f = withTime ? c.dateTimeData : c.dateData;
    if (!f) f = ThinFormat(std::string(withTime ? xls::kDefaultDateTimeFormat : xls::kDefaultDateFormat));
    return f;
}

// Columns with the same code share one format. The search is linear over the distinct codes, and
// the pointers are valid only while the workbook is open.
lxw_format* TXlsxSheetWriter::ThinFormat(const std::string& numberFormat) {
    for (const auto& [code, f] : thin_)
        if (code == numberFormat) return f;
    lxw_format* f = NewFormat(book_, LXW_BORDER_THIN, numberFormat);
    thin_.emplace_back(numberFormat, f);
    return f;
}

void TXlsxSheetWriter::PutSerial(size_t col, DateTime value, bool withTime) {
    const uint16_t c = Col(col);
    Mark(col);
    double serial;
    try {
        serial = xls::ExcelSerial(value);
    } catch (const ESheetError& e) {
        throw ESheetError(std::string(e.what()) + ": ячейка " + xls::CellReference(Row(), c));
    }
    Column& column = columns_[col];
    const bool general = column.info.kind == xls::FormatKind::General;
    // Must match the choice DateFormat makes, or the width would be fitted to a different
    // rendering of the value.
    const xls::NumberFormatInfo& info = general ? (withTime ? dateTimeInfo_ : dateInfo_) : column.info;
    const double w = xls::NumberWidth(serial, info);
    if (w > column.width) column.width = w;
    Check(worksheet_write_number(sheet_, Row(), c, serial, DateFormat(column, withTime)), col);
}

void TXlsxSheetWriter::SetDate(size_t col, DateTime value) { PutSerial(col, value, false); }
void TXlsxSheetWriter::SetDateTime(size_t col, DateTime value) { PutSerial(col, value, true); }

void TXlsxSheetWriter::SetEmpty(size_t col) {
    const uint16_t c = Col(col);
    Mark(col);
    Check(worksheet_write_blank(sheet_, Row(), c, columns_[col].data), col);
}

void TXlsxSheetWriter::Set(size_t col, const xls::CellValue& value) {
    switch (value.kind) {
        case xls::CellKind::Empty: return SetEmpty(col);
        case xls::CellKind::Text: return SetText(col, value.text);
        case xls::CellKind::Number: return SetNumber(col, value.number);
        // The number here is the DateTime's own value; PutSerial converts it to Excel's serial.
        case xls::CellKind::Date: return SetDate(col, DateTime{value.number});
        case xls::CellKind::DateTime: return SetDateTime(col, DateTime{value.number});
    }
}

void TXlsxSheetWriter::Close() {
    if (!book_) throw ESheetError("Книга Excel уже закрыта");
    if (inRow_) EndRow();
    // The widths are written ahead of the rows when the file is put together,
    // so they can be set now that every value has been seen.
    for (size_t i = 0; i < columns_.size(); ++i) {
        // A column with no header and only empty cells has width 0 and keeps the default width.
        if (columns_[i].width <= 0) continue;
        const uint16_t c = Col(i);
        Check(worksheet_set_column(sheet_, c, c, xls::FittedColumnWidth(columns_[i].width), nullptr), i);
    }
    lxw_workbook* book = book_;
    // Cleared before the close, because the workbook is freed even on failure and the destructor
    // would free it again.
    book_ = nullptr;
    sheet_ = nullptr;
    const lxw_error error = workbook_close(book);  // frees the workbook in every case
    if (error != LXW_NO_ERROR)
        throw ESheetError("Ошибка сохранения книги Excel " + path_ + ": " + lxw_strerror(error));
}

// With the header on sheet row 5, headerRow_ is 4 and the first data row is 5, which Excel shows
// as row 6.
uint32_t TXlsxSheetWriter::Row() const { return headerRow_ + 1 + rows_; }

}  // namespace lgx
