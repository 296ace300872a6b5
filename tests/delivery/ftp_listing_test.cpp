/*
 * Feeds single lines of FTP listings and file masks to the parsers as plain text, with no server
 * involved. The MLSD and LIST tests each keep a table of LineCase rows and pass every parsed
 * result to Check, which compares it with its row. LIST lines may lack a year, so that parser is
 * also given a fixed current time, which keeps the results the same on any day.
 */
#include "delivery/ftp_listing.h"

#include <gtest/gtest.h>

#include "platform/file_time.h"

namespace lgx {
namespace {

struct LineCase {
    const char* line;
    const char* name;  // nullptr: no entry
    bool isDir;
    uint64_t size;
    int64_t time;  // -1: none
};

// A row without a name expects no entry, and its other fields are not looked at. A failed ASSERT
// leaves only this function, so the caller's loop goes on with the next line.
void Check(const LineCase& c, const std::optional<TFtpListEntry>& e) {
    if (!c.name) {
        EXPECT_FALSE(e.has_value()) << c.line;
        return;
    }
    ASSERT_TRUE(e.has_value()) << c.line;
    EXPECT_EQ(e->Name, c.name) << c.line;
    EXPECT_EQ(e->IsDir, c.isDir) << c.line;
    EXPECT_EQ(e->Size, c.size) << c.line;
    if (c.time < 0)
        EXPECT_FALSE(e->Time.has_value()) << c.line;
    else
        EXPECT_EQ(e->Time.value_or(-1), c.time) << c.line;
}

// Fact names and types ignore case, a fraction of a second and a final "\r" are dropped, and the
// name may hold blanks. A time that cannot be read costs only the time, not the entry; a missing
// size counts as 0. The folder itself and its parent give no entry, whether marked by type or just
// named "." or "..".
TEST(FtpListing, MlsdLines) {
    const int64_t t = UtcPartsToUnixTime(2024, 1, 31, 12, 0, 5);
    const LineCase cases[] = {
        {"type=file;size=12;modify=20240131120005; a.txt\r", "a.txt", false, 12, t},
        {"Type=File;Size=0;Modify=20240131120005.123;Perm=r; имя с пробелом.txt", "имя с пробелом.txt", false, 0, t},
        {"type=dir;modify=20240131120005; sub", "sub", true, 0, t},
        {"type=cdir; .", nullptr, false, 0, -1},
        {"type=pdir; ..", nullptr, false, 0, -1},
        {"type=file;size=1; .", nullptr, false, 0, -1},
        {"type=OS.unix=slink:/x; ..", nullptr, false, 0, -1},
        {"type=file;size=7; no-time", "no-time", false, 7, -1},
        {"type=file;modify=2024013; bad-time", "bad-time", false, 0, -1},
        {"garbage", nullptr, false, 0, -1},
        {"", nullptr, false, 0, -1},
    };
    for (const auto& c : cases) Check(c, ParseMlsdLine(c.line));
}

TEST(FtpListing, ListLinesOfUnixAndWindowsServers) {
    const int64_t now = UtcPartsToUnixTime(2024, 6, 15, 12, 0, 0);
    const LineCase cases[] = {
        {"-rw-r--r--   1 owner    group        1234 Jan 05  2021 report.txt", "report.txt", false, 1234,
         UtcPartsToUnixTime(2021, 1, 5, 0, 0, 0)},
        {"-rw-r--r--   1 owner    group           5 Mar 10 09:41 a b.txt\r", "a b.txt", false, 5,
         UtcPartsToUnixTime(2024, 3, 10, 9, 41, 0)},
        // A date "after" now belongs to the year before.
        {"-rw-r--r--   1 owner    group           5 Dec 10 09:41 old.txt", "old.txt", false, 5,
         UtcPartsToUnixTime(2023, 12, 10, 9, 41, 0)},
        {"-rw-r--r-- 1 ftp 4294967296 Feb 01 2020 nogroup.bin", "nogroup.bin", false, 4294967296ull,
         UtcPartsToUnixTime(2020, 2, 1, 0, 0, 0)},
        {"drwxr-xr-x   2 owner    group        4096 Jan 05  2021 sub", "sub", true, 4096,
         UtcPartsToUnixTime(2021, 1, 5, 0, 0, 0)},
        {"lrwxrwxrwx   1 owner    group          10 Jan 05  2021 link -> target", "link", false, 10,
         UtcPartsToUnixTime(2021, 1, 5, 0, 0, 0)},
        {"drwxr-xr-x   2 owner    group        4096 Jan 05  2021 ..", nullptr, false, 0, -1},
        {"total 12", nullptr, false, 0, -1},
        {"01-31-24  02:05PM       <DIR>          Папка", "Папка", true, 0, UtcPartsToUnixTime(2024, 1, 31, 14, 5, 0)},
        {"12-01-1999  12:30AM            123456 old file.dbf", "old file.dbf", false, 123456,
         UtcPartsToUnixTime(1999, 12, 1, 0, 30, 0)},
        {"06-15-24  12:00PM                 0 noon.txt", "noon.txt", false, 0, UtcPartsToUnixTime(2024, 6, 15, 12, 0, 0)},
        {"not a listing line", nullptr, false, 0, -1},
        {"", nullptr, false, 0, -1},
    };
    for (const auto& c : cases) Check(c, ParseListLine(c.line, now));
}

TEST(FtpListing, MasksIgnoreCaseAndCountCharacters) {
    const struct {
        const char* name;
        const char* mask;
        bool match;
    } cases[] = {
        {"a.txt", "*.*", true},      {"noext", "*.*", true},      {"a.txt", "*.TXT", true},
        {"отчет.dbf", "ОТЧЕТ.*", true}, {"ая.txt", "??.txt", true}, {"ая.txt", "?.txt", false},
        {"a.txt", "*.dbf", false},   {"abc", "a*c", true},        {"abcbc", "a*bc", true},
        {"ab", "a*c", false},        {"x", "", true},
    };
    for (const auto& c : cases) EXPECT_EQ(FtpNameMatchesMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

}  // namespace
}  // namespace lgx
