#include "writers/dbf_writer.h"

#include "infra/errors.h"
#include "infra/format.h"
#include "infra/utils.h"
#include "pattern/expr/value_format.h"
#include "writers/dbf_field_defs.h"

namespace lgx {

namespace {

// Posted records are collected up to this size and written together; the
// table stays consistent after every batch.
constexpr size_t kWriteBuffer = 64 * 1024;

// Every element named "R" below node, at any depth, in document order.
void CollectR(TXmlNode node, std::vector<TXmlNode>& out) {
    for (TXmlNode child : node.Elements()) {
        // A matching element is still searched, so an "R" inside another "R" is collected too,
        // after its parent.
        if (child.Name() == "R") out.push_back(child);
        CollectR(child, out);
    }
}

}  // namespace

TBuhDbfWriter::TBuhDbfWriter(TdmExportTypes* types, const TTextEncoder& encoder) : TPatternWriter(types, encoder) {}

ExportOutcome ExportToDBF(const TPatternDocument& pattern, TIBCQueryEx& qrData, int recCount,
                          const std::string& outDir, const std::string& fileName,
                          const TExportProgressEvent& onProgress, const TTextEncoder& encoder,
                          TStagedFileSet* staging) {
    TBuhDbfWriter writer(nullptr, encoder);
    writer.SetStaging(staging);
    return writer.Export(pattern, qrData, recCount, outDir, fileName, onProgress);
}

void TBuhDbfWriter::Write() {
    // The prepared texts are released on every way out; a table that did not
    // reach Commit is dropped, so a failed run leaves the previous file as it was.
    struct Release {
        TBuhDbfWriter& w;
        ~Release() {
            try {
                w.table_.Close();
            } catch (...) {
            }
            w.table_.ClearFields();
            w.keys_.clear();
            w.rows_.clear();
            w.opers_.clear();
        }
    } release{*this};
    keys_.clear();
    rows_.clear();
    opers_.clear();

    Data().First();
    TXmlNode params = Root().NodeByNameEx("ПараметрыВыгрузки");
    PreparefDbf(params);
    CollectValueRows(params.NodeByName("ФайлОпераций"));
    if (DryRun()) {
        CheckValues();
        // The export stops at the first faulty field: no record of this
        // table would be written.
        if (fieldsFailed_) return;
    }

    ForEachRecord();
    table_.Commit(Staging());
}

void TBuhDbfWriter::CheckValues() {
    const std::string pattern = Root().ReadAttrStrDef("NAME", "");
    // A field left out for a faulty definition is no second problem.
    for (const TValueRow& row : rows_)
        if (row.Field < 0 && !fieldsFailed_)
            Problems().Report({pattern, row.FName, 0, 0, "В структуре файла не найдено поле " + row.FName});
    ForEachOperation([&](TXmlNode obj, TXmlNode op) {
        const TOperValues& v = ValuesFor(op, false);
        const bool split = SplitsByVat(op);
        const std::string title = ObjectTitle(obj);
        for (size_t i = 0; i < rows_.size(); ++i) {
            if (split && v.Value[0][i] == "[СтавкаНДС]") continue;  // the rate itself
            for (size_t slot = split ? 1 : 0; slot < (split ? 1 + kVatRates.size() : 1); ++slot)
                CheckText(title, rows_[i].FName, v.Value[slot][i]);
        }
    });
}

void TBuhDbfWriter::PreparefDbf(TXmlNode params) {
    try {
        CreateTable(params);
    } catch (const std::exception& e) {
        throw ELgxError(std::string("Создание Dbf файла : ") + e.what());
    }
}

void TBuhDbfWriter::CreateTable(TXmlNode params) {
    const std::string name = FileName().empty() ? PatternFileName() : FileName();
    TXmlNode fileOps = params.NodeByName("ФайлОпераций");
    if (!fileOps) throw ELgxError("Не найден узел \"ФайлОпераций\"");
    const std::string path = NormalDir(OutDir()) + name;

    TXmlNode fileType = params.NodeByNameEx("ТипФайла");
    const int level = fileType.ReadAttrIntDef("LEVEL", 3);
    const int language = fileType.ReadAttrIntDef("LANGUAGE", 101);

    table_.Close();
    table_.ClearFields();
    table_.SetFileName(path);
    table_.SetVersion(DbfVersionFromLevel(level));
    table_.SetEncoder(Encoder(), language != 201);
    table_.SetWriteBuffer(kWriteBuffer);
    table_.SetReplaceOnCommit(true);
    table_.SetDryRun(DryRun() != nullptr);

    TDiagnostics firstRaises;  // the export ends at the first faulty field
    TDiagnostics& fieldProblems = DryRun() ? Problems() : firstRaises;
    const size_t before = fieldProblems.Problems().size();
    for (const TDbfPatternField& f : ReadDbfFieldDefs(fileOps, level, fieldProblems)) {
        table_.AddField(f.def);
        if (f.key) keys_.push_back(f.def.name);
    }
    fieldsFailed_ = fieldProblems.Problems().size() != before;

    table_.Create();
    FileName() = path;
}

void TBuhDbfWriter::CollectValueRows(TXmlNode fileOps) {
    std::vector<TXmlNode> rs;
    CollectR(fileOps, rs);
    if (rs.empty()) throw ELgxError("Не задано ни одного поля для выгрузки");
    // Indexed like the table's columns, so key names are looked up once here and not again for
    // every record.
    std::vector<bool> isKey(static_cast<size_t>(table_.FieldCount()), false);
    for (const std::string& k : keys_) isKey[static_cast<size_t>(table_.FieldIndex(k))] = true;
    for (TXmlNode r : rs) {
        TValueRow row;
        row.FName = r.ReadAttrStrDef("FNAME", "");
        row.FValue = r.ReadAttrStrDef("FVALUE", "");
        // An unknown name is not refused here: the row keeps -1, and WriteOperation raises the
        // error when it reaches that row.
        row.Field = table_.FindField(row.FName);
        row.Key = row.Field >= 0 && isKey[static_cast<size_t>(row.Field)];
        rows_.push_back(std::move(row));
    }
}

// Cached by the address of the operation's XML node and the total flag, so parameters are
// substituted once per pair. Addresses identify nodes only while the pattern document lives, which
// is why the cache is emptied with each run. The returned reference survives later insertions, as
// std::map does not move its elements.
const TBuhDbfWriter::TOperValues& TBuhDbfWriter::ValuesFor(TXmlNode oper, bool total) {
    const auto key = std::make_pair(static_cast<const void*>(oper.Raw().internal_object()), total);
    if (auto it = opers_.find(key); it != opers_.end()) return it->second;
    TOperValues v;
    for (const TValueRow& row : rows_) {
        std::string value = Types().ConvertOperParam(oper.Raw(), row.FValue, total);
        for (size_t r = 0; r < kVatRates.size(); ++r) v.Value[1 + r].push_back(FixValueNds(value, kVatRates[r]));
        // Comes last because the move empties value, which the loop above still reads.
        v.Value[0].push_back(std::move(value));
    }
    return opers_.emplace(key, std::move(v)).first->second;
}

void TBuhDbfWriter::WriteRecord(const TExportRecord& rec, std::optional<int> rate) {
    WriteOperation(ValuesFor(rec.Operation, rec.IsTotal), rate);
}

void TBuhDbfWriter::WriteOperation(const TOperValues& values, std::optional<int> rate) {
    size_t slot = 0;
    if (rate) {
        for (size_t r = 0; r < kVatRates.size(); ++r)
            if (kVatRates[r] == *rate) slot = 1 + r;
    }
    table_.Append();
    bool failed = false;
    try {
        for (size_t i = 0; i < rows_.size(); ++i) {
            if (!DryRun()) {
                if (!SetField(i, values, slot, rate)) return;
                continue;
            }
            // A dry run sets every field, so one record shows every faulty one.
            try {
                if (!SetField(i, values, slot, rate)) return;
            } catch (const std::exception& e) {
                failed = true;
                ReportRecordFailure(rows_[i].FName, {}, e.what());
            }
            if (!table_.Editing()) {
                failed = true;  // the field's value was refused (reported by SetField)
                table_.Append();
            }
        }
    } catch (...) {
        // A record that failed half-way is never written.
        if (table_.Editing()) table_.Cancel();
        throw;
    }
    if (failed) {
        table_.Cancel();
        return;
    }
    table_.Post();
    if (DryRun() && DryRun()->Preview) PreviewRecord();
}

bool TBuhDbfWriter::SetField(size_t i, const TOperValues& values, size_t slot, std::optional<int> rate) {
    const TValueRow& row = rows_[i];
    if (row.Field < 0) throw ELgxError("В структуре файла не найдено поле " + row.FName);
    // The rate itself, when the value is nothing but the rate variable.
    if (rate && values.Value[0][i] == "[СтавкаНДС]") {
        table_.SetText(row.Field, std::to_string(*rate));
        return true;
    }
    const std::string text = Types().ParseExpression(values.Value[slot][i]);
    try {
        table_.SetText(row.Field, text);
    } catch (const std::exception& e) {
        const std::string message = "Не определено значение для поля " + row.FName + ". Проверьте схему выгрузки.";
        if (!DryRun()) throw ELgxError(message);
        ReportRecordFailure(row.FName, text, message, e.what());
        return true;  // the table dropped the record: the caller sees it
    }
    // A zero amount in a key field drops the record.
    if (row.Key && !table_.IsBlank(row.Field) && table_.AsFloat(row.Field) == 0) {
        table_.Cancel();
        return false;
    }
    return true;
}

bool TBuhDbfWriter::PreviewComplete() { return table_.RecordCount() >= DryRun()->PreviewRecords; }

void TBuhDbfWriter::PreviewRecord() {
    const TWriterDryRun& dry = *DryRun();
    if (table_.RecordCount() > dry.PreviewRecords) return;
    dry.Preview("Запись " + std::to_string(table_.RecordCount()));
    for (int i = 0; i < table_.FieldCount(); ++i) dry.Preview("  " + table_.Field(i).name + " = " + table_.FieldText(i));
}

}  // namespace lgx
