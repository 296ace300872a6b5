// Reading FTP folder listings: the machine-readable MLSD form and, for servers
// without it, the LIST lines of Unix-like and Windows (IIS) servers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lgx {

// One entry of a listing line. Times are UTC seconds since 1.1.1970; none when
// the line has no usable time.
struct TFtpListEntry {
    std::string Name;
    bool IsDir = false;
    uint64_t Size = 0;
    std::optional<int64_t> Time;
};

// One MLSD line ("type=file;size=12;modify=20240131120000; name"). None for the
// entries of the folder itself and its parent, and for lines that are not
// entries.
std::optional<TFtpListEntry> ParseMlsdLine(std::string_view line);

// One LIST line in the Unix "ls -l" form or the MS-DOS form. A Unix line that
// shows the time of day instead of a year takes the year from currentYear
// (or the year before when that date would lie in the future of now).
// None for "total" lines, "." and "..", and lines that are not entries.
std::optional<TFtpListEntry> ParseListLine(std::string_view line, int64_t nowUnix);

// Every entry of a listing's text, line by line: MLSD lines when machineList,
// else LIST lines; lines that are no entries are passed over.
std::vector<TFtpListEntry> ParseListing(std::string_view data, bool machineList, int64_t nowUnix);

// Whether a file name matches a mask of "*" and "?" wildcards, letter case
// ignored; "?" stands for one character. "*.*" matches every name, as on
// Windows.
bool FtpNameMatchesMask(std::string_view name, std::string_view mask);

}  // namespace lgx
