#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SDL_Window;
struct xcb_connection_t;

namespace sys {

// Asks the X server again to map a window that SDL has asked to be mapped. A window manager that has only
// just started may drop the first map request, and the window would then never show. It asks every few
// seconds for as long as the window stays unmapped; should the manager have gone, the request maps the window
// itself. Made just before SDL shows the window, and destroyed once SDL is done with it: on a window manager
// that maps the window at once it never asks. Does nothing on another system.
class X11MapWatchdog {
public:
    // The game's window, which SDL waits, with no time limit, to see mapped.
    explicit X11MapWatchdog(SDL_Window* window);
    // The window of the message box SDL is about to show for this process, under that caption (UTF-8). SDL
    // hands out no such window, nor marks it with the process that made it: the watchdog takes the first
    // window of that caption made on the screen after it, as it hears of every window made from the moment it
    // returns. It stops once the window has been mapped, so a box the player minimises later stays so.
    explicit X11MapWatchdog(const std::string& boxCaption);
    ~X11MapWatchdog();
    X11MapWatchdog(const X11MapWatchdog&) = delete;
    X11MapWatchdog& operator=(const X11MapWatchdog&) = delete;

private:
    // How long a window manager may take to map the window before it is asked again.
    static constexpr std::chrono::milliseconds kMapWait{2000};

    // Starts the watchdog's thread and returns once it watches, or cannot.
    void Begin();
    void SayBegun();
    // On the watchdog's thread, with a connection of its own: SDL's is busy waiting.
    void Watch();
    // Waits up to that long for SDL to be done with the window; whether it is.
    bool ShownWithin(std::chrono::milliseconds wait);

    std::string m_displayName; // empty for the one the environment names
    // What the watchdog's thread holds on the heap is reached from here rather than from its thread's stack
    // alone: SDL forks the process that shows a box while the watchdog watches, and that copy of the process
    // has no such thread, so a leak check at its end would take it for lost.
    xcb_connection_t* m_connection = nullptr;
    std::vector<uint32_t> m_made; // the root's windows made since the watch began, the oldest first
    uint32_t m_window = 0;        // the X window id, when known from the start
    std::string m_boxCaption;     // else what names the box's window
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_begun = false;
    bool m_shown = false;
    std::thread m_thread;
};

} // namespace sys
