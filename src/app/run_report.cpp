/*
 * Holds the facts of a run in one shared record and renders them as a line of JSON.
 * CurrentRunReport hands out that record; SetOutcome and DescribeFiles fill its outcome and file
 * parts, and the totals are counted from its lists on each call. RunReportLine only reads the
 * record, so whatever it should show has to be set before. DescribeFiles reads sizes and digests
 * from disk at the moment of the call, so the files must still be at their paths then.
 */
#include "app/run_report.h"

#include <cstdio>
#include <filesystem>

#include "app/file_digest.h"
#include "infra/format.h"
#include "infra/settings_keys.h"
#include "infra/text_utils.h"
#include "infra/utils.h"
#include "platform/file_time.h"
#include "platform/fs_path.h"
#include "platform/run_facts.h"

namespace lgx {

namespace {

using json = nlohmann::ordered_json;

// A date of the period: "2024-03-01", with the time when it has one.
std::string IsoDate(DateTime dt) {
    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(dt, y, mo, d, h, mi, s, ms);
    char buf[32];
    // Midnight counts as having no time. Milliseconds are dropped, so a month's end at
    // 23:59:59.999 prints as "2024-03-31T23:59:59".
    if (h == 0 && mi == 0 && s == 0)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, mo, d);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", y, mo, d, h, mi, s);
    return buf;
}

json OrNull(const std::string& s) { return s.empty() ? json(nullptr) : json(s); }

json FilesJson(const std::vector<TReportedFile>& files) {
    json out = json::array();
    for (const auto& f : files)
        out.push_back({{"path", f.Path},
                       {"size", f.Size < 0 ? json(nullptr) : json(f.Size)},
                       {"sha256", OrNull(f.Sha256)},
                       {"records", f.Records}});
    return out;
}

json DeliveryJson(const TRunReport& r) {
    // The shape depends on the kind: null without a delivery, only the folder for "local", and the
    // address with the result of each file for any other kind.
    if (r.DeliveryKind.empty()) return nullptr;
    json d{{"kind", r.DeliveryKind}};
    if (r.DeliveryKind == "local") {
        d["folder"] = r.DeliveryTarget;
        return d;
    }
    d["url"] = r.DeliveryTarget;
    json files = json::array();
    for (const auto& f : r.Delivered)
        files.push_back({{"file", f.File},
                         {"attempts", f.Attempts},
                         {"outcome", f.Delivered ? "delivered" : "failed"},
                         {"error", OrNull(f.Error)}});
    d["files"] = std::move(files);
    d["undelivered"] = r.Undelivered();
    return d;
}

}  // namespace

void TRunReport::SetOutcome(const ExportOutcome& outcome, const std::string& status) {
    OutcomeSet = true;
    Class = outcome.Class;
    Status = status;
    if (outcome.Failed()) {
        ErrorMessage = outcome.Message;
        ErrorStep = outcome.FailedStep;
    } else {
        // The record may hold an earlier failure, whose message and step must not stay beside a
        // successful outcome.
        ErrorMessage.clear();
        ErrorStep.clear();
    }
}

void TRunReport::DescribeFiles(const std::vector<TWrittenFile>& files) {
    Files.clear();
    for (const auto& f : files) {
        // Size -1 means unknown. A file whose size cannot be read stays in the list with its
        // record count, and its size and digest become null in the JSON.
        TReportedFile r{f.Path, -1, {}, f.Records};
        std::error_code ec;
        const auto size = std::filesystem::file_size(FsPath(f.Path), ec);
        if (!ec) {
            r.Size = static_cast<int64_t>(size);
            // Reads the whole file again; the digest can still come back empty although the size
            // is known.
            r.Sha256 = FileSha256Hex(f.Path);
        }
        Files.push_back(std::move(r));
    }
}

int TRunReport::Undelivered() const {
    int n = 0;
    for (const auto& f : Delivered) n += f.Delivered ? 0 : 1;
    return n;
}

int64_t TRunReport::RecordsWritten() const {
    int64_t n = 0;
    for (const auto& f : Files) n += f.Records;
    return n;
}

int64_t TRunReport::BytesWritten() const {
    int64_t n = 0;
    // Leaves out the -1 of unknown sizes, which would lower the sum.
    for (const auto& f : Files) n += f.Size > 0 ? f.Size : 0;
    return n;
}

TRunReport& CurrentRunReport() {
    // Created on the first call and kept until the process ends; every caller changes the same
    // object.
    static TRunReport report;
    return report;
}

std::string IsoLocalTime(int64_t unixMs) {
    // Division truncates toward zero, so times before 1970 are shifted to round down: -1 gives
    // second -1 and 999 ms, not second 0 and -1 ms.
    const int64_t sec = unixMs >= 0 ? unixMs / 1000 : (unixMs - 999) / 1000;
    const int ms = static_cast<int>(unixMs - sec * 1000);
    LocalTimeParts t;
    UnixTimeToLocal(sec, t);
    const int offset = UtcOffsetMinutes(sec);
    // The sign is printed separately, so hours and minutes must both be positive: -210 gives
    // "-03:30".
    const int abs = offset < 0 ? -offset : offset;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, ms, offset < 0 ? '-' : '+', abs / 60, abs % 60);
    return buf;
}

std::vector<std::string> ArgsWithoutPasswords(const std::vector<std::string>& args) {
    // The log's rule (FindPassSwitchN): the password switch and all after it.
    const int i = FindPassSwitchN(args);
    // 0 returns the list whole; 3 keeps elements 0 to 2 and drops the rest.
    if (i == 0) return args;
    return std::vector<std::string>(args.begin(), args.begin() + i);
}

std::string RunReportLine(const TRunReport& r, const std::string& version, const std::string& host, int pid) {
    json deps = nullptr;
    // Null means the departments were never set; a set but empty list shows a count of 0.
    if (r.Departments) deps = {{"count", r.Departments->size()}, {"list", *r.Departments}};
    json error = nullptr;
    // Both failing classes get an error object even without a step; another class gets one only
    // when a step is recorded.
    if (r.Class == TOutcomeClass::Error || r.Class == TOutcomeClass::DeliveryFailed || !r.ErrorStep.empty())
        error = {{"message", r.ErrorMessage}, {"step", OrNull(r.ErrorStep)}};
    // The ordered JSON type keeps the keys in the order written here. Line feeds inside strings
    // are escaped by dump, so one report stays one line.
    const json line = {
        {"version", version},
        {"host", host},
        {"pid", pid},
        {"installation", r.Installation},
        {"kind", r.Kind},
        {"start", IsoLocalTime(r.StartMs)},
        {"end", IsoLocalTime(r.EndMs)},
        {"duration_s", static_cast<double>(r.EndMs - r.StartMs) / 1000.0},
        {"command_line", r.CommandLine},
        {"pattern", OrNull(r.Pattern)},
        {"pattern_kind", OrNull(r.PatternKind)},
        {"export_code", r.ExportCode ? json(*r.ExportCode) : json(nullptr)},
        {"period_start", r.PeriodStart ? json(IsoDate(*r.PeriodStart)) : json(nullptr)},
        {"period_end", r.PeriodEnd ? json(IsoDate(*r.PeriodEnd)) : json(nullptr)},
        {"departments", deps},
        {"files", FilesJson(r.Files)},
        {"delivery", DeliveryJson(r)},
        {"status", r.Status},
        {"outcome", OutcomeClassName(r.Class)},
        {"error", error},
        {"log", OrNull(r.LogFile)},
        {"details", r.Details},
    };
    // A path or argument that is not UTF-8 must not cost the report.
    return line.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace lgx
