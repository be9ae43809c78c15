#pragma once
#include <cstddef>
#include <cstdint>

// What the top level (app/App.cpp) keeps for every layer to read: the frame clocks, the paused flag and the
// game's title.

// Clocks of the current and of the previous frame, in seconds since program start.
extern float g_fCurrentTime;
extern float g_fLastFrameTime;
// Set by the window's event handling on deactivation; frames are not updated while it is set.
extern uint8_t g_bPaused;

constexpr std::size_t kGameTitleSize = 256;
extern char g_szGameTitle[kGameTitleSize];

// Both frame clocks jump to now, so the next frame's time step is close to zero.
void AppResetTimer();
