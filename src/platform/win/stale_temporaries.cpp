/*
 * Clears the target's folder of temporaries that earlier runs left behind. It lists the files
 * whose names IsTempNameOf accepts, then tries to delete each one and returns how many went; a
 * file that cannot be opened is passed over.
 */
#include "platform/stale_temporaries.h"

#include "platform/paths.h"

#include <windows.h>

#include <cctype>
#include <vector>

#include "platform/win/wide_text.h"

namespace lgx {

int RemoveStaleTemporaries(const std::string& target) {
    const std::string dir = ExtractFilePath(target);
    WIN32_FIND_DATAW fd{};
    // A target without a folder means the current directory; the candidates then stay bare names.
    HANDLE find = FindFirstFileW(win::Widen((dir.empty() ? std::string(".\\") : dir) + "*").c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) return 0;
    // Collected first, so that nothing is deleted while the listing is still running.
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
