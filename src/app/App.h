#pragma once
#include <cstddef>

#include "core/AppGlobals.h"
#include "platform/FramePasses.h"

// The application top level: the free functions between the entry point and the game's singletons. The
// clocks, the paused flag and the title live in core/AppGlobals.h, the frame's drawing and device-loss
// passes in platform/FramePasses.h, the full-screen toggle beside the display (platform/Display.h).

namespace sys {
class TheoraVideoManager;
}
// The video decoder's manager; its update moves every playing clip on each frame.
extern sys::TheoraVideoManager* g_pTheoraVideoManager;

// Copies the "title" row of "text\interface.txt" into dst (cut to dstSize). A missing table or row
// leaves dst as it was.
void AppGetWindowTitle(char* dst, std::size_t dstSize);

// Creates the singletons, fills the music playlist, holds the screen black and queues the splash
// scene. The pack-file cache and the state exist already. False, after a message, when a singleton could
// not be made: some service would be missing (app/Services.h).
bool AppStartUp();
void AppUpdate(float dt);
// Deletes every singleton, the pack-file cache and the state included.
void AppShutDown();

void AppPause();
void AppResume();
