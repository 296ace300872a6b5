// The file version of an executable. The build stamps the project's four-part
// version into the executable as the text
//
//     "LGX-FILE-VERSION:" major "." minor "." release "." build NUL
//
// (decimal numbers, e.g. "LGX-FILE-VERSION:1.0.0.1" and a zero byte).
// ReadFileVersionStamp finds the first such text anywhere in any file, so a
// file of any kind carries a version when it contains one. Self-update tests
// make stamped files with WriteVersionStampedFile.
#pragma once

#include <string>
#include <string_view>

namespace lgx {

inline constexpr std::string_view kVersionStampMarker = "LGX-FILE-VERSION:";

// The stamp text for a version (marker, version, zero byte).
std::string MakeVersionStamp(std::string_view version);

// The version stamped in the file, "major.minor.release.build"; empty when the
// file is missing, unreadable or has no valid stamp.
std::string ReadFileVersionStamp(const std::string& path);

// Writes a file made of `prefix`, the stamp of `version` and `suffix`.
bool WriteVersionStampedFile(const std::string& path, std::string_view version,
                             std::string_view prefix = "MZ test executable\n",
                             std::string_view suffix = "\nend\n");

// The stamp of the running program; referencing it keeps it in the executable.
const char* ProgramVersionStamp();

}  // namespace lgx
