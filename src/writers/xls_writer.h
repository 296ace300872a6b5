// The XLS writer: one worksheet of an Excel 97-2003 workbook. Under the
// pattern's "ПараметрыВыгрузки":
//   "Колонки" (required): every child is one column ("COLNAME" header text,
//     "COLTYPE" cell type, "COLVALUE" value expression, "COLFORMAT" optional
//     number format of its data cells);
//   "Лист" (required): "ПерваяСтрокаДанных" (the header row, from 1),
//     "ПерваяКолонкаДанных" (the first column, from 1), "НазваниеЛиста".
// The header row has medium borders; one row per record follows it with thin
// borders, or one row per VAT rate of a split operation, whose values are the
// columns with the rate-dependent variables renamed for the rate (as the TXT
// and DBF writers do). Column widths fit the contents.
//
// The sheet is built in memory and saved at the end, replacing an existing
// file; a failed run leaves no file and an existing one untouched. The entry
// and its promises are those of pattern_writer.h.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "writers/pattern_writer.h"
#include "writers/xls/cell_typing.h"
#include "writers/xls/sheet_table.h"

namespace lgx {

class TBuhXlsWriter final : public TPatternWriter {
public:
    // types: the export module; null means the process's dmExportTypes.
    explicit TBuhXlsWriter(TdmExportTypes* types = nullptr, const TTextEncoder& encoder = TTextEncoder());

protected:
    void Write() override;
    std::string FailureText(const std::string& message) override;
    void WriteRecord(const TExportRecord& rec, std::optional<int> rate) override;
    bool PreviewComplete() override;

private:
    // A dry run: every column's value expression, for every rate an
    // operation of the run can be split by.
    void CheckColumns();
    void PreviewRow();

    struct TColumn {
        // [0] the value expression, [1 + i] for kVatRates[i] with the
        // rate-dependent variables renamed
        std::string Value[1 + kVatRates.size()];
        xls::ColumnType Type = xls::ColumnType::None;
        std::string Name;  // COLNAME, naming a changed text
    };

    // The cell of a column in the current record; value_ keeps its text.
    xls::CellValue Cell(const TColumn& col, size_t slot);

    std::vector<TColumn> columns_;
    std::string value_;
    TTextEncoder cells_{CodePage::Utf8};  // the run's encoder for the text cells
    std::vector<xls::CellValue> row_;
    int64_t rows_ = 0;  // data rows written
    xls::SheetTable* table_ = nullptr;
};

// The XLS writer's entry (see pattern_writer.h for the arguments and result).
ExportOutcome ExportToXLS(const TPatternDocument& pattern, TIBCQueryEx& qrData, int recCount,
                          const std::string& outDir, const std::string& fileName,
                          const TExportProgressEvent& onProgress = {},
                          const TTextEncoder& encoder = TTextEncoder(), TStagedFileSet* staging = nullptr);

}  // namespace lgx
