#include "platform/console.h"

#include <cstdio>
#include <iostream>

#if defined(_WIN32)
#include <windows.h>
#else
#include <csignal>
#endif

namespace lgx {

void PrepareConsoleOutput() {
#if defined(_WIN32)
    SetConsoleOutputCP(CP_UTF8);
#else
    // A closed pipe on standard output must end nothing but the write.
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

void ConsoleWriteLine(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void ConsoleErrorLine(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void ConsoleWaitForEnter() {
    std::string line;
    std::getline(std::cin, line);
}

}  // namespace lgx
