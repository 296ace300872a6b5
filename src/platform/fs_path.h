// Paths between the program's UTF-8 text and std::filesystem. A path made from
// a plain std::string is taken in the system's 8-bit code page on Windows,
// which would garble Cyrillic names; these keep UTF-8 on both systems.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace lgx {

inline std::filesystem::path FsPath(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8Path(const std::filesystem::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

}  // namespace lgx
