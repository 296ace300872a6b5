#include "platform/console.h"

#include <cstdio>
#include <iostream>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace lgx {

void PrepareConsoleOutput() {
#if defined(_WIN32)
    SetConsoleOutputCP(CP_UTF8);
#endif
}

void ConsoleWriteLine(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void ConsoleWaitForEnter() {
    std::string line;
    std::getline(std::cin, line);
}

}  // namespace lgx
