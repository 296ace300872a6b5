#include "platform/version_stamp.h"

#include <fstream>
#include <vector>

#include "lgx_version.h"
#include "platform/fs_path.h"

namespace lgx {

namespace {

// The stamp is one array: the marker and the version side by side.
const char kProgramStamp[] = "LGX-FILE-VERSION:" LGX_VERSION_STRING;

// The four decimal parts at the start of `s`, ended by a zero byte.
bool ValidVersionAt(std::string_view s, std::string& out) {
    size_t i = 0;
    int parts = 0;
    while (parts < 4) {
        size_t start = i;
        while (i < s.size() && i - start < 5 && s[i] >= '0' && s[i] <= '9') ++i;
        if (i == start) return false;
        ++parts;
        if (parts < 4) {
            if (i >= s.size() || s[i] != '.') return false;
            ++i;
        }
    }
    if (i >= s.size() || s[i] != '\0') return false;
    out = std::string(s.substr(0, i));
    return true;
}

}  // namespace

std::string MakeVersionStamp(std::string_view version) {
    std::string s(kVersionStampMarker);
    s += version;
    s += '\0';
    return s;
}

std::string ReadFileVersionStamp(const std::string& path) {
    std::ifstream f(FsPath(path), std::ios::binary);
    if (!f) return {};
    // Read in blocks; the tail of each block is carried into the next, so a
    // stamp split between two blocks is still found whole.
    constexpr size_t kBlock = 1 << 20;
    constexpr size_t kCarry = 64;  // longer than marker + "99999.99999.99999.99999" + NUL
    std::vector<char> block(kBlock);
    std::string buf;
    while (f) {
        f.read(block.data(), static_cast<std::streamsize>(kBlock));
        std::streamsize got = f.gcount();
        if (got <= 0) break;
        buf.append(block.data(), static_cast<size_t>(got));
        for (size_t pos = buf.find(kVersionStampMarker); pos != std::string::npos;
             pos = buf.find(kVersionStampMarker, pos + 1)) {
            std::string version;
            if (ValidVersionAt(std::string_view(buf).substr(pos + kVersionStampMarker.size()), version))
                return version;
        }
        if (buf.size() > kCarry) buf.erase(0, buf.size() - kCarry);
    }
    return {};
}

bool WriteVersionStampedFile(const std::string& path, std::string_view version, std::string_view prefix,
                             std::string_view suffix) {
    std::ofstream f(FsPath(path), std::ios::binary | std::ios::trunc);
    std::string stamp = MakeVersionStamp(version);
    f.write(prefix.data(), static_cast<std::streamsize>(prefix.size()));
    f.write(stamp.data(), static_cast<std::streamsize>(stamp.size()));
    f.write(suffix.data(), static_cast<std::streamsize>(suffix.size()));
    f.close();
    return static_cast<bool>(f);
}

const char* ProgramVersionStamp() { return kProgramStamp; }

}  // namespace lgx
