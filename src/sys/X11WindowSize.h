#pragma once
#include "sys/Geometry.h"

union SDL_Event;
struct SDL_Window;

namespace sys {

// The size the X server gives a window, as the server's notices of the window's configuration tell it. SDL
// has its own idea, which it does not always learn from them: it takes a full-screen window for the size of
// the desktop's mode as it found it at start, and says so again when the window is restored, though the mode
// may have changed meanwhile and the window manager fitted the window to the new one. Watches SDL's events
// while it lives; on any other system than X11 it never knows a size.
class X11WindowSize {
public:
    explicit X11WindowSize(SDL_Window* window);
    ~X11WindowSize();
    X11WindowSize(const X11WindowSize&) = delete;
    X11WindowSize& operator=(const X11WindowSize&) = delete;

    // The size the server last gave the window; false until it has given one since the start or the last
    // Forget.
    bool Known(Size& size) const;
    // What the server said before no longer holds (the window was asked for another mode): unknown until it
    // says again.
    void Forget() { m_known = false; }

private:
    static int Watch(void* self, SDL_Event* event);

    unsigned long m_window = 0; // the X window; 0 on another system
    Size m_size;
    bool m_known = false;
    int m_previousState = 0; // whether SDL reported the server's own events before
};

} // namespace sys
