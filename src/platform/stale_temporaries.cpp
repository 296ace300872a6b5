/*
 * Deletes a target's leftover temporaries by listing the folder and unlinking each matching
 * regular file whose lock can be taken at once.
 */
#include "platform/stale_temporaries.h"

#include "platform/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <vector>

namespace lgx {

int RemoveStaleTemporaries(const std::string& target) {
    const std::string dir = ExtractFilePath(target);
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return 0;
    // Collected first, so that no entry is deleted while readdir still walks the folder.
    std::vector<std::string> candidates;
    while (dirent* e = ::readdir(d))
        if (IsTempNameOf(e->d_name, target)) candidates.push_back(dir + e->d_name);
    ::closedir(d);
    int removed = 0;
    for (const std::string& path : candidates) {
        // O_NOFOLLOW: a link of that name is not ours and is left alone.
        int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st{};
        // O_NONBLOCK kept the open from waiting on a FIFO, which S_ISREG rejects here. The lock is
        // held until close, past the unlink.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlink(path.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

}  // namespace lgx
