// Files of the FTP tests on either side of a transfer, named in UTF-8 paths on
// every system, and a sample holding every byte value.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fs_path.h"

namespace lgx::test {

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The file's bytes; empty when it cannot be read.
inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The names in a folder, sorted.
inline std::vector<std::string> Names(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(dir, ec)) out.push_back(Utf8Path(e.path().filename()));
    std::sort(out.begin(), out.end());
    return out;
}

// Every byte value 300 times, then line ends and the DOS end-of-file byte.
inline std::string AllBytes() {
    std::string s;
    for (int r = 0; r < 300; ++r)
        for (int b = 0; b < 256; ++b) s.push_back(static_cast<char>(b));
    return s + "\r\n\n\r\x1a";
}

}  // namespace lgx::test
