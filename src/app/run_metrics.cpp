/*
 * Renders a run's report as Prometheus gauges and puts text on disk. RunMetricsText builds
 * everything in memory from the report's fields and totals, giving every sample the same escaped
 * labels. ReplaceMetricsFile knows nothing of metrics: it takes finished text and a path and hands
 * back an error text instead of raising one.
 */
#include "app/run_metrics.h"

#include <cinttypes>
#include <cstdio>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/replacing_file.h"

namespace lgx {

namespace {

// A label value: backslash, double quote and line feed escaped.
std::string LabelValue(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\') out += "\\\\";
        else if (c == '"') out += "\\\"";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

// Integer arithmetic keeps the milliseconds exact: 61005 gives "61.005". Without the zero padding
// it would read "61.5".
std::string Seconds(int64_t ms) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%" PRId64 ".%03d", ms / 1000, static_cast<int>(ms % 1000));
    return buf;
}

// Labels come without braces and with their values already escaped. Each call writes the HELP and
// TYPE lines, so a metric name should pass through here once per text.
void Gauge(std::string& out, const char* name, const char* help, const std::string& labels,
           const std::string& value) {
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " gauge\n";
    out += std::string(name) + "{" + labels + "} " + value + "\n";
}

}  // namespace

std::string RunMetricsText(const TRunReport& r) {
    // Two installations of one computer write files of their own; the label
    // keeps their samples apart in the collector.
    const std::string pattern =
        "installation=\"" + LabelValue(r.Installation) + "\",pattern=\"" + LabelValue(r.Pattern) + "\"";
    std::string out;
    Gauge(out, "ledgrix_last_run_start_timestamp_seconds", "When the last run started, Unix time.", pattern,
          Seconds(r.StartMs));
    Gauge(out, "ledgrix_last_run_end_timestamp_seconds", "When the last run ended, Unix time.", pattern,
          Seconds(r.EndMs));
    Gauge(out, "ledgrix_last_run_duration_seconds", "How long the last run took.", pattern,
          Seconds(r.EndMs - r.StartMs));
    // Written by hand because Gauge would repeat HELP and TYPE for each of the four samples.
    const char* outcome = "ledgrix_last_run_outcome";
    out += std::string("# HELP ") + outcome + " The last run's outcome class: 1 for the class it ended with.\n";
    out += std::string("# TYPE ") + outcome + " gauge\n";
    // Every class gets a sample, so a class that no longer applies drops to 0 instead of
    // vanishing. A new class has to be added to this list.
    for (TOutcomeClass c :
         {TOutcomeClass::Ok, TOutcomeClass::NoData, TOutcomeClass::Error, TOutcomeClass::DeliveryFailed})
        out += std::string(outcome) + "{" + pattern + ",outcome=\"" + std::string(OutcomeClassName(c)) + "\"} " +
               (c == r.Class ? "1" : "0") + "\n";
    Gauge(out, "ledgrix_last_run_records_written", "Records or lines the last run wrote into its files.", pattern,
          std::to_string(r.RecordsWritten()));
    Gauge(out, "ledgrix_last_run_bytes_written", "Bytes of the files the last run wrote.", pattern,
          std::to_string(r.BytesWritten()));
    Gauge(out, "ledgrix_last_run_files_undelivered", "Files the last run's FTP delivery left undelivered.", pattern,
          std::to_string(r.Undelivered()));
    return out;
}

std::string ReplaceMetricsFile(const std::string& path, const std::string& text) {
    const std::string folder = ExtractFilePath(path);
    // A bare file name has no folder to create.
    if (!folder.empty() && !OsForceDirectories(folder)) return OsErrorText(LastOsErrorCode());
    TReplacingFile f;
    // The chain stops at the first step that fails, and the system's error code is read straight
    // after it.
    if (!f.Open(path) || !f.Write(text.data(), text.size()) || !f.Commit()) return OsErrorText(LastOsErrorCode());
    return {};
}

}  // namespace lgx
