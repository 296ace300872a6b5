// Checks of exported DBF records against the values the host fixtures hold,
// shared by the tests of the exports with document sums.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "customer_run.h"
#include "infra/clock.h"
#include "infra/format.h"

namespace lgx::test {

// Field name and the value the readers give ("None" for a blank number or
// date, "" for blank text).
using FieldValues = std::vector<std::pair<std::string, std::string>>;

inline void ExpectRecord(const std::map<std::string, std::string>& row, const FieldValues& expected,
                         const std::string& where) {
    for (const auto& [field, value] : expected) {
        auto it = row.find(field);
        if (it == row.end()) {
            ADD_FAILURE() << where << ": no field " << field;
            continue;
        }
        EXPECT_EQ(it->second, value) << where << ", field " << field;
    }
}

// The records of a table against a list of expected records, in order.
inline void ExpectRecords(const DbfRead& t, const std::vector<FieldValues>& expected) {
    ASSERT_EQ(t.rows.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) ExpectRecord(t.rows[i], expected[i], "record " + std::to_string(i + 1));
}

// The file a member names after today written by a run: today's date may
// change while the run goes, so either date's name is accepted.
inline std::string TodaysFile(const std::string& dir, const std::string& format, DateTime before, DateTime after) {
    for (DateTime d : {before, after}) {
        const std::string path = dir + FormatDateTime(format, d) + ".dbf";
        if (std::filesystem::exists(path)) return path;
    }
    return dir + FormatDateTime(format, before) + ".dbf";
}

}  // namespace lgx::test
