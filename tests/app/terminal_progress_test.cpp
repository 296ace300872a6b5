/*
 * Checks the progress text for given totals, positions and elapsed seconds: the rate is position
 * over time, and the time left is the remainder at that rate, as (5000 - 1200) / 400 = 9.5 s,
 * shown as 0:10.
 */
#include "app/terminal_progress.h"

#include <gtest/gtest.h>

namespace lgx {
namespace {

struct ProgressCase {
    int total, position;
    double elapsed;
    const char* text;
};

TEST(ProgressLine, CountRateAndTimeLeft) {
    const ProgressCase cases[] = {
        {5000, 0, 0.0, "Записей 0 из 5000"},
        {5000, 1200, 3.0, "Записей 1200 из 5000, 400 в сек., осталось 0:10"},
        {1000000, 100000, 10.0, "Записей 100000 из 1000000, 10000 в сек., осталось 1:30"},
        {5000, 5000, 2.0, "Записей 5000 из 5000, 2500 в сек."},
    };
    for (const auto& c : cases) EXPECT_EQ(ProgressLineText(c.total, c.position, c.elapsed), c.text);
}

}  // namespace
}  // namespace lgx
