#include "platform/stale_temporaries.h"

#include <windows.h>

#include <cctype>
#include <vector>

#include "platform/win/wide_text.h"

namespace lgx {

namespace {

constexpr size_t kTailLength = 6;  // the random characters in place of XXXXXX

void SplitPath(const std::string& path, std::string& dir, std::string& name) {
    size_t slash = path.find_last_of("\\/");
    dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string TempNameTemplate(const std::string& target) {
    std::string dir, name;
    SplitPath(target, dir, name);
    return dir + "." + name + "." + std::string(kTailLength, 'X');
}

bool IsTempNameOf(const std::string& fileName, const std::string& target) {
    std::string dir, name;
    SplitPath(target, dir, name);
    const std::string head = "." + name + ".";
    if (name.empty() || fileName.size() != head.size() + kTailLength || fileName.compare(0, head.size(), head) != 0)
        return false;
    for (size_t i = head.size(); i < fileName.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(fileName[i]))) return false;
    return true;
}

int RemoveStaleTemporaries(const std::string& target) {
    std::string dir, name;
    SplitPath(target, dir, name);
    WIN32_FIND_DATAW fd{};
    HANDLE find = FindFirstFileW(win::Widen((dir.empty() ? std::string(".\\") : dir) + "*").c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) return 0;
    std::vector<std::string> candidates;
    do {
        if (fd.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        const std::string file = win::Narrow(fd.cFileName);
        if (IsTempNameOf(file, target)) candidates.push_back(dir + file);
    } while (FindNextFileW(find, &fd));
    FindClose(find);
    int removed = 0;
    for (const std::string& path : candidates) {
        // A writer keeps its temporary open without sharing: only a left-over
        // one opens here, and it goes when this handle closes.
        HANDLE h = CreateFileW(win::Widen(path).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                               FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h == INVALID_HANDLE_VALUE) continue;
        CloseHandle(h);
        ++removed;
    }
    return removed;
}

}  // namespace lgx
