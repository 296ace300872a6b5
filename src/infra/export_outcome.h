// What an export ended with: the typed outcome that the pattern writers, the
// customer exporters, the two dispatchers and the run hand upwards, and from
// which the status entry is written.
//
// On purpose the outcome, never its text, says whether the export failed: a
// result text holds paths and names (an output folder called "Ошибка", a
// customer's name) that must not turn a good run into a failure. The message
// stays the result text the log and the status entry show.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lgx {

// The kinds of outcome, as a run report records them.
enum class TOutcomeClass {
    Ok,             // the export ran and wrote what it had
    NoData,         // there was nothing to export
    Error,          // a step failed
    DeliveryFailed  // the files were written but not delivered
};

// "ok", "no_data", "error", "delivery_failed".
std::string_view OutcomeClassName(TOutcomeClass c);

// The short names of the steps an outcome can fail in.
namespace outcome_step {
inline constexpr std::string_view kUpdate = "update";          // the self-update check before the run
inline constexpr std::string_view kImport = "import";          // "-L": storing a pattern file
inline constexpr std::string_view kSettings = "settings";      // parameters, pattern, settings, departments
inline constexpr std::string_view kGoodsReports = "goods_reports";
inline constexpr std::string_view kSelection = "selection";    // the data to export: query, checks, none where needed
inline constexpr std::string_view kFormat = "format";          // the pattern's output format
inline constexpr std::string_view kPrepare = "prepare";        // setting up a customer exporter's queries
inline constexpr std::string_view kExporter = "exporter";      // the export code's exporter
inline constexpr std::string_view kWrite = "write";            // a writer or a customer exporter writing
inline constexpr std::string_view kStatus = "status";          // the status entry
inline constexpr std::string_view kDelivery = "delivery";      // the upload of the files
inline constexpr std::string_view kCheck = "check";            // a check of the pattern found problems
}  // namespace outcome_step

// One file an export wrote, with the number of records exported into it
// (result rows for the pattern writers, query rows for the customer
// exporters).
struct TWrittenFile {
    std::string Path;
    int64_t Records = 0;

    bool operator==(const TWrittenFile&) const = default;
};

struct ExportOutcome {
    TOutcomeClass Class = TOutcomeClass::Ok;
    std::vector<TWrittenFile> Files;  // in the order written
    // What the run records as its output file: the written file's path, or
    // the name a customer exporter gives for the several files it wrote.
    std::string OutputName;
    // The result text, as the log and the status entry show it.
    std::string Message;
    // The step that failed (outcome_step); empty unless the outcome failed.
    std::string FailedStep;
    // Lines the log shows before the message: the files a set of files put
    // in place, warnings about files of an earlier run beside them.
    std::vector<std::string> Notes;

    // A finished export and what it wrote.
    static ExportOutcome Done(std::string message, std::vector<TWrittenFile> files = {},
                              std::string outputName = {});
    // Nothing to export, which is no failure (a customer exporter's empty period).
    static ExportOutcome NoData(std::string message);
    // A failure in a step. The class is Error unless given: NoData for an
    // export that needs data and found none, DeliveryFailed for the upload.
    static ExportOutcome Failure(std::string_view step, std::string message,
                                 TOutcomeClass cls = TOutcomeClass::Error);

    // An error or a failed delivery always fails; no data fails when a step
    // that needs data named itself (FailedStep).
    bool Failed() const;

    // The outcome of the next department (or part) after this one: the
    // messages joined with ". " (an empty message takes the next one as it
    // is), the files of both, the next output name when it has one, and the
    // class and failed step of the graver of the two.
    void Append(ExportOutcome next);
    // The next outcome replaces this one's message, class and failed step;
    // the files already written (and the notes) stay listed.
    void Supersede(ExportOutcome next);
};

// Whether a failure's text already names the error ("ОШИБКА" in any case).
// Wording only: whether something failed is never read from a text.
bool NamesError(std::string_view text);
// A failure text that is sure to read as one: the message itself when it
// names the error, else "Ошибка : " + message.
std::string AsFailureText(const std::string& message);

// The output name of several files: their paths joined by ", ", in the
// order written.
std::string FileListName(const std::vector<TWrittenFile>& files);

}  // namespace lgx
