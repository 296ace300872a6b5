// Blocking waits of the main thread (the pause between FTP upload attempts).
#pragma once

#include <cstdint>

namespace lgx {

// Suspends the calling thread for the given number of milliseconds; 0 or less
// returns at once.
void SleepMs(int64_t milliseconds);

}  // namespace lgx
