// The pattern-driven writers: TXT (ExportToTXT), XLS (ExportToXLS) and DBF
// (ExportToDBF). All three take the same six arguments and return the
// export's outcome:
//
//   ExportOutcome o = ExportToTXT(pattern, qrData, recCount, outDir, fileName, onProgress);
//   if (o.Failed()) fail(o.Message);   // else o.OutputName is the full path
//
//   pattern   the loaded export pattern
//   qrData    the prepared operations result set (the writer starts at its
//             first record)
//   recCount  number of selected records; handed back to onProgress
//   outDir    output folder (normalised by NormalDir before the name)
//   fileName  the name to use, or empty: the writer names the file from the
//             pattern's "FILENAME"
//   onProgress optional; called after every record with (recCount, record
//             number, "100")
//   staging   optional (the entries' last argument, SetStaging): the file
//             is not put in place but handed, complete, to this set of the
//             run's files, which puts them all in place together
//   result    success: class Ok, the message "Файл сформирован успешно " +
//             full path, the file with the number of result records written
//             into it, OutputName the full path; failure: class Error, step
//             "write", an error text that contains "Ошибка"
//
// Every writer keeps these promises:
//  - it never raises: every failure comes back as the outcome;
//  - the process format settings are restored on every exit;
//  - the expressions are evaluated by the export module TdmExportTypes (the
//    process's dmExportTypes unless another one is given);
//  - text reaches the file through the run's encoder (infra/text_encoder.h,
//    the entries' last argument), taken over with the file's code page, so
//    the encoder's policy decides what becomes of a character the file
//    cannot hold.
//
// A check (/CHECK) or a preview (/PREVIEW) runs the same writer dry
// (SetDryRun): every record is formatted as the export formats it, no file and
// no temporary is written; the problems of the pattern's expressions and of
// every record go to a collecting sink, and a preview hands the first records
// (TXT: lines) as the file would hold them to a callback. The texts the code
// page cannot hold are counted by the encoder's record of changes, as in an
// export.
//
// A writer derives from TPatternWriter and implements Write(); the base owns
// the entry (settings guard, exceptions to failed outcomes), the file-name rule
// (ResolveFileName) and the record loop (ForEachRecord: the export object of
// every record found by its OBJ_ID, its operation element, and the split by
// VAT rate), calling the writer's BeginRecord/WriteRecord hooks.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "delivery/progress_log.h"
#include "infra/db/ibc_query.h"
#include "infra/diagnostics.h"
#include "infra/export_outcome.h"
#include "infra/text_encoder.h"
#include "pattern/export_types.h"
#include "pattern/pattern_document.h"
#include "pattern/xml_node.h"
#include "platform/staged_file_set.h"

namespace lgx {

// How a writer runs when it must write nothing.
struct TWriterDryRun {
    // Every problem of the pattern and of the data; the record loop goes on
    // after a record that fails. Required.
    TDiagnostics* Problems = nullptr;
    // The export objects the run's statement selects (only their expressions
    // are checked); empty: every object.
    std::function<bool(TXmlNode object)> Included;
    // > 0: a preview of that many records (TXT: lines); the record loop ends
    // once they are final, and Preview receives them, one line each.
    size_t PreviewRecords = 0;
    std::function<void(const std::string&)> Preview;
};

class IPatternWriter {
public:
    virtual ~IPatternWriter() = default;
    virtual ExportOutcome Export(const TPatternDocument& pattern, TIBCQueryEx& qrData, int recCount,
                                 const std::string& outDir, const std::string& fileName,
                                 const TExportProgressEvent& onProgress) = 0;
};

// Every rate an operation marked "ДелитьОперациюПоНДС" = "ДА" can be written
// with, in this order. Every rate has its own set of rate-dependent variables;
// which of them a record is written with is VatRatesOf.
inline constexpr std::array<int, 4> kVatRates = {0, 10, 18, 20};

// The rates a record of a split operation is written with: 0 and 10 always,
// 18 when the record holds an amount at 18 %, 20 when it holds one at 20 % or
// none at 18 %. Data before the change of the rate carries 18, later data 20,
// so neither period loses an amount and current data keeps three lines.
std::vector<int> VatRatesOf(TIBCQueryEx& qrData);

// The success text before the full path.
inline constexpr std::string_view kExportSuccess = "Файл сформирован успешно ";

// One record of the result set as the record loop hands it to a writer.
struct TExportRecord {
    int64_t RecNo = 0;       // from 1
    TXmlNode Object;         // export object element of the record's OBJ_ID
    TXmlNode Operation;      // its "Операция"
    bool SplitByVat = false; // "ДелитьОперациюПоНДС" = "ДА"
    bool IsTotal = false;    // a document total row (DOC_TOTAL = 2)
};

class TPatternWriter : public IPatternWriter {
public:
    ExportOutcome Export(const TPatternDocument& pattern, TIBCQueryEx& qrData, int recCount,
                         const std::string& outDir, const std::string& fileName,
                         const TExportProgressEvent& onProgress) final;
    // The next calls run dry (null: export again); dry must outlive them. A
    // failure that ends a dry call is a problem too.
    void SetDryRun(const TWriterDryRun* dry) { dry_ = dry; }
    // The set the written file goes to instead of its place; null: in place at once.
    void SetStaging(TStagedFileSet* staging) { staging_ = staging; }

protected:
    // types: the export module; null means the process's dmExportTypes.
    // encoder: the run's; the writer takes it over with its file's code page.
    TPatternWriter(TdmExportTypes* types, const TTextEncoder& encoder);

