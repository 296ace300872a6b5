/*
 * Asks the system directly for each fact and keeps no state between calls, so the functions can be
 * called in any order. A fact the system refuses comes back as an empty string, 0 or false; only
 * AppendWholeText gives a reason, taken from errno.
 */
#include "platform/run_facts.h"

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace lgx {

std::string HostName() {
    // gethostname is told of one byte less, so a name cut to fit still ends in a zero byte.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

int64_t UnixTimeMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    // 5 s and 250999999 ns give 5250; the part below a millisecond is cut off.
    return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}

int UtcOffsetMinutes(int64_t unixSeconds) {
    const time_t t = static_cast<time_t>(unixSeconds);
    tm local{};
    if (!::localtime_r(&t, &local)) return 0;
    return static_cast<int>(local.tm_gmtoff / 60);
}

std::string PlatformName() {
#if defined(__x86_64__)
    return "Linux x86_64";
#elif defined(__aarch64__)
    return "Linux aarch64";
#else
    return "Linux";
#endif
}

bool StdInIsTerminal() { return ::isatty(STDIN_FILENO) != 0; }

bool AppendWholeText(const std::string& path, std::string_view text, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    ssize_t n;
    do {
        n = ::write(fd, text.data(), text.size());
    } while (n < 0 && errno == EINTR);
    // close may overwrite errno, so the reason of a failed write is kept before it.
    const int writeErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (n < 0) {
        error = std::strerror(writeErrno);
        return false;
    }
    // A short write is reported, not continued: a second write could land after another writer's
    // line.
    if (static_cast<size_t>(n) != text.size()) {
        error = "записано " + std::to_string(n) + " байт из " + std::to_string(text.size());
        return false;
    }
    if (!closed) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace lgx
