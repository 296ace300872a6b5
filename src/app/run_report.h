// The run report: one JSON object on one line per run, appended to a file
// that monitoring reads (by default runs.jsonl in the log folder). The run
// fills the process's report as it goes (pattern, period, departments,
// files, delivery, outcome); the entry completes it at the end and appends
// it. docs/operations.md describes every field.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "delivery/ftp_upload.h"
#include "infra/export_outcome.h"
#include "infra/value.h"

namespace lgx {

// The kinds of run, as the report's "kind" names them.
namespace run_kind {
inline constexpr std::string_view kExport = "export";
inline constexpr std::string_view kImport = "import";    // "-L"
inline constexpr std::string_view kUpdate = "update";    // the self-update replaced the executable
inline constexpr std::string_view kResend = "resend";    // "/RESEND"
inline constexpr std::string_view kCheck = "check";      // "/CHECK"
inline constexpr std::string_view kPreview = "preview";  // "/PREVIEW:N"
}  // namespace run_kind

// A file the run wrote, as the report lists it.
struct TReportedFile {
    std::string Path;
    int64_t Size = -1;   // -1: the file could not be read at report time
    std::string Sha256;  // lower-case hex; empty when it could not be read
    int64_t Records = 0;
};

struct TRunReport {
    std::string Kind{run_kind::kExport};
    int64_t StartMs = 0;
    int64_t EndMs = 0;
    std::string Installation;  // the installation's suffix (ExeSuffix), empty for the plain one
    std::vector<std::string> CommandLine;  // program first, passwords removed
    std::string Pattern;
    std::string PatternKind;  // "TXT", "DBF", "XLS", "XML1C8", "DOCUMENTS" or the pattern's own text
    std::optional<int> ExportCode;  // document-wise patterns
    std::optional<DateTime> PeriodStart;
    std::optional<DateTime> PeriodEnd;
    std::optional<std::vector<int>> Departments;
    std::vector<TReportedFile> Files;
    std::string DeliveryKind;    // "local", "ftp"; empty until the run knows it
    std::string DeliveryTarget;  // the local folder, or the FTP folder's URL without credentials
    std::vector<TFtpFileResult> Delivered;  // per file, FTP only
    bool OutcomeSet = false;
    TOutcomeClass Class = TOutcomeClass::Ok;
    std::string Status;  // as the status entry holds it
    std::string ErrorMessage;
    std::string ErrorStep;
    std::string LogFile;
    // Fields of a run kind of its own (a resend's counts, a check's problem
    // count): merged into the report's "details" object.
    nlohmann::ordered_json Details = nlohmann::ordered_json::object();

    // Records the outcome: class, status text, the failure's message and
    // step. Files are set apart (DescribeFiles).
    void SetOutcome(const ExportOutcome& outcome, const std::string& status);
    // The written files with their sizes and SHA-256 digests, read now.
    void DescribeFiles(const std::vector<TWrittenFile>& files);
    // How many files the delivery left undelivered.
    int Undelivered() const;
    int64_t RecordsWritten() const;
    int64_t BytesWritten() const;
};

// The report of this process.
TRunReport& CurrentRunReport();

// The report as one JSON line, line end included. Text that is not UTF-8 is
// replaced, never an exception.
std::string RunReportLine(const TRunReport& report, const std::string& version, const std::string& host, int pid);

// ISO 8601 local time with milliseconds and the UTC offset:
// "2024-03-11T02:15:04.120+03:00".
std::string IsoLocalTime(int64_t unixMs);

// The process's arguments, program first, without the "pass" switch (alone or
// as "-pass:<value>") and everything after it.
std::vector<std::string> ArgsWithoutPasswords(const std::vector<std::string>& args);

}  // namespace lgx
