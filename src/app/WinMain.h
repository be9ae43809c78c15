#pragma once
#include <cstdint>

#include "platform/GameWindow.h"
#include "sys/Event.h"

namespace sys {
class Window;
}

// The program's entry and frame loop, and the routing of the window's events into the game. The window
// itself and its message boxes are platform/GameWindow.h.

// Runs the game in a window on the desktop; the exit status of the program.
int WinMain();
// Runs the game in the given window (not yet open): start-up checks, the window, the device, the
// frame loop and the shutdown. 0 after a normal end; 1 when the game could not start.
int WinMain(sys::Window& window);

// What the window procedure does with one event of the window.
void HandleWindowEvent(const sys::Event& event);
