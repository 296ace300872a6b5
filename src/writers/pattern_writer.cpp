/*
 * Runs one export from a pattern and a query, and turns its result or failure into an
 * ExportOutcome. Export sets up the state of the run and calls the derived class's Write, which
 * can use ForEachRecord to walk the query; that finds the pattern object of each row and calls
 * WriteRecord once, or once per VAT rate. In a dry run a failing row is reported as a problem and
 * the walk goes on. The rest serves the derived writers: file names, expression checks and the
 * renaming of rate-dependent variables.
 */
#include "writers/pattern_writer.h"

#include <algorithm>

#include "infra/errors.h"
#include "infra/format.h"
#include "infra/text_utils.h"
#include "infra/utils.h"
#include "pattern/export_types_tables.h"

namespace lgx {

namespace {

// Column text for a failure message; a missing column gives an empty text.
std::string ColumnText(TIBCQueryEx& q, const char* name) {
    TField* f = q.FindField(name);
    return f ? f->AsString() : std::string();
}

// The current record as a check names it: its document number and date.
std::string RecordTitle(TIBCQueryEx& q) {
    std::string s = "ДокНом " + ColumnText(q, "DocNo");
    if (TField* f = q.FindField("DocDAte"); f && !f->IsNull()) s += " от " + DateToStr(f->AsDateTime());
    return s;
}

// The result columns of the amounts at one rate: the column of every
// rate-dependent variable that exists for the rate, rates themselves left out.
std::vector<std::string> AmountColumns(int rate) {
    // Joins each base name with the rate and looks the result up in aParams: a base N at rate 18
    // gives the column of "N18". An entry whose field is "0" has no column and is skipped.
    std::vector<std::string> columns;
    const std::string suffix = std::to_string(rate);
    for (std::string_view base : sumParams) {
        if (base == "СтавкаНДС") continue;
        const std::string name = std::string(base) + suffix;
        for (const TParams& p : aParams)
            if (p.name == name && p.field != "0") columns.emplace_back(p.field);
    }
    return columns;
}

// True at the first column with a non-zero amount; missing and null columns count as no amount.
// Decimal columns are tested by their mantissa, which needs no conversion to floating point.
bool HoldsAmount(TIBCQueryEx& q, const std::vector<std::string>& columns) {
    for (const std::string& name : columns) {
        TField* f = q.FindField(name);
        if (!f || f->IsNull()) continue;
        if (f->DataType() == TFieldType::ftFMTBcd ? f->AsDecimal().mantissa != 0 : f->AsFloat() != 0.0) return true;
    }
    return false;
}

}  // namespace

// Rates 0 and 10 are in every result. 18 joins when the row has an amount at 18; 20 joins when it
// has one at 20, or when there is none at 18. A row without either gives 0, 10, 20; a row with
// both gives 0, 10, 18, 20. The column lists are built at the first call and kept, so aParams must
// be filled before it.
std::vector<int> VatRatesOf(TIBCQueryEx& qrData) {
    static const std::vector<std::string> at18 = AmountColumns(18);
    static const std::vector<std::string> at20 = AmountColumns(20);
    std::vector<int> rates = {0, 10};
    const bool has18 = HoldsAmount(qrData, at18);
    if (has18) rates.push_back(18);
    if (!has18 || HoldsAmount(qrData, at20)) rates.push_back(20);
    return rates;
}

TPatternWriter::TPatternWriter(TdmExportTypes* types, const TTextEncoder& encoder)
    : given_(types), encoder_(encoder) {}

ExportOutcome TPatternWriter::Export(const TPatternDocument& pattern, TIBCQueryEx& qrData, int recCount,
                                     const std::string& outDir, const std::string& fileName,
                                     const TExportProgressEvent& onProgress) {
    FormatSettingsGuard settings;
    root_ = pattern.Root();
    qrData_ = &qrData;
    recCount_ = recCount;
    // Only the address is kept, so the caller's string must live through the run. The file name is
    // copied instead, because ResolveFileName overwrites it with the full path.
    outDir_ = &outDir;
    fileName_ = fileName;
    records_ = 0;
    recordObject_ = TXmlNode();
    item_ = {};
    onProgress_ = &onProgress;
    objects_.clear();

    ExportOutcome result;
    // The inner try turns standard exceptions into a failure text; the outer one takes everything
    // else, including an exception thrown while the first is being handled. So a failure of the
    // run comes back as an outcome and not as an exception.
    try {
        try {
            types_ = given_ ? given_ : dmExportTypes;
            if (!types_) throw ELgxError("Модуль выражений выгрузки не создан");
            Write();
            result = ExportOutcome::Done(std::string(kExportSuccess) + fileName_, {{fileName_, records_}}, fileName_);
        } catch (const std::exception& e) {
            const std::string message = e.what();
            // The failure that ends a dry run is a problem (once: a compile
            // error the check has found already ends it too).
            if (dry_) {
                std::string object = recordObject_ ? ObjectTitle(recordObject_) : root_.ReadAttrStrDef("NAME", "");
                Problems().Report({std::move(object), std::string(item_), 0, 0, message});
            }
            std::string text;
            try {
                // Building this text reads columns of the current row and may itself throw; the
                // plain message is then used without the row.
                text = FailureText(message);
            } catch (...) {
                text = AsFailureText(message);
            }
            result = ExportOutcome::Failure(outcome_step::kWrite, std::move(text));
        }
    } catch (...) {
        result = ExportOutcome::Failure(outcome_step::kWrite, "Ошибка : неизвестная ошибка выгрузки");
    }
    // Reached after success and failure alike, so no pattern node or callback pointer of this run
    // is left for the next one.
    objects_.clear();
    onProgress_ = nullptr;
    recordObject_ = TXmlNode();
    item_ = {};
    faultyFields_.clear();
    return result;
}

std::string TPatternWriter::FailureText(const std::string& message) {
    if (HasRecordContext(message)) return "Ошибка : Строка " + RecordContext() + " : " + message;
    return AsFailureText(message);
}

// The row is named only when the query is open and has rows, and not when the message says that
// the user interrupted the run.
bool TPatternWriter::HasRecordContext(const std::string& message) {
    return qrData_ && qrData_->Active() && qrData_->RecordCount() > 0 &&
           message.find("прервано пользователем") == std::string::npos;
}

std::string TPatternWriter::RecordContext() {
    TIBCQueryEx& q = *qrData_;
    return "Doctype=" + ColumnText(q, "DocType") + " DocDate=" + ColumnText(q, "DocDAte") +
           " Doc_ID=" + ColumnText(q, "Doc_ID") + " DocNo=" + ColumnText(q, "DocNo");
}

// A name given by the caller wins over the pattern's. Call it once per run: the result replaces
// fileName_, and a second call would put the directory in front of it again.
std::string TPatternWriter::ResolveFileName() {
    const std::string name = fileName_.empty() ? PatternFileName() : fileName_;
    fileName_ = NormalDir(*outDir_) + name;
    return fileName_;
}

std::string TPatternWriter::PatternFileName() {
    const std::string value = Types().ParseExpression(root_.ReadAttrStrDef("FILENAME", ""));
    // On purpose refused, not cleaned: "../../x.txt" would become the hidden "....x.txt".
    CheckBareFileName(value, "FILENAME схемы");
    std::string name = DeleteFileNameChars(value);
    // Tested after the cleaning, so a name made up only of removed characters counts as missing
    // too.
    if (name.empty()) throw ELgxError("Не указан файл для выгрузки данных");
    return name;
}

// The pattern is searched once per OBJID and the entry reused for later rows. An unknown OBJID
// throws before anything is stored, so each row that has it fails anew.
const TPatternWriter::TObjectEntry& TPatternWriter::ObjectFor(const std::string& objId) {
    if (auto it = objects_.find(objId); it != objects_.end()) return it->second;
    TXmlNode obj = root_.NodeByName("ОбъектыВыгрузки").NodeByAttrValue("OBJID", objId);
    if (!obj) throw ELgxError("Не найден объект выгрузки : " + objId);
    TObjectEntry e;
    e.Object = obj;
    e.Operation = obj.NodeByNameEx("Операция");
    e.SplitByVat = SplitsByVat(e.Operation);
    return objects_.emplace(objId, e).first->second;
}

void TPatternWriter::ForEachRecord() {
    TIBCQueryEx& q = *qrData_;
    q.First();
    // An empty result is no error: it ends here, before any column is looked up.
    if (q.Eof()) return;
    TField& objField = q.FieldByName("OBJ_ID");
    // This column is optional; without it, or with a null in it, no row is a total.
    TField* totalField = q.FindField("DOC_TOTAL");
    TExportRecord rec;
    auto write = [&] {
        const TObjectEntry& obj = ObjectFor(objField.AsString());
        rec.Object = obj.Object;
        rec.Operation = obj.Operation;
        rec.SplitByVat = obj.SplitByVat;
        rec.IsTotal = totalField && !totalField->IsNull() && totalField->AsInteger() == 2;
        recordObject_ = rec.Object;
        BeginRecord(rec);
        if (rec.SplitByVat) {
            for (int rate : VatRatesOf(q)) WriteRecord(rec, rate);
        } else {
            WriteRecord(rec, std::nullopt);
        }
    };
    for (; !q.Eof(); q.Next()) {
        ++rec.RecNo;
        if (!dry_) {
            // An exception here leaves the loop and ends the export at the first failing row.
            write();
        } else {
            // A dry run goes on after a record that fails, as the next export
            // would once the record is mended.
            try {
                write();
            } catch (const std::exception& e) {
                ReportRecordFailure({}, {}, e.what());
            }
        }
        // Counts query rows, not WriteRecord calls: a row split into rates 0, 10 and 20 adds one.
        records_ = rec.RecNo;
        if (*onProgress_) (*onProgress_)(recCount_, static_cast<int>(rec.RecNo), "100");
        if (dry_ && dry_->PreviewRecords > 0 && PreviewComplete()) break;
    }
    // Not reached when an exception leaves the loop, so Export can still name the object of the
    // failing row.
    recordObject_ = TXmlNode();
}

std::string TPatternWriter::ObjectTitle(TXmlNode object) const {
    return object.Name() + " (OBJID " + object.ReadAttrStrDef("OBJID", "") + ")";
}

// For dry runs only, as dry_ must be set. Objects refused by the Included filter and objects
// without an operation are passed over.
void TPatternWriter::ForEachOperation(const std::function<void(TXmlNode object, TXmlNode operation)>& f) {
    for (TXmlNode obj : root_.NodeByName("ОбъектыВыгрузки").Elements()) {
        if (dry_->Included && !dry_->Included(obj)) continue;
        if (TXmlNode op = obj.NodeByName("Операция")) f(obj, op);
    }
}

// Problems are first collected apart, so that object and field can be filled in before they are
// reported. Once a field is found faulty it is skipped for the other objects as well, and
// ReportRecordFailure leaves out its failures on rows.
void TPatternWriter::CheckText(const std::string& object, const std::string& field, std::string_view text) {
    if (std::find(faultyFields_.begin(), faultyFields_.end(), field) != faultyFields_.end()) return;
    TDiagnostics found(TDiagnostics::TMode::Collect);
    Types().Engine().CheckExpression(text, found);
    if (found.HasProblems()) faultyFields_.push_back(field);
    for (TProblem p : found.Problems()) {
        p.Object = object;
        p.Field = field;
        Problems().Report(std::move(p));
    }
}

// Without a field name the current item_ is used. A fault known for "A/B" also silences row
// failures of "A", but one known for "AB" does not, because the slash must follow the name.
void TPatternWriter::ReportRecordFailure(std::string_view field, std::string value, const std::string& message,
                                         std::string detail) {
    TProblem kind;
    kind.Object = recordObject_ ? ObjectTitle(recordObject_) : std::string();
    kind.Field = std::string(field.empty() ? item_ : field);
    // A field whose expression does not compile fails every record; its
    // problem is the pattern's, found already.
    for (const std::string& f : faultyFields_)
        if (f == kind.Field || (f.size() > kind.Field.size() && f.compare(0, kind.Field.size(), kind.Field) == 0 &&
                                f[kind.Field.size()] == '/'))
            return;
    kind.Message = message;
    // A message that quotes the record's value ("'1' is not a valid date")
    // is one kind of problem whatever the value: the kind leaves it out, the
    // record keeps the whole text.
    if (size_t at; detail.empty() && !value.empty() && (at = message.find(value)) != std::string::npos) {
        // With value "1", the message "'1' is not a valid date" becomes the kind "'…' is not a
        // valid date". Only the first occurrence is replaced, and a detail given by the caller
        // leaves the message untouched.
        detail = message;
        kind.Message.replace(at, value.size(), "…");
    }
    Problems().ReportRecord(std::move(kind), {RecordTitle(*qrData_), std::move(value), std::move(detail)});
}

bool SplitsByVat(TXmlNode operation) { return operation.ReadAttrStrDef("ДелитьОперациюПоНДС", "") == "ДА"; }

// Renames each rate-dependent variable for the rate: for a listed name N and rate 10, "[N]*[N]"
// becomes "[N10]*[N10]". The brackets are part of the search key, so a longer name that starts
// with N is not touched.
std::string FixValueNds(std::string_view value, int rate) {
    std::string s(value);
    if (s.find('[') == std::string::npos) return s;
    const std::string suffix = std::to_string(rate);
    for (std::string_view name : sumParams) {
        std::string key;
        key.reserve(name.size() + 2);
        key.append("[").append(name).append("]");
        size_t p = s.find(key);
        if (p == std::string::npos) continue;
        std::string with = "[" + std::string(name) + suffix + "]";
        while (p != std::string::npos) {
            s.replace(p, key.size(), with);
            p = s.find(key, p + with.size());
        }
    }
    return s;
}

std::string DeleteFileNameChars(std::string_view name) {
    static const TCharSet chars = MakeCharSet(ExcludeFileNameChars);
    return DeleteChars(name, chars);
}

// Words count from 1, and a run of separators acts as one: in "a,,b" word 2 is "b" and word 3 is
// empty. The result points into s, so the text behind it must outlive the result.
std::string_view NthWord(std::string_view s, char sep, int n) {
    size_t i = 0;
    for (int k = 1;; ++k) {
        while (i < s.size() && s[i] == sep) ++i;
        if (i == s.size()) return {};
        size_t end = s.find(sep, i);
        if (end == std::string_view::npos) end = s.size();
        if (k == n) return s.substr(i, end - i);
        i = end;
    }
}

}  // namespace lgx
