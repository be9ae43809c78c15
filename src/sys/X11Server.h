#pragma once

struct SDL_Window;

namespace sys {

// What the X server a window shows on can do, asked through Xlib. A window on another system answers yes.

// The server gives OpenGL a graphics card (the DRI2 or DRI3 extension); without one, OpenGL's rendering
// would run on the CPU.
bool X11RendersDirectly(SDL_Window* window);
// A window manager runs that makes windows full screen: the window its announcement on the root window names
// is there and names itself, and it lists _NET_WM_STATE_FULLSCREEN among the hints it supports. Without one
// (none ever ran, or the one that announced itself has crashed), nothing on the server acts on SDL's
// full-screen request, while SDL sizes the window's picture for the whole desktop.
bool X11MakesWindowsFullscreen(SDL_Window* window);

} // namespace sys
