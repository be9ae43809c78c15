#pragma once
#include <cstdint>

namespace sys {

// Milliseconds counted from program start. The game reads it as float seconds each frame.
uint32_t Milliseconds();

// Tests take the clock over: while a manual clock is set, Milliseconds() returns its value.
void SetManualClock(bool manual, uint32_t ms = 0);
void AdvanceManualClock(uint32_t ms);

// Sleeps the calling thread (a no-op under the manual clock, which only moves when told).
void SleepMilliseconds(uint32_t ms);

} // namespace sys
