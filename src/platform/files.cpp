#include "platform/files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "platform/replacing_file.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace lgx {

namespace {

thread_local int gLastError = 0;

bool Fail(int code) {
    gLastError = code;
    return false;
}
bool Fail(const std::error_code& ec) { return Fail(ec.value()); }

#if defined(_WIN32)
constexpr int kAccessDenied = ERROR_ACCESS_DENIED;
#else
constexpr int kAccessDenied = EACCES;
#endif

// Case folding for the wildcard match; Linux names are compared exactly.
char Fold(char c) {
#if defined(_WIN32)
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
#else
    return c;
#endif
}

bool Match(std::string_view n, std::string_view m) {
    size_t ni = 0, mi = 0, starM = std::string_view::npos, starN = 0;
    while (ni < n.size()) {
        if (mi < m.size() && m[mi] == '*') {
            starM = mi++;
            starN = ni;
        } else if (mi < m.size() && (m[mi] == '?' || Fold(m[mi]) == Fold(n[ni]))) {
            ++mi;
            ++ni;
        } else if (starM != std::string_view::npos) {
            mi = starM + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (mi < m.size() && m[mi] == '*') ++mi;
    return mi == m.size();
}

}  // namespace

int LastOsErrorCode() { return gLastError; }

void SetLastOsError(int code) { gLastError = code; }

std::string OsErrorText(int code) {
#if defined(_WIN32)
    char buf[512];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             static_cast<DWORD>(code), 0, buf, sizeof buf, nullptr);
    std::string s(buf, n);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == '.')) s.pop_back();
    return s;
#else
    return std::system_category().message(code);
#endif
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool DirectoryExists(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool IsReadOnlyFile(const std::string& path) {
#if defined(_WIN32)
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY);
#else
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
#endif
}

bool SetReadOnlyFile(const std::string& path, bool readOnly) {
    std::error_code ec;
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    readOnly ? fs::perm_options::remove : fs::perm_options::add, ec);
    if (!readOnly && !ec) {
        // Only the owner gets write access back.
        fs::permissions(path, fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove, ec);
    }
    return ec ? Fail(ec) : true;
}

bool OsCopyFile(const std::string& src, const std::string& dst) {
    if (IsReadOnlyFile(dst)) return Fail(kAccessDenied);
    std::ifstream in(src, std::ios::binary);
    if (!in) return Fail(std::make_error_code(std::errc::no_such_file_or_directory));
    // The bytes go to a temporary beside dst that replaces it in one rename,
    // so a reader of the folder never sees a half-copied file and a failed
    // copy leaves the old dst as it was.
    TReplacingFile out;
    if (!out.Open(dst)) return false;
    std::vector<char> buf(1 << 16);
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        const auto n = static_cast<size_t>(in.gcount());
        if (n > 0 && !out.Write(buf.data(), n)) return false;
    }
    if (in.bad()) return Fail(std::make_error_code(std::errc::io_error));
    return out.Commit();
}

bool OsMoveFile(const std::string& src, const std::string& dst) {
    std::error_code ec;
    if (!fs::exists(src, ec)) return Fail(std::make_error_code(std::errc::no_such_file_or_directory));
    if (IsReadOnlyFile(dst)) return Fail(kAccessDenied);
    fs::rename(src, dst, ec);
    if (!ec) return true;
    if (ec != std::errc::cross_device_link) return Fail(ec);
    fs::copy_file(src, dst, fs::copy_options::overwrite_existing, ec);
    if (ec) return Fail(ec);
    fs::remove(src, ec);
    return ec ? Fail(ec) : true;
}

bool OsDeleteFile(const std::string& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return Fail(kAccessDenied);
    if (IsReadOnlyFile(path)) return Fail(kAccessDenied);
    if (!fs::remove(path, ec)) return Fail(ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory));
    return true;
}

bool OsForceDirectories(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return Fail(ec);
    return fs::is_directory(dir, ec) ? true : Fail(std::make_error_code(std::errc::not_a_directory));
}

bool OsRemoveDir(const std::string& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return Fail(std::make_error_code(std::errc::not_a_directory));
    return fs::remove(dir, ec) ? true : Fail(ec);
}

bool ListDirectory(const std::string& dir, std::vector<DirEntry>& out) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    if (ec) return Fail(ec);
    for (; it != end; it.increment(ec)) {
        std::error_code e2;
        out.push_back({it->path().filename().string(), it->is_directory(e2)});
    }
    return ec ? Fail(ec) : true;
}

bool MatchesMask(std::string_view name, std::string_view mask) {
    if (mask == "*.*" || mask == "*") return true;
    return Match(name, mask);
}

}  // namespace lgx
