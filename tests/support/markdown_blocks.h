// Reading the parts of the repository's Markdown documents that tests check:
// the lines of fenced blocks with a given info string, and the text between
// two marker lines.
#pragma once

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace lgx::test {

// The lines of every fenced block opened by exactly "```" + info, in order,
// blank lines and "#" comments left out.
inline std::vector<std::string> FencedBlockLines(const std::string& text, const std::string& info) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!inside) {
            inside = line == "```" + info;
        } else if (line.rfind("```", 0) == 0) {
            inside = false;
        } else if (line.find_first_not_of(' ') != std::string::npos && line[line.find_first_not_of(' ')] != '#') {
            lines.push_back(line);
        }
    }
    return lines;
}

// The text from the line `begin` to the line `end`, both included, each line
// ending with "\n"; nullopt when either marker is missing.
inline std::optional<std::string> MarkedPart(const std::string& text, const std::string& begin,
                                             const std::string& end) {
    const size_t b = text.find(begin + "\n");
    if (b == std::string::npos || (b > 0 && text[b - 1] != '\n')) return std::nullopt;
    const size_t e = text.find("\n" + end + "\n", b);
    if (e == std::string::npos) return std::nullopt;
    return text.substr(b, e + 1 + end.size() + 1 - b);
}

}  // namespace lgx::test
