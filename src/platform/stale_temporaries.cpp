#include "platform/stale_temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <vector>

namespace lgx {

namespace {

constexpr size_t kTailLength = 6;  // the six characters mkostemp puts in place of XXXXXX

void SplitPath(const std::string& path, std::string& dir, std::string& name) {
    size_t slash = path.find_last_of('/');
    dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string TempNameTemplate(const std::string& target) {
    std::string dir, name;
    SplitPath(target, dir, name);
    // A hidden name, so that a folder watcher never takes the half-written file.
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
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return 0;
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
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlink(path.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

}  // namespace lgx
