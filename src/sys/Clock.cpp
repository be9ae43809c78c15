#include "sys/Clock.h"

#include <chrono>
#include <thread>

namespace sys {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Taken during static initialisation, which is as close to program start as we can get.
const SteadyClock::time_point g_start = SteadyClock::now();
bool g_manual = false;
uint32_t g_manualMs = 0;

} // namespace

uint32_t Milliseconds() {
    if (g_manual)
        return g_manualMs;
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - g_start);
    return static_cast<uint32_t>(elapsed.count());
}

void SetManualClock(bool manual, uint32_t ms) {
    g_manual = manual;
    g_manualMs = ms;
}

void AdvanceManualClock(uint32_t ms) {
    g_manualMs += ms;
}

void SleepMilliseconds(uint32_t ms) {
    if (!g_manual)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace sys
