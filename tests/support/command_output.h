// Runs a shell command and gives back what it wrote to standard output (the
// command redirects standard error itself when that is wanted).
#pragma once

#include <stdio.h>
#include <sys/wait.h>

#include <string>
#include <vector>

namespace lgx::test {

// The output; exitCode (when given) receives the exit status, -1 when the
// command could not be started or did not exit normally.
inline std::string CommandOutput(const std::string& command, int* exitCode = nullptr) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        if (exitCode) *exitCode = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int status = pclose(p);
    if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// The output split at line feeds (a last line without one included).
inline std::vector<std::string> CommandOutputLines(const std::string& command) {
    const std::string out = CommandOutput(command);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(out.substr(start, nl - start));
    if (start < out.size()) lines.push_back(out.substr(start));
    return lines;
}

}  // namespace lgx::test
