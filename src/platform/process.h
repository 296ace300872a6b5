// The running process: its executable, its arguments, its ids, and starting
// another process.
#pragma once

#include <string>
#include <vector>

namespace lgx {

// Full path of the running executable (Linux: /proc/self/exe).
std::string ExeFileName();

// The process's arguments, program name first. main stores them once with
// SetProcessArgs; before that the list is read from the operating system.
void SetProcessArgs(int argc, char** argv);
void SetProcessArgs(std::vector<std::string> args);
const std::vector<std::string>& ProcessArgs();
// The arguments after the program name: what the switches are read from.
std::vector<std::string> ProcessArgsAfterProgram();

// The whole command line as one text: the arguments joined by blanks, those
// with blanks or quotes inside put in double quotes.
std::string ProcessCommandLine();

int ProcessId();
unsigned long long CurrentThreadId();

// Starts Path with the given arguments (the program name not included) without
// waiting for it. False when the process could not be started.
bool StartProcess(const std::string& path, const std::vector<std::string>& args);

// Starts the executable again with the process's original arguments.
bool RestartSelf();

}  // namespace lgx
