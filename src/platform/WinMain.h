#pragma once
#include <cstdint>
#include <string>

#include "sys/Event.h"

namespace sys {
class Window;
}

// The program's entry and frame loop, and the routing of the window's events into the game.

// The game window; null before it opens and after it is destroyed.
extern sys::Window* g_hWnd;
// The frame loop runs while it is set.
extern uint8_t g_bRunning;
// The game window has the focus.
extern uint8_t g_bActive;
extern int g_nDesktopWidth;
extern int g_nDesktopHeight;
// Windowed and the pointer lies outside the client area (written by UpdateCursor).
extern uint8_t g_bMouseOutside;

// Runs the game in a window on the desktop; the exit status of the program.
int WinMain();
// Runs the game in the given window (not yet open): start-up checks, the window, the device, the
// frame loop and the shutdown. 0 after a normal end; 1 when the game could not start or could not go on.
int WinMain(sys::Window& window);

// What the window procedure does with one event of the window.
void HandleWindowEvent(const sys::Event& event);

// The clock in milliseconds since program start.
uint32_t GetMilliseconds();
// Closes the game window; the frame loop then ends.
void DestroyMainWindow();
// A message box whose caption and text are rows of the interface text table.
void ErrorMessageBox(const char* captionKey, const char* textKey);
// Reads the two rows of the interface text table (a key it lacks leaves its text empty); false when there
// is no table.
bool LookUpMessage(const char* captionKey, const char* textKey, std::string& caption, std::string& text);
// A message box with a text of the game's own about a failure the data does not describe (a scene that
// cannot be read, a save that cannot be written), under the caption of every error box; on standard error
// while there is no window.
void PlayerMessageBox(const std::string& text);
// Ends the game after a failure it cannot go on from: the frame loop stops and WinMain returns 1.
void EndGameOnFailure();
