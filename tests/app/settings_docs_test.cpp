// docs/configuration.md lists every INI key and switch the program reads (the
// table of src/infra/settings_keys.h that the reading code uses), and no key
// the program does not read.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "infra/settings_keys.h"
#include "support/temp_dir.h"

namespace lgx::test {
namespace {

std::string Configuration() { return ReadFileText(std::string(LGX_SOURCE_DIR) + "/docs/configuration.md"); }

// Splits a table row at each bar that has no backslash before it. The scan starts at index 1,
// which skips the opening bar and keeps row[i - 1] in range; text after the last bar is dropped.
// "| a | b |" gives {"a", "b"}, and an escaped bar stays in its cell together with the backslash.
std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> cells;
    std::string cell;
    for (size_t i = 1; i < row.size(); ++i) {
        if (row[i] == '|' && row[i - 1] != '\\') {
            while (!cell.empty() && cell.back() == ' ') cell.pop_back();
            while (!cell.empty() && cell.front() == ' ') cell.erase(0, 1);
            cells.push_back(cell);
            cell.clear();
        } else {
            cell += row[i];
        }
    }
    return cells;
}

// Takes off one pair of backticks around the whole text; the size check keeps a lone backtick from
// being treated as both ends of a pair.
std::string Unquoted(std::string s) {
    if (s.size() >= 2 && s.front() == '`' && s.back() == '`') return s.substr(1, s.size() - 2);
    return s;
}

// The (section, key) pairs of the document's key tables: the rows of every
// table whose header starts "| Section | Key |"; a key "(every line)" is the
// section itself.
std::set<std::pair<std::string, std::string>> DocumentedKeys(const std::string& text) {
    std::set<std::pair<std::string, std::string>> keys;
    std::istringstream in(text);
    bool inTable = false;
    for (std::string line; std::getline(in, line);) {
        // Each matching header opens a table again, so the rows of several key tables end up in
        // one set.
        if (line.rfind("| Section | Key |", 0) == 0) {
            inTable = true;
            continue;
        }
        if (!inTable) continue;
        // The first line without a leading bar ends the table. Rows of tables with another header
        // are then passed over until the next key table header.
        if (line.rfind("|", 0) != 0) {
            inTable = false;
            continue;
        }
        const auto cells = Cells(line);
        // Drops the "|---|---|" separator, whose first cell starts with dashes, and rows too short
        // for cells[1] to exist.
        if (cells.size() < 2 || cells[0].rfind("---", 0) == 0) continue;
        const std::string key = cells[1] == "(every line)" ? "" : Unquoted(cells[1]);
        keys.emplace(Unquoted(cells[0]), key);
    }
    return keys;
}

TEST(SettingsDocs, EveryKeyTheProgramReadsIsDocumentedAndNoOther) {
    const auto documented = DocumentedKeys(Configuration());
    std::set<std::pair<std::string, std::string>> read;
    for (const TSettingKey& k : kSettingKeys) read.emplace(std::string(k.Section), std::string(k.Key));
    // Two passes, one for each direction, so a failure names the exact pair and tells a missing
    // entry from a surplus one.
    for (const auto& k : read)
        EXPECT_TRUE(documented.count(k)) << "docs/configuration.md does not list [" << k.first << "] " << k.second;
    for (const auto& k : documented)
        EXPECT_TRUE(read.count(k)) << "docs/configuration.md lists [" << k.first << "] " << k.second
                                   << ", which the program does not read (src/infra/settings_keys.h)";
}

TEST(SettingsDocs, EverySwitchIsDocumented) {
    const std::string text = Configuration();
    for (std::string_view s : kSwitches) {
        const std::string name(s);
        // The closing backtick is left out of the search, so a switch written with something after
        // its name inside the backticks is found as well.
        EXPECT_TRUE(text.find("`-" + name) != std::string::npos || text.find("`/" + name) != std::string::npos)
            << "docs/configuration.md does not list the switch " << name;
    }
}

TEST(SettingsDocs, KeyTablesAreReadFromTheirRows) {
    const std::string text =
        "| Section | Key | Type |\n|---|---|---|\n| `PARAMS` | `PATTERN` | text |\n| `DEPS` | (every line) | x |\n"
        "\nafter\n| PARAMS | NOT_A_KEY_TABLE |\n";
    // The empty line after the DEPS row closes the table, so the later row is ignored although it
    // starts with a bar.
    EXPECT_EQ(DocumentedKeys(text),
              (std::set<std::pair<std::string, std::string>>{{"PARAMS", "PATTERN"}, {"DEPS", ""}}));
}

}  // namespace
}  // namespace lgx::test
