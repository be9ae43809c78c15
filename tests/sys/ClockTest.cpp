/*
 * Checks both clock modes. With the manual clock on, time moves only through AdvanceManualClock
 * and a sleep leaves it still. With it off, Milliseconds counts from program start and rises
 * across a real sleep.
 */
#include "sys/Clock.h"

#include <gtest/gtest.h>

TEST(Clock, ManualClockMovesOnlyWhenTold) {
    sys::SetManualClock(true, 1000);
    EXPECT_EQ(sys::Milliseconds(), 1000u);
    sys::SleepMilliseconds(50);
    EXPECT_EQ(sys::Milliseconds(), 1000u);
    sys::AdvanceManualClock(250);
    EXPECT_EQ(sys::Milliseconds(), 1250u);
    sys::SetManualClock(false);
}

TEST(Clock, RealClockCountsFromProgramStartAndAdvances) {
    uint32_t first = sys::Milliseconds();
    EXPECT_LT(first, 60u * 1000u); // counted from start, not from boot
    sys::SleepMilliseconds(20);
    EXPECT_GE(sys::Milliseconds(), first + 19);
}
