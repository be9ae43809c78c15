#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct SDL_Window;

namespace sys {

// Asks the X server again to map a window while SDL waits, with no time limit, for the window to be mapped.
// A window manager that has only just started may drop the first map request, and the window would then
// never show. It asks every few seconds for as long as the window stays unmapped; should the manager have
// gone, the request maps the window itself. Made just before SDL shows the window and destroyed once it has:
// on a window manager that maps the window at once it never asks. Does nothing on another system.
class X11MapWatchdog {
public:
    explicit X11MapWatchdog(SDL_Window* window);
    ~X11MapWatchdog();
    X11MapWatchdog(const X11MapWatchdog&) = delete;
    X11MapWatchdog& operator=(const X11MapWatchdog&) = delete;

private:
    // How long a window manager may take to map the window before it is asked again.
    static constexpr std::chrono::milliseconds kMapWait{2000};

    // On the watchdog's thread, with a connection of its own: SDL's is busy waiting.
    void Watch();
    // Waits up to that long for SDL to have shown the window; whether it has.
    bool ShownWithin(std::chrono::milliseconds wait);

    std::string m_displayName;
    unsigned long m_window = 0; // the X window id
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_shown = false;
    std::thread m_thread;
};

} // namespace sys
