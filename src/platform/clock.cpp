/*
 * Splits one reading of the system clock into local calendar fields and milliseconds.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>

namespace lgx {

LocalClock CurrentLocalClock() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    // Uses the same reading as t, so 12.345 seconds gives 345.
    int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
#if defined(_WIN32)
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    // tm counts years from 1900 and months from 0.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms};
}

}  // namespace lgx
