#pragma once
#include <functional>
#include <string>

struct SDL_Window;

namespace sys {

// The game's message boxes are shown by a process of their own: the game's program run again with arguments
// that ask for one box. The game waits for that process and can end it, and it ends with the game however
// the game ends (even killed), taking its box with it.

// The program's entry hands its arguments here first. True when they ask for a box: it has been shown and
// closed (or its game has ended), and `exitStatus` is what the program ends with. False otherwise: the
// program runs as the game, and ShowBoxInOwnProcess may run it again from now on.
bool ServeMessageBoxRequest(int argc, char** argv, int& exitStatus);

// Shows an OK box (texts in UTF-8; owned by `owner` when that is an X11 window) in a process of its own
// and waits until it is closed, or until `quitAsked` (asked a few times a second) answers true, which ends
// the box at once. False when no such process could be started: this program does not serve boxes (it is
// not the game's), or the process did not start; the caller then shows the box itself.
bool ShowBoxInOwnProcess(const std::string& caption, const std::string& text, SDL_Window* owner,
                         const std::function<bool()>& quitAsked);

} // namespace sys
