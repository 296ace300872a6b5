#include "platform/paths.h"

#include <cstdlib>

#include "platform/process.h"

#if defined(_WIN32)
#include <windows.h>
#include <shlobj.h>

#include "platform/win/wide_text.h"
#endif

namespace lgx {

namespace {
bool IsSeparator(char c) {
#if defined(_WIN32)
    // The colon counts as well, so "C:file.txt" splits into "C:" and "file.txt".
    return c == '\\' || c == '/' || c == ':';
#else
    return c == '/';
#endif
}
// Scans backwards for the index just past the last separator: "/a/b.txt" gives 3, a bare name
// gives 0.
size_t NameStart(std::string_view path) {
    for (size_t i = path.size(); i > 0; --i)
        if (IsSeparator(path[i - 1])) return i;
    return 0;
}
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// The size check keeps a lone "/" whole; stripped, the root would become an empty text.
std::string WithoutTrailingDelim(std::string s) {
    while (s.size() > 1 && s.back() == kPathDelim) s.pop_back();
    return s;
}
}  // namespace

bool IsAbsolutePath(std::string_view path, PathStyle style) {
    if (style == PathStyle::Windows) return path.size() >= 2 && IsLetter(path[0]) && path[1] == ':';
    return !path.empty() && path[0] == '/';
}

bool IsBareDriveLetter(std::string_view path, PathStyle style) {
    return style == PathStyle::Windows && path.size() == 1 && IsLetter(path[0]);
}

bool HasFolderPart(std::string_view name, PathStyle style) {
    const std::string_view separators = style == PathStyle::Windows ? "/\\:" : "/\\";
    return name.find_first_of(separators) != std::string_view::npos || name == "." || name == "..";
}

std::string ExtractFilePath(std::string_view path) { return std::string(path.substr(0, NameStart(path))); }

std::string ExtractFileName(std::string_view path) { return std::string(path.substr(NameStart(path))); }

std::string ExtractFileExt(std::string_view path) {
    std::string_view name = path.substr(NameStart(path));
    size_t dot = name.rfind('.');
    // A leading dot counts too: ".profile" is all extension, and its base name is empty.
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
    size_t start = NameStart(path);
    size_t dot = path.rfind('.');
    std::string out(path);
    // A dot before the name belongs to a folder. In "/a.d/run" the dot is at 2 and the name starts
    // at 5, so ext is appended and the folder stays whole.
    if (dot != std::string_view::npos && dot >= start) out.resize(dot);
    out += ext;
    return out;
}

std::string ExtractFileBaseName(std::string_view path) {
    std::string name = ExtractFileName(path);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

std::string IncludeTrailingPathDelimiter(std::string_view path) {
    std::string out(path);
    if (out.empty() || out.back() != kPathDelim) out += kPathDelim;
    return out;
}

std::string ExeDir() { return ExtractFilePath(ExeFileName()); }

std::string GetEnvVar(const char* name) {
    const char* v = std::getenv(name);
    // getenv returns null for an unset variable, which std::string must not be built from; callers
    // see unset and empty alike.
    return v ? std::string(v) : std::string();
}

std::string CommonAppDataDir() {
    std::string dir = GetEnvVar("LEDGRIX_COMMON_DATA");
    if (!dir.empty()) return WithoutTrailingDelim(dir);
#if defined(_WIN32)
    wchar_t buf[MAX_PATH];
    if (SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, buf) == S_OK) return win::Narrow(buf);
    return "C:\\ProgramData";
#else
    return "/var/lib";
#endif
}

std::string TempDir() {
#if defined(_WIN32)
    wchar_t buf[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, buf);
    // 0 means failure; a value above MAX_PATH is the size needed, with no path in buf.
    if (n == 0 || n > MAX_PATH) return "C:\\Windows\\Temp";
    return WithoutTrailingDelim(win::Narrow(std::wstring_view(buf, n)));
#else
    std::string dir = GetEnvVar("TMPDIR");
    return dir.empty() ? std::string("/tmp") : WithoutTrailingDelim(dir);
#endif
}

std::string UserStateDir() {
#if defined(_WIN32)
    wchar_t buf[MAX_PATH];
    if (SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, buf) == S_OK) return win::Narrow(buf);
    return {};
#else
    std::string dir = GetEnvVar("XDG_STATE_HOME");
    // A relative value is treated like an unset one; the empty text fails this test as well.
    if (IsAbsolutePath(dir)) return WithoutTrailingDelim(dir);
    std::string home = GetEnvVar("HOME");
    if (!IsAbsolutePath(home)) return {};
    return IncludeTrailingPathDelimiter(home) + ".local/state";
#endif
}

}  // namespace lgx
