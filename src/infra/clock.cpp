/*
 * Each call reads the platform's local clock once, then encodes date and time for Now or the date
 * alone for Today.
 */
#include "infra/clock.h"


#include "infra/format.h"
#include "platform/clock.h"

namespace lgx {

DateTime Now() {
    LocalClock c = CurrentLocalClock();
    return EncodeDateTime(c.year, c.month, c.day, c.hour, c.minute, c.second, c.msec);
}

DateTime Today() {
    LocalClock c = CurrentLocalClock();
    return EncodeDate(c.year, c.month, c.day);
}

}  // namespace lgx
