/*
 * Holds the shared frame clocks, paused flag and title, all starting zeroed.
 */
#include "core/AppGlobals.h"

#include "sys/Clock.h"

float g_fCurrentTime = 0.0f;
float g_fLastFrameTime = 0.0f;
uint8_t g_bPaused = 0;
char g_szGameTitle[kGameTitleSize] = {};

void AppResetTimer() {
    // 2500 ms times 0.001 gives 2.5 seconds.
    float now = static_cast<float>(sys::Milliseconds() * 0.001);
    g_fCurrentTime = now;
    g_fLastFrameTime = now;
}
