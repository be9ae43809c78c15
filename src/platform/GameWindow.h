#pragma once
#include <cstdint>
#include <string>

namespace sys {
class Window;
}

// The game's one window as every layer sees it: the window itself, the frame loop's running and focus
// flags, the desktop size, message boxes and closing. The entry point (app/WinMain.cpp) opens the window
// and runs the loop.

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

// The window the entry point was given, before it opens (null once the game has ended): message boxes
// of the start-up checks show through it. Also forgets an earlier close.
void SetStartUpWindow(sys::Window* window);
// DestroyMainWindow ran since SetStartUpWindow: the frame loop ends at its next pass.
bool MainWindowDestroyed();
// What the entry point returns once its loop has ended: 1 after EndGameOnFailure, else 0.
int GameExitStatus();

// The clock in milliseconds since program start.
uint32_t GetMilliseconds();
// Closes the game window; the frame loop then ends.
void DestroyMainWindow();
// Message boxes on the desktop, and the in-game message. What each function takes:
// - ShowMessageBox and PlayerMessageBox: UTF-8 text, the game's own sentences with paths and the system's
//   error texts put in as they are; bytes that are no UTF-8 (a path in another encoding) show as U+FFFD. A
//   text of the game's data (Windows-1252: a table row, the title, a scene name) goes in through
//   sys::Win1252ToUtf8 first.
// - ErrorMessageBox and LookUpMessage: keys of the interface text table; ErrorMessageBox shows its
//   Windows-1252 rows converted to UTF-8, LookUpMessage hands them over as they are, in Windows-1252.
// - AppShowMessage: a key of the interface text table, whose Windows-1252 row the game's own font draws in
//   the message dialog. No path or other text from outside the game's data goes there.

// A message box over the game window (or the start-up window); on stderr when there is neither.
void ShowMessageBox(const std::string& caption, const std::string& text);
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
// Opens the in-game message dialog ("ui_ok") on the interface text of that key, unless the current scene
// shows that message already. Defined by the top level (app/WinMain.cpp), since it opens a scene.
void AppShowMessage(const char* key);
