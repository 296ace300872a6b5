#include "writers/xls_writer.h"

#include <algorithm>

#include "infra/errors.h"
#include "infra/format.h"
#include "writers/xls/xls_file_writer.h"

namespace lgx {

TBuhXlsWriter::TBuhXlsWriter(TdmExportTypes* types, const TTextEncoder& encoder) : TPatternWriter(types, encoder) {}

ExportOutcome ExportToXLS(const TPatternDocument& pattern, TIBCQueryEx& qrData, int recCount,
                          const std::string& outDir, const std::string& fileName,
                          const TExportProgressEvent& onProgress, const TTextEncoder& encoder) {
    TBuhXlsWriter writer(nullptr, encoder);
    return writer.Export(pattern, qrData, recCount, outDir, fileName, onProgress);
}

void TBuhXlsWriter::Write() {
    struct Release {
        TBuhXlsWriter& w;
        ~Release() {
            w.columns_.clear();
            w.row_.clear();
            w.table_ = nullptr;
        }
    } release{*this};
    columns_.clear();
    rows_ = 0;
    cells_ = Encoder().WithPage(CodePage::Utf8);

    ResolveFileName();
    TXmlNode params = Root().NodeByNameEx("ПараметрыВыгрузки");
    TXmlNode colsNode = params.NodeByNameEx("Колонки");
    TXmlNode sheetNode = params.NodeByNameEx("Лист");
    // Both numbers are required: a missing one is the conversion error of "".
    const int headerRow = static_cast<int>(StrToInt(sheetNode.ReadAttrStrDef("ПерваяСтрокаДанных", "")));
    const int firstColumn = static_cast<int>(StrToInt(sheetNode.ReadAttrStrDef("ПерваяКолонкаДанных", "")));

    std::vector<xls::TableColumn> tableColumns;
    for (TXmlNode c : colsNode.Elements()) {
        TColumn col;
        col.Value[0] = c.ReadAttrStrDef("COLVALUE", "");
        for (size_t r = 0; r < kVatRates.size(); ++r) col.Value[1 + r] = FixValueNds(col.Value[0], kVatRates[r]);
        col.Type = xls::ColumnTypeFromName(c.ReadAttrStrDef("COLTYPE", ""));
        col.Name = c.ReadAttrStrDef("COLNAME", "");
        columns_.push_back(std::move(col));
        tableColumns.push_back(
            xls::TableColumn::FromPattern(c.ReadAttrStrDef("COLNAME", ""), c.ReadAttrStrDef("COLFORMAT", "")));
    }

    xls::Sheet sheet(sheetNode.ReadAttrStrDef("НазваниеЛиста", ""));
    sheet.Reserve((static_cast<size_t>(std::max(RecCount(), 0)) + 1) * columns_.size());
    xls::SheetTable table(sheet, headerRow, firstColumn, std::move(tableColumns));
    table_ = &table;
    ForEachRecord();
    table_ = nullptr;
    xls::WriteXlsFile(sheet, FileName());
}

std::string TBuhXlsWriter::FailureText(const std::string& message) {
    if (HasRecordContext(message)) return "Ошибка : Строка " + RecordContext() + " : " + message;
    return "Ошибка :" + message;
}

void TBuhXlsWriter::WriteRecord(const TExportRecord&, std::optional<int> rate) {
    size_t slot = 0;
    if (rate) {
        for (size_t r = 0; r < kVatRates.size(); ++r)
            if (kVatRates[r] == *rate) slot = 1 + r;
    }
    row_.clear();
    ++rows_;
    for (const TColumn& col : columns_) {
        std::string value = Types().ParseExpression(col.Value[slot]);
        // A workbook holds every character; the encoder meets a bad sequence.
        if (col.Type == xls::ColumnType::Text) value = cells_.Encode(value, {col.Name, rows_});
        row_.push_back(xls::FormatStr(value, col.Type));
    }
    table_->AddRow(row_);
}

}  // namespace lgx
