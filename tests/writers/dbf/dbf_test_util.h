// Shared helpers of the DBF tests: a fresh folder per test and hex dumps.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace lgx::test {

// A fresh, empty folder named after the running test.
inline std::filesystem::path FreshTestDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    auto dir = std::filesystem::temp_directory_path() / "lgx_dbf_tests" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// "03 7C 03" style, for readable failure messages.
inline std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Bytes from "03 7C 03" style text (spaces and line breaks ignored).
inline std::string Unhex(const std::string& text) {
    std::string out;
    int hi = -1;
    for (char c : text) {
        int v = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (v < 0) continue;
        if (hi < 0) {
            hi = v;
        } else {
            out += static_cast<char>(hi * 16 + v);
            hi = -1;
        }
    }
    return out;
}

}  // namespace lgx::test
