// The run report's pieces that do not need a whole run: times with their
// offset, the command line without passwords, text that is not UTF-8, and the
// metrics text read back by the Prometheus parser.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/run_metrics.h"
#include "app/run_report.h"
#include "support/command_output.h"
#include "support/temp_dir.h"

namespace lgx {
namespace {

// Sets the process's time zone for one test.
class TimeZone {
public:
    // The old value is copied into a std::string before setenv runs, because the pointer from
    // getenv may no longer hold after the environment changes.
    explicit TimeZone(const char* tz) {
        if (const char* old = getenv("TZ")) old_ = old, had_ = true;
        setenv("TZ", tz, 1);
        // setenv alone does not make the C library read the zone again; tzset does, both here and
        // after the old value is put back.
        tzset();
    }
    ~TimeZone() {
        if (had_) setenv("TZ", old_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::string old_;
    // Tells a TZ that was unset from one set to an empty text: the first must be removed again,
    // the second written back.
    bool had_ = false;
};

// The half-hour zone shows that minutes of the offset count and that the sign covers both parts:
// 12:00 UTC at -03:30 is 08:30, and in July the same zone is at -02:30, so 09:30.
TEST(RunReport, LocalTimesCarryTheirOffset) {
    // 15.01.2024 12:00:00.250 UTC and 15.07.2024 12:00:00.000 UTC.
    const int64_t winter = 1705320000250, summer = 1721044800000;
    struct Case {
        const char* tz;
        int64_t ms;
        const char* iso;
    } cases[] = {
        {"UTC", winter, "2024-01-15T12:00:00.250+00:00"},
        {"Europe/Moscow", winter, "2024-01-15T15:00:00.250+03:00"},
        {"America/St_Johns", winter, "2024-01-15T08:30:00.250-03:30"},
        {"America/St_Johns", summer, "2024-07-15T09:30:00.000-02:30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz);
        // Lives for one pass of the loop, so the former zone is back before the next case sets its
        // own.
        TimeZone zone(c.tz);
        EXPECT_EQ(IsoLocalTime(c.ms), c.iso);
    }
}

TEST(RunReport, CommandLineLosesThePasswordSwitchAndWhatFollows) {
    // The switch is found with "-" and in small letters too, and "/T:3" goes along with the
    // password: everything from the switch on is cut off.
    EXPECT_EQ(ArgsWithoutPasswords({"Ledgrix", "/PATTERN:x", "-pass", "secret", "/T:3"}),
              (std::vector<std::string>{"Ledgrix", "/PATTERN:x"}));
    EXPECT_EQ(ArgsWithoutPasswords({"Ledgrix", "/PASS:secret"}), (std::vector<std::string>{"Ledgrix"}));
    // "/PATH" shares its first letters with "/PASS" and has to stay.
    EXPECT_EQ(ArgsWithoutPasswords({"Ledgrix", "/PATH:/out"}), (std::vector<std::string>{"Ledgrix", "/PATH:/out"}));
}

TEST(RunReport, TextThatIsNotUtf8StillGivesOneJsonLine) {
    TRunReport r;
    // Neither byte can occur in UTF-8. Each one becomes U+FFFD, which is EF BF BD, so the two
    // bytes come back as six.
    r.CommandLine = {"Ledgrix", "/PATH:/out/\xff\xfe"};
    r.Pattern = "Тест";
    r.Details["problems"] = 3;
    const std::string line = RunReportLine(r, "1.0.0.1", "host", 42);
    ASSERT_EQ(line.back(), '\n');
    // The first line break is also the last character, so a reader that takes the report line by
    // line gets a whole object.
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    const auto j = nlohmann::json::parse(line);
    EXPECT_EQ(j["command_line"][1], "/PATH:/out/\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(j["details"]["problems"], 3);
    EXPECT_EQ(j["outcome"], "ok");
    EXPECT_TRUE(j["error"].is_null());
}

// The fields of docs/operations.md (the example line and the first column of
// the table after it) are the fields the program writes, no more, no fewer.
TEST(RunReport, DocumentedFieldsAreTheWrittenOnes) {
    const std::string doc = test::ReadFileText(std::string(LGX_SOURCE_DIR) + "/docs/operations.md");
    const size_t block = doc.find("```json\n");
    ASSERT_NE(block, std::string::npos);
    // Skips the opening fence: three backticks, "json" and the line break are 8 characters.
    const size_t from = block + 8;
    // ordered_json keeps the keys as they stand in the text. Plain json sorts them, and the
    // comparison of the order would then prove nothing.
    const auto example = nlohmann::ordered_json::parse(doc.substr(from, doc.find('\n', from) - from));
    const auto written = nlohmann::ordered_json::parse(RunReportLine(TRunReport{}, "1.0.0.1", "host", 1));
    std::vector<std::string> exampleKeys, writtenKeys, tableKeys;
    for (const auto& [k, v] : example.items()) exampleKeys.push_back(k);
    for (const auto& [k, v] : written.items()) writtenKeys.push_back(k);
    EXPECT_EQ(exampleKeys, writtenKeys) << "the example line shows every field, in the written order";
    // "| `start`, `end` | text | ..." names two fields in one row.
    std::istringstream rows(doc.substr(doc.find("| Field | Type |", from)));
    std::string row;
    // The two reads before the loop drop the heading row and the separator row under it.
    std::getline(rows, row);
    std::getline(rows, row);
    // The table ends at the first line that does not begin with a field name in backticks.
    while (std::getline(rows, row) && row.rfind("| `", 0) == 0) {
        // The first cell without its "| " in front and " |" behind; the row above gives "`start`,
        // `end`".
        const std::string names = row.substr(2, row.find(" |", 2) - 2);
        // p steps from one opening backtick to the next: the inner find reaches the closing one,
        // the outer find goes on behind it. In "`start`, `end`" p is 0, then 9, then npos.
        for (size_t p = names.find('`'); p != std::string::npos; p = names.find('`', names.find('`', p + 1) + 1))
            tableKeys.push_back(names.substr(p + 1, names.find('`', p + 1) - p - 1));
    }
    EXPECT_EQ(tableKeys, writtenKeys) << "the table lists every field, in the written order";
}

TEST(RunReport, MetricsLabelsSurviveQuotesAndBackslashes) {
    TRunReport r;
    // Quotes and backslashes must be escaped in a label value of the text format; the parser
    // undoes this, so the name has to come back as it is here.
    r.Pattern = "Банк \"Север\" \\ 2";
    r.Installation = "B";
    // 1705320001750 - 1705320000250 is 1500 ms, which the metrics must show as a duration of 1.5
    // seconds.
    r.StartMs = 1705320000250;
    r.EndMs = 1705320001750;
    r.Class = TOutcomeClass::DeliveryFailed;
    // The totals expected below come from these two lists: 7 + 3 records, 100 + 50 bytes and one
    // delivery that failed.
    r.Files = {{"/out/a.txt", 100, "", 7}, {"/out/b.txt", 50, "", 3}};
    r.Delivered = {{"a.txt", 1, true, ""}, {"b.txt", 6, false, "refused"}};
    test::TempDir tmp;
    const std::string file = tmp.Write("ledgrix.prom", RunMetricsText(r));
    const std::string out = test::CommandOutput(
        "/usr/bin/python3 -c 'import sys\n"
        "from prometheus_client.parser import text_string_to_metric_families\n"
        "for f in text_string_to_metric_families(open(sys.argv[1], encoding=\"utf-8\").read()):\n"
        "    for s in f.samples: print(s.name, s.labels.get(\"outcome\", \"-\"), s.labels[\"installation\"],\n"
        "                              s.labels[\"pattern\"], s.value)' '" +
        file + "' 2>&1");
    // The script prints the installation, a blank and the pattern, so this text stands between the
    // outcome and the value in the lines looked for.
    const std::string p = "B " + r.Pattern;
    for (const std::string& line :
         {"ledgrix_last_run_start_timestamp_seconds - " + p + " 1705320000.25",
          "ledgrix_last_run_duration_seconds - " + p + " 1.5", "ledgrix_last_run_outcome delivery_failed " + p + " 1.0",
          "ledgrix_last_run_outcome ok " + p + " 0.0", "ledgrix_last_run_records_written - " + p + " 10.0",
          "ledgrix_last_run_bytes_written - " + p + " 150.0", "ledgrix_last_run_files_undelivered - " + p + " 1.0"})
        EXPECT_NE(out.find(line + "\n"), std::string::npos) << line << "\n" << out;
}

}  // namespace
}  // namespace lgx