    // The writer's work for one call; raises on failure.
    virtual void Write() = 0;
    // Called by ForEachRecord once per record, before its WriteRecord calls.
    virtual void BeginRecord(const TExportRecord& rec) {}
    // Called once per record, or once per VAT rate of a split operation.
    virtual void WriteRecord(const TExportRecord& rec, std::optional<int> rate) {}
    // The result text of a failure with this message. The default:
    // "Ошибка : Строка Doctype=... : " + message with a record to name, else
    // the message (with "Ошибка : " in front when it lacks the word).
    virtual std::string FailureText(const std::string& message);

    // --- shared pieces ---
    // The full output path: the given file name, or PatternFileName(), after
    // the normalised output folder. FileName() receives it.
    std::string ResolveFileName();
    // The pattern's "FILENAME" evaluated: a value with a folder part stops the
    // export naming it (CheckBareFileName), as the run's own file name does;
    // otherwise the characters of ExcludeFileNameChars are deleted ("Не указан
    // файл для выгрузки данных" when nothing is left).
    std::string PatternFileName();
    // From the first record to the end of the result set: export object and
    // operation, BeginRecord, WriteRecord per rate, progress, next.
    void ForEachRecord();
    // A failure can name the current record: the result set is open, holds a
    // record, and the message is not the user's abort.
    bool HasRecordContext(const std::string& message);
    // "Doctype=... DocDate=... Doc_ID=... DocNo=..." of the current record.
    std::string RecordContext();

    // --- dry runs (SetDryRun) ---
    const TWriterDryRun* DryRun() const { return dry_; }
    TDiagnostics& Problems() { return *dry_->Problems; }
    // The preview has its records: the record loop ends. Called after every
    // record of a preview.
    virtual bool PreviewComplete() { return false; }
    // What the writer is evaluating, for the problems of a record (a field,
    // a column, the line template); a text that outlives the record.
    void SetItem(std::string_view item) { item_ = item; }
    // The export object of the current record, as problems name it.
    std::string ObjectTitle(TXmlNode object) const;
    // Calls f(object, operation) for every export object the run selects.
    void ForEachOperation(const std::function<void(TXmlNode object, TXmlNode operation)>& f);
    // Compiles an expression (a literal has nothing to compile) and reports
    // its problems under object and field. A field is one text of the
    // pattern, which every operation gets with its own parameters: once it
    // has a problem, its text of the next operations is not checked again
    // (it would repeat the problem once per operation).
    void CheckText(const std::string& object, const std::string& field, std::string_view text);
    // A problem of the current record, the failure being handled: field (the
    // current item when empty), value, and the reason when it says more.
    void ReportRecordFailure(std::string_view field, std::string value, const std::string& message,
                             std::string detail = {});

    TdmExportTypes& Types() { return *types_; }
    const TTextEncoder& Encoder() const { return encoder_; }
    TXmlNode Root() const { return root_; }
    TIBCQueryEx& Data() { return *qrData_; }
    int RecCount() const { return recCount_; }
    const std::string& OutDir() const { return *outDir_; }
    // The file name of the call, the full path once resolved.
    std::string& FileName() { return fileName_; }
    TStagedFileSet* Staging() const { return staging_; }

private:
    struct TObjectEntry {
        TXmlNode Object;
        TXmlNode Operation;
        bool SplitByVat = false;
    };
    const TObjectEntry& ObjectFor(const std::string& objId);

    TdmExportTypes* given_;           // as constructed; null: dmExportTypes
    TStagedFileSet* staging_ = nullptr;
    TTextEncoder encoder_;
    TdmExportTypes* types_ = nullptr;  // the module of the current call
    TXmlNode root_;
    TIBCQueryEx* qrData_ = nullptr;
    int recCount_ = 0;
    const std::string* outDir_ = nullptr;
    std::string fileName_;
    int64_t records_ = 0;  // result records walked by ForEachRecord
    const TExportProgressEvent* onProgress_ = nullptr;
    std::unordered_map<std::string, TObjectEntry> objects_;
    const TWriterDryRun* dry_ = nullptr;
    std::string_view item_;
    TXmlNode recordObject_;  // the export object of the record being written
    std::vector<std::string> faultyFields_;  // fields CheckText found a problem in
};

// Whether the operation element is split by VAT rate ("ДелитьОперациюПоНДС" = "ДА").
bool SplitsByVat(TXmlNode operation);

// The value expression with every rate-dependent variable (sumParams) renamed
// for the rate: "[НДС]" becomes "[НДС10]" for the rate 10. Exact and
// case-sensitive, in the order of sumParams.
std::string FixValueNds(std::string_view value, int rate);

// The name with the characters of ExcludeFileNameChars deleted.
std::string DeleteFileNameChars(std::string_view name);

// The maximal runs of characters other than sep (empty words skipped), as
// pattern texts are split at "#", "$" and "/".
template <class F>
void ForEachWord(std::string_view s, char sep, F&& f) {
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == sep) ++i;
        if (i == s.size()) break;
        size_t end = s.find(sep, i);
        if (end == std::string_view::npos) end = s.size();
        f(s.substr(i, end - i));
        i = end;
    }
}
// The n-th such word (from 1); empty when there are fewer.
std::string_view NthWord(std::string_view s, char sep, int n);

}  // namespace lgx
