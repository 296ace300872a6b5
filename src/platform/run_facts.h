// Facts about the running process that a run report records (host, clock,
// time zone, system), and the one write that appends a report line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lgx {

// The computer's name as the network knows it; empty when the system gives none.
std::string HostName();

// The current time in milliseconds since 1.1.1970 UTC.
int64_t UnixTimeMs();

// How far local time is ahead of UTC at that moment, in minutes (Moscow: 180).
int UtcOffsetMinutes(int64_t unixSeconds);

// The system and processor the program was built for: "Linux x86_64",
// "Windows x86_64".
std::string PlatformName();

// Whether standard input comes from a terminal (a person typing).
bool StdInIsTerminal();

// Appends text to the file (created when missing) with one write on a file
// opened for appending, so concurrent or killed writers never interleave or
// cut an earlier line. False with the reason in error when the file cannot be
// opened or not all of the text was written.
bool AppendWholeText(const std::string& path, std::string_view text, std::string& error);

}  // namespace lgx
