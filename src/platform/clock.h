// The computer's current local time.
#pragma once

namespace lgx {

struct LocalClock {
    int year, month, day, hour, minute, second, msec;
};

LocalClock CurrentLocalClock();

}  // namespace lgx
