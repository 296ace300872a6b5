// Helpers of the .xls tests: temporary folders and running the external readers.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/command_output.h"

namespace lgx::xls::test {

inline std::filesystem::path SourceDir() {
    const char* env = std::getenv("LGX_SOURCE_DIR");
    return env ? env : LGX_SOURCE_DIR;
}

// A fresh folder for one test, removed afterwards.
class TempDir {
public:
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("lgx_xls_") + (info ? info->test_suite_name() : "x") + "_" +
                           (info ? info->name() : "y");
        for (char& c : name)
            if (c == '/') c = '_';
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Runs a shell command, returning its standard output; fails the test on a
// non-zero exit.
inline std::string Run(const std::string& command) {
    int rc = 0;
    std::string out = ::lgx::test::CommandOutput(command, &rc);
    EXPECT_EQ(rc, 0) << command << "\n" << out;
    return out;
}

inline std::string Quote(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// The workbook as xlrd reads it (dump_xls.py), one line per fact.
// With "--dims" only the sheet names and sizes.
inline std::vector<std::string> DumpXls(const std::filesystem::path& file, const std::string& option = "") {
    const std::string out = Run("/usr/bin/python3 " + Quote(SourceDir() / "tests/writers/xls/dump_xls.py") + " " +
                                option + " " + Quote(file) + " 2>&1");
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace lgx::xls::test
