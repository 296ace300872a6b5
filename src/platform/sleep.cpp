#include "platform/sleep.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#include <cerrno>
#endif

namespace lgx {

void SleepMs(int64_t milliseconds) {
    if (milliseconds <= 0) return;
#ifdef _WIN32
    ::Sleep(static_cast<DWORD>(milliseconds));
#else
    timespec req{};
    req.tv_sec = static_cast<time_t>(milliseconds / 1000);
    req.tv_nsec = static_cast<long>((milliseconds % 1000) * 1000000L);
    // Resume after signals until the whole time has passed.
    while (nanosleep(&req, &req) == -1 && errno == EINTR) {
    }
#endif
}

}  // namespace lgx
