#pragma once
#include <cstddef>
#include <cstdint>

// The application top level: the free functions between the entry point and the game's singletons.

// Clocks of the current and of the previous frame, in seconds since program start.
extern float g_fCurrentTime;
extern float g_fLastFrameTime;
// Set by the window's event handling on deactivation; frames are not updated while it is set.
extern uint8_t g_bPaused;

constexpr std::size_t kGameTitleSize = 256;
extern char g_szGameTitle[kGameTitleSize];

namespace sys {
class TheoraVideoManager;
}
// The video decoder's manager; its update moves every playing clip on each frame.
extern sys::TheoraVideoManager* g_pTheoraVideoManager;

// Copies the "title" row of "text\interface.txt" into dst (cut to dstSize). A missing table or row
// leaves dst as it was.
void AppGetWindowTitle(char* dst, std::size_t dstSize);

// Creates the singletons, fills the music playlist, holds the screen black and queues the splash
// scene. The pack-file cache and the state exist already. Always true.
bool AppStartUp();
void AppUpdate(float dt);
// Called between the begin and end of the pass into the off-screen target.
void AppRender();
// Deletes every singleton, the pack-file cache and the state included.
void AppShutDown();

void AppPause();
void AppResume();
// Both frame clocks jump to now, so the next frame's time step is close to zero.
void AppResetTimer();

// Applies a gamma level 0..10 to the device, only in full screen.
void AppApplyGamma(int level);
// Flips full screen, applies the gamma level and saves the options.
void AppToggleFullscreen();

void AppOnLostDevice();
void AppOnResetDevice();
