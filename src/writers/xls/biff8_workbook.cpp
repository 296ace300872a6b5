/*
 * Produces the stream in two halves. WriteGlobals goes to memory first, because the final size of
 * that part is the worksheet's BOF offset, which is then patched into BOUNDSHEET. The worksheet
 * records follow through a second writer straight to the sink, with CountingSink adding up the
 * bytes for the final padding. The StyleTable built at the start ties the halves together: the XF
 * numbers in the cells must match the XF records in the globals. WriteCells compares neighbouring
 * cells only, so it needs them sorted by row, then by column.
 */
#include "writers/xls/biff8_workbook.h"

#include <algorithm>
#include <cmath>

#include "writers/xls/biff8_record_types.h"
#include "writers/xls/biff8_sst.h"
#include "writers/xls/biff8_styles.h"
#include "writers/xls/rk_number.h"
#include "writers/xls/sheet_limits.h"
#include "writers/xls/xls_error.h"

namespace lgx::xls::biff8 {

namespace {

constexpr size_t kMinStreamSize = 4096;
constexpr uint32_t kRowBlock = 32;
constexpr uint16_t kDefaultRowHeight = 255;  // twips, Arial 10

void WriteBof(BiffRecordWriter& w, uint16_t type) {
    w.Begin(kBof);
    w.U16(0x0600);  // BIFF8
    w.U16(type);
    w.U16(0x0DBB);  // build
    w.U16(0x07CC);  // year
    w.U32(0);       // file history
    w.U32(0x06);    // lowest BIFF version that can read it
    w.End();
}

void WriteEof(BiffRecordWriter& w) {
    w.Begin(kEof);
    w.End();
}

// Returns the stream offset of BOUNDSHEET's sheet position field.
uint64_t WriteGlobals(BiffRecordWriter& w, const Sheet& sheet, const StyleTable& styles) {
    WriteBof(w, kBofWorkbookGlobals);
    w.Begin(kCodepage);
    w.U16(1200);  // UTF-16
    w.End();
    w.Begin(kWindow1);
    w.U16(0x0168);  // window position and size, in twips
    w.U16(0x001E);
    w.U16(0x3A5C);
    w.U16(0x2328);
    w.U16(0x0038);  // scroll bars and sheet tabs shown
    w.U16(0);       // active sheet
    w.U16(0);       // first visible tab
    w.U16(1);       // selected sheets
    w.U16(0x0258);  // tab bar width ratio
    w.End();
    w.Begin(kDateMode);
    w.U16(0);  // the 1900 date system
    w.End();
    WriteStyleRecords(w, sheet, styles);

    w.Begin(kBoundSheet);
    // Taken inside the open record just before the placeholder, so it is the offset of these four
    // bytes. The globals start at offset 0, so it also serves as an index into the globals buffer.
    const uint64_t sheetOffsetField = w.Position();
    w.U32(0);  // patched with the worksheet's BOF offset
    w.U8(0);   // visible
    w.U8(0);   // worksheet
    WriteUnicodeString(w, sheet.Name(), true);
    w.End();

    const SstIndex index = WriteSst(w, sheet.Strings(), sheet.TextCellCount());
    WriteExtSst(w, index);
    WriteEof(w);
    return sheetOffsetField;
}

void WriteColumnInfo(BiffRecordWriter& w, const Sheet& sheet) {
    w.Begin(kDefColWidth);
    w.U16(8);
    w.End();
    const std::vector<double> widths = sheet.ColumnWidths();
    for (size_t col = 0; col < widths.size(); ++col) {
        // A column without a positive width gets no COLINFO and keeps the default width of 8
        // characters set above.
        if (widths[col] <= 0) continue;
        w.Begin(kColInfo);
        w.U16(static_cast<uint16_t>(col));
        w.U16(static_cast<uint16_t>(col));
        // Widths are stored in 1/256 of a character: 10.72 becomes 2744.
        w.U16(static_cast<uint16_t>(std::lround(widths[col] * 256)));
        w.U16(kDefaultCellXf);
        w.U16(0);  // visible, no outline
        w.U16(0);
        w.End();
    }
}

void WriteDimensions(BiffRecordWriter& w, const Sheet& sheet) {
    w.Begin(kDimensions);
    if (sheet.IsEmpty()) {
        w.U32(0), w.U32(0), w.U16(0), w.U16(0);
    } else {
        w.U32(sheet.FirstRow());
        // The ends are one past the last used row and column: rows 0 to 9 are stored as 0 and 10.
        // A full sheet gives 65,536, which needs the 32-bit field.
        w.U32(sheet.LastRow() + 1);
        w.U16(static_cast<uint16_t>(sheet.FirstColumn()));
        w.U16(static_cast<uint16_t>(sheet.LastColumn() + 1));
    }
    w.U16(0);
    w.End();
}

// Both column arguments are inclusive; the record stores the end as one past the last, so cells in
// columns 2 to 5 give 2 and 6.
void WriteRowRecord(BiffRecordWriter& w, uint32_t row, uint16_t firstCol, uint16_t lastCol) {
    w.Begin(kRow);
    w.U16(static_cast<uint16_t>(row));
    w.U16(firstCol);
    w.U16(static_cast<uint16_t>(lastCol + 1));
    w.U16(kDefaultRowHeight);
    w.U16(0);
    w.U16(0);
    w.U32(0x000F0100);  // default XF 15; bit 8 is always set
    w.End();
}

// The row is cut to 16 bits here, which loses nothing because CheckXlsLimits has refused larger
// rows before any record is written.
void WriteCell(BiffRecordWriter& w, const Sheet::Cell& c, uint16_t xf) {
    switch (c.Kind()) {
        case CellKind::Text:
            w.Begin(kLabelSst);
            w.U16(static_cast<uint16_t>(c.Row()));
            w.U16(c.Column());
            w.U16(xf);
            w.U32(c.TextIndex());
            break;
        case CellKind::Empty:
            w.Begin(kBlank);
            w.U16(static_cast<uint16_t>(c.Row()));
            w.U16(c.Column());
            w.U16(xf);
            break;
        case CellKind::Number:
        case CellKind::Date:
        case CellKind::DateTime: {
            uint32_t rk;
            // A number that EncodeRk can encode takes 4 bytes instead of the 8 of a double. Dates
            // go the same way, since only the number format of their XF makes them look like
            // dates.
            const bool asRk = EncodeRk(c.Number(), rk);
            w.Begin(asRk ? kRk : kNumber);
            w.U16(static_cast<uint16_t>(c.Row()));
            w.U16(c.Column());
            w.U16(xf);
            if (asRk) w.U32(rk);
            else w.F64(c.Number());
            break;
        }
    }
    w.End();
}

// Rows go in blocks of 32: the ROW records of the block, then its cells.
void WriteCells(BiffRecordWriter& w, const Sheet& sheet, const StyleTable& styles) {
    const std::vector<Sheet::Cell>& cells = sheet.Cells();
    size_t begin = 0;
    while (begin < cells.size()) {
        // Blocks are aligned to multiples of 32 and do not start at the first used row: a first
        // cell in row 40 gives 64, so the block ends with row 63 and holds 24 rows at most.
        const uint32_t blockEnd = (cells[begin].Row() / kRowBlock + 1) * kRowBlock;
        size_t end = begin;
        while (end < cells.size() && cells[end].Row() < blockEnd) ++end;
        // Each run of cells with the same row gives one ROW record, and the first and last cell of
        // the run give its column range. Rows without cells get no record.
        for (size_t i = begin; i < end;) {
            size_t j = i;
            while (j < end && cells[j].Row() == cells[i].Row()) ++j;
            WriteRowRecord(w, cells[i].Row(), cells[i].Column(), cells[j - 1].Column());
            i = j;
        }
        for (size_t i = begin; i < end; ++i) WriteCell(w, cells[i], styles.xfOfStyle[cells[i].Style()]);
        begin = end;
    }
}

void WriteWindow2(BiffRecordWriter& w) {
    w.Begin(kWindow2);
    w.U16(0x06B6);  // grid, headers, zeros, outline symbols shown; sheet selected and active
    w.U16(0);       // top row
    w.U16(0);       // left column
    w.U32(64);      // automatic grid colour
    w.U16(0);       // zoom in page break preview
    w.U16(0);       // zoom in normal view
    w.U32(0);
    w.End();
}

// Passes the bytes on unchanged and keeps their total, since ByteSink itself cannot tell how much
// it has received.
class CountingSink : public ByteSink {
public:
    explicit CountingSink(ByteSink& inner) : inner_(inner) {}
    void Write(const uint8_t* data, size_t size) override {
        inner_.Write(data, size);
        count += size;
    }
    uint64_t count = 0;

private:
    ByteSink& inner_;
};

}  // namespace

void CheckXlsLimits(const Sheet& sheet) {
    // An empty sheet has nothing to exceed, so its last row and column are not asked for.
    if (sheet.IsEmpty()) return;
    // Rows count from 0, so an index equal to the limit is already one row too many. The message
    // adds 1 to turn the index into a count.
    if (sheet.LastRow() >= kXlsMaxRows)
        throw ESheetError("Лист не помещается в файл Excel 97-2003: строк " + std::to_string(sheet.LastRow() + 1ull) +
                          ", допустимо не более " + std::to_string(kXlsMaxRows));
    if (sheet.LastColumn() >= kXlsMaxColumns)
        throw ESheetError("Лист не помещается в файл Excel 97-2003: колонок " +
                          std::to_string(sheet.LastColumn() + 1ull) + ", допустимо не более " +
                          std::to_string(kXlsMaxColumns));
}

void WriteWorkbookStream(const Sheet& sheet, ByteSink& sink) {
    CheckXlsLimits(sheet);
    const StyleTable styles = BuildStyleTable(sheet);

    VectorSink globals;
    {
        BiffRecordWriter w(globals, 64 * 1024);
        const uint64_t field = WriteGlobals(w, sheet, styles);
        // Needed before the size is read and the field patched: until then the last records are
        // still in the writer's buffer and the vector is too short.
        w.Flush();
        if (globals.bytes.size() > UINT32_MAX)
            throw ESheetError("Слишком много текста для файла Excel 97-2003");
        BiffRecordWriter::PutLE(globals.bytes.data() + field, static_cast<uint32_t>(globals.bytes.size()));
    }
    CountingSink out(sink);
    // Goes through the counter too, so that the padding test below sees the size of the whole
    // stream.
    out.Write(globals.bytes.data(), globals.bytes.size());
    globals.bytes = {};

    BiffRecordWriter w(out);
    WriteBof(w, kBofWorksheet);
    WriteColumnInfo(w, sheet);
    WriteDimensions(w, sheet);
    WriteCells(w, sheet, styles);
    WriteWindow2(w);
    WriteEof(w);
    w.Flush();
    // The count is complete only after the flush above. A stream of 1,500 bytes gets 2,596 zero
    // bytes, written past the last EOF and outside any record.
    if (out.count < kMinStreamSize) {
        const std::vector<uint8_t> padding(kMinStreamSize - out.count, 0);
        out.Write(padding.data(), padding.size());
    }
}

}  // namespace lgx::xls::biff8
