// The program entry: single-instance lock, help text and version line, log
// start and finish, one export run with its run report and metrics, restart
// after a self-update. The exit code is 0 unless the exit codes are turned on
// (EXIT_CODES=1 or "/EXITCODES"); then it follows the run's outcome.
#pragma once

#include <string>
#include <vector>

namespace lgx {

// True once the self-update has replaced the executable.
extern bool NeedRestart;

// The entry sequence; the result is the exit code. main sets the process
// arguments, the format settings and ExeSuffix/LogRootDir first.
int RunEntry();

// The help text's 32 lines and its display, which waits for Enter (returns at
// once at the end of standard input); with waitOnlyAtTerminal it waits only
// when standard input is a terminal.
std::vector<std::string> HelpLines();
void ShowHelp(bool waitOnlyAtTerminal = false);
// "Ledgrix <version> (<build date>, <platform>)", and its display.
std::string VersionLine();
void ShowVersion();
// Whether the first argument is "--version" (main then reads no settings).
bool VersionRequested();

// Creates the connection module, then the export module; lets the self-update
// replace the executable (true) or runs the export once (false); closes the
// connection and frees both modules on every way out.
bool RunExportModules();

// Starts the executable again with this process's command line; a failure is
// logged.
void RestartExe();

}  // namespace lgx
