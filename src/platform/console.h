// The console: the help text is its only output besides echoed log lines.
// Linux consoles take UTF-8 as it is; Windows switches the console to UTF-8.
#pragma once

#include <string>

namespace lgx {

// Sets the console up for UTF-8 output; a closed output pipe no longer ends the process.
void PrepareConsoleOutput();
// Writes the text and a line end to standard output.
void ConsoleWriteLine(const std::string& line);
// Writes the text and a line end to standard error.
void ConsoleErrorLine(const std::string& line);
// Waits for one line of standard input; returns at once at the end of input.
void ConsoleWaitForEnter();

}  // namespace lgx
