#include "sys/X11MapWatchdog.h"

#include "sys/Xlib.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace sys {

X11MapWatchdog::X11MapWatchdog(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    m_displayName = DisplayString(info.info.x11.display);
    m_window = info.info.x11.window;
    m_thread = std::thread([this] { Watch(); });
}

X11MapWatchdog::~X11MapWatchdog() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_shown = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

bool X11MapWatchdog::ShownWithin(std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_wake.wait_for(lock, wait, [this] { return m_shown; });
}

void X11MapWatchdog::Watch() {
    if (ShownWithin(kMapWait))
        return; // mapped in time: nothing is opened or asked
    Xlib xlib;
    auto openDisplay = xlib.Find<Display* (*)(const char*)>("XOpenDisplay");
    auto closeDisplay = xlib.Find<int (*)(Display*)>("XCloseDisplay");
    auto attributes = xlib.Find<Status (*)(Display*, ::Window, XWindowAttributes*)>("XGetWindowAttributes");
    auto mapRaised = xlib.Find<int (*)(Display*, ::Window)>("XMapRaised");
    auto flush = xlib.Find<int (*)(Display*)>("XFlush");
    if (!openDisplay || !closeDisplay || !attributes || !mapRaised || !flush)
        return;
    Display* display = openDisplay(m_displayName.c_str());
    if (!display)
        return;
    // The request goes to the window manager again or, should it have gone meanwhile, maps the window at
    // once. A window that is mapped but not yet viewable (in a frame not yet mapped) needs nothing: its map
    // alone ends SDL's wait.
    do {
        XWindowAttributes now{};
        if (attributes(display, ::Window(m_window), &now) && now.map_state == IsUnmapped) {
            mapRaised(display, ::Window(m_window));
            flush(display);
        }
    } while (!ShownWithin(kMapWait));
    closeDisplay(display);
}

} // namespace sys
