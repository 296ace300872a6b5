/*
 * Turns a pattern and its query records into one worksheet held in memory, which goes to the file
 * writer at the end. Write reads the settings into columns_ (expressions) and a table (headers and
 * formats), then runs the records. WriteRecord evaluates a row through Cell and appends it to
 * table_, a pointer to a local of Write that is set only while the records run. A dry run takes
 * the same path, but gathers column failures and checks the sheet without saving it.
 */
#include "writers/xls_writer.h"

#include <algorithm>

#include "infra/errors.h"
#include "infra/format.h"
#include "infra/setting_int.h"
#include "writers/xls/xls_file_writer.h"

namespace lgx {

TBuhXlsWriter::TBuhXlsWriter(TdmExportTypes* types, const TTextEncoder& encoder) : TPatternWriter(types, encoder) {}

ExportOutcome ExportToXLS(const TPatternDocument& pattern, TIBCQueryEx& qrData, int recCount,
                          const std::string& outDir, const std::string& fileName,
                          const TExportProgressEvent& onProgress, const TTextEncoder& encoder,
                          TStagedFileSet* staging) {
    TBuhXlsWriter writer(nullptr, encoder);
    writer.SetStaging(staging);
    return writer.Export(pattern, qrData, recCount, outDir, fileName, onProgress);
}

void TBuhXlsWriter::Write() {
    // Clears the state on an exception too; a leftover table_ would make PreviewComplete read a
    // destroyed table.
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
    const int headerRow = SettingIntOf<int>(sheetNode.ReadAttrStrDef("ПерваяСтрокаДанных", ""),
                                            "атрибута ПерваяСтрокаДанных узла Лист");
    const int firstColumn = SettingIntOf<int>(sheetNode.ReadAttrStrDef("ПерваяКолонкаДанных", ""),
                                              "атрибута ПерваяКолонкаДанных узла Лист");

    std::vector<xls::TableColumn> tableColumns;
    bool formatsFailed = false;
    for (TXmlNode c : colsNode.Elements()) {
        TColumn col;
        col.Name = c.ReadAttrStrDef("COLNAME", "");
        col.Value[0] = c.ReadAttrStrDef("COLVALUE", "");
        for (size_t r = 0; r < kVatRates.size(); ++r) col.Value[1 + r] = FixValueNds(col.Value[0], kVatRates[r]);
        col.Type = xls::ColumnTypeFromName(c.ReadAttrStrDef("COLTYPE", ""));
        try {
            tableColumns.push_back(xls::TableColumn::FromPattern(col.Name, c.ReadAttrStrDef("COLFORMAT", "")));
        } catch (const std::exception& e) {
            // A dry run names every column whose format the writer cannot use.
            if (!DryRun()) throw;
            // The column still joins columns_ so that its expressions are checked, though
            // tableColumns now lacks it. The two lists no longer match by index, so no sheet may
            // be built from them.
            formatsFailed = true;
            Problems().Report({Root().ReadAttrStrDef("NAME", ""), col.Name, 0, 0, e.what()});
        }
        columns_.push_back(std::move(col));
    }
    if (DryRun()) {
        CheckColumns();
        if (formatsFailed) return;  // the export stops at the first of them
    }

    xls::Sheet sheet(sheetNode.ReadAttrStrDef("НазваниеЛиста", ""));
    // One header row plus one row per record: 100 records and 5 columns reserve 505 cells. A
    // negative count is taken as 0; records split by rate add rows beyond this estimate.
    sheet.Reserve((static_cast<size_t>(std::max(RecCount(), 0)) + 1) * columns_.size());
    xls::SheetTable table(sheet, headerRow, firstColumn, std::move(tableColumns));
    table_ = &table;
    ForEachRecord();
    table_ = nullptr;
    if (DryRun())
        xls::CheckXlsFile(sheet);
    else
        xls::WriteXlsFile(sheet, FileName(), Staging());
}

void TBuhXlsWriter::CheckColumns() {
    bool split = false;
    ForEachOperation([&](TXmlNode, TXmlNode op) { split = split || SplitsByVat(op); });
    const std::string pattern = Root().ReadAttrStrDef("NAME", "");
    for (const TColumn& col : columns_) {
        CheckText(pattern, col.Name, col.Value[0]);
        if (split)
            for (size_t r = 0; r < kVatRates.size(); ++r) CheckText(pattern, col.Name, col.Value[1 + r]);
    }
}

// Before the records run table_ is null and the answer is false. Once it is set, DryRun() is
// dereferenced, so the call then needs a dry run.
bool TBuhXlsWriter::PreviewComplete() { return table_ && table_->RowCount() >= DryRun()->PreviewRecords; }

void TBuhXlsWriter::PreviewRow() {
    const TWriterDryRun& dry = *DryRun();
    // The row is already in the table, so the count includes it: with PreviewRecords 3, rows 1 to
    // 3 are shown and the fourth is not.
    if (table_->RowCount() > dry.PreviewRecords) return;
    dry.Preview("Запись " + std::to_string(table_->RowCount()));
    for (size_t i = 0; i < columns_.size() && i < row_.size(); ++i) {
        const xls::CellValue& v = row_[i];
        std::string shown;
        switch (v.kind) {
            case xls::CellKind::Empty: break;
            case xls::CellKind::Text: shown = v.text; break;
            case xls::CellKind::Number: shown = ValueToStr(Value(v.number)); break;
            case xls::CellKind::Date: shown = DateToStr(DateTime{v.number}); break;
            case xls::CellKind::DateTime: shown = ValueToStr(Value(DateTime{v.number})); break;
        }
        dry.Preview("  " + columns_[i].Name + " = " + shown);
    }
}

std::string TBuhXlsWriter::FailureText(const std::string& message) {
    if (HasRecordContext(message)) return "Ошибка : Строка " + RecordContext() + " : " + message;
    return "Ошибка :" + message;
}

void TBuhXlsWriter::WriteRecord(const TExportRecord&, std::optional<int> rate) {
    // Without a rate, or with one not in kVatRates, slot 0 picks the expression as written; a rate
    // equal to kVatRates[1] picks slot 2.
    size_t slot = 0;
    if (rate) {
        for (size_t r = 0; r < kVatRates.size(); ++r)
            if (kVatRates[r] == *rate) slot = 1 + r;
    }
    row_.clear();
    // Counted before the cells because Cell passes this number to the encoder. Failed rows count
    // too, so it can run ahead of the table's RowCount.
    ++rows_;
    bool failed = false;
    for (const TColumn& col : columns_) {
        if (!DryRun()) {
            row_.push_back(Cell(col, slot));
            continue;
        }
        // A dry run evaluates every column, so one row shows every faulty one.
        try {
            row_.push_back(Cell(col, slot));
        } catch (const std::exception& e) {
            failed = true;
            ReportRecordFailure(col.Name, std::move(value_), e.what());
        }
    }
    // A row lacking a cell would shift later values under the wrong headers, so it reaches neither
    // the sheet nor the preview.
    if (failed) return;
    table_->AddRow(row_);
    if (DryRun() && DryRun()->Preview) PreviewRow();
}

xls::CellValue TBuhXlsWriter::Cell(const TColumn& col, size_t slot) {
    // Cleared first so that a failing expression is not reported with the previous column's text.
    value_.clear();
    value_ = Types().ParseExpression(col.Value[slot]);
    // A workbook holds every character; the encoder meets a bad sequence.
    if (col.Type == xls::ColumnType::Text) value_ = cells_.Encode(value_, {col.Name, rows_});
    return xls::FormatStr(value_, col.Type);
}

}  // namespace lgx
