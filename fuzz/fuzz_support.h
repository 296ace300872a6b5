// Helpers shared by the fuzz targets: a private scratch folder for the targets
// that read files, and the split of one input into several texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/paths.h"
#include "platform/process.h"

namespace lgx::fuzz {

// A folder of this process under the system's temporary folder, created on
// first use and removed with everything in it when the process ends.
inline const std::filesystem::path& ScratchDir() {
    struct Dir {
        std::filesystem::path path;
        Dir() {
            namespace fs = std::filesystem;
            path = fs::path(TempDir()) / ("lgx-fuzz-" + std::to_string(ProcessId()));
            fs::create_directories(path);
        }
        ~Dir() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static Dir dir;
    return dir.path;
}

// Writes the bytes to the file, replacing it.
inline void WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The parts of the input between zero bytes (a zero byte never occurs in the
// texts themselves, so it is the natural separator for seeds and mutations).
inline std::vector<std::string_view> SplitParts(std::string_view data, char sep = '\0') {
    std::vector<std::string_view> parts;
    size_t from = 0;
    for (;;) {
        size_t at = data.find(sep, from);
        parts.push_back(data.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) return parts;
        from = at + 1;
    }
}

inline std::string_view AsText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Stops the fuzzer with a message when a property of the code does not hold.
[[noreturn]] inline void Fail(const std::string& what) {
    std::fprintf(stderr, "property failed: %s\n", what.c_str());
    std::abort();
}

}  // namespace lgx::fuzz
