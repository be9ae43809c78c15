/*
 * Runs the test's own window manager. Start connects to the display, claims the root's
 * substructure redirect and starts a thread that loops in Run until Stop sets m_stop. Run hands
 * each event to Handle. Handle counts map requests per window in m_asked, drops the first kDrops
 * of each, tallies the drops by title in m_dropped, and grants configure requests as asked.
 * Dropped copies m_dropped under its mutex, so the test thread can read it while the manager
 * thread writes.
 */
#include "MapDroppingManager.h"

#include <X11/Xlib.h>

#include <poll.h>

namespace {

// X errors on the manager's connection: a request about a window that has gone meanwhile. Xlib's own
// handler would end the test.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

// Holds the error code of a refused redirect; zero means the claim held.
int s_redirectRefused = 0;

int NoteRedirectRefused(Display*, XErrorEvent* error) {
    s_redirectRefused = error->error_code;
    return 0;
}

} // namespace

bool MapDroppingManager::Start(const std::string& displayName, std::string& error) {
    m_display = XOpenDisplay(displayName.c_str());
    if (!m_display) {
        error = "cannot connect to the X server " + displayName;
        return false;
    }
    // Only one client may redirect the root's substructure: the server refuses a second with BadAccess.
    s_redirectRefused = 0;
    XSetErrorHandler(NoteRedirectRefused);
    XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureRedirectMask | SubstructureNotifyMask);
    // XSync waits for the server's reply, so a BadAccess reaches NoteRedirectRefused before the
    // handler is swapped and the flag is read.
    XSync(m_display, False);
    XSetErrorHandler(IgnoreXError);
    if (s_redirectRefused) {
        XCloseDisplay(m_display);
        m_display = nullptr;
        error = "another window manager holds the screen";
        return false;
    }
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void MapDroppingManager::Stop() {
    if (!m_display)
        return;
    m_stop = true;
    // Joined before the display closes, because Run still uses the connection until it sees
    // m_stop.
    if (m_thread.joinable())
        m_thread.join();
    XCloseDisplay(m_display);
    m_display = nullptr;
}

std::map<std::string, int> MapDroppingManager::Dropped() {
    std::lock_guard<std::mutex> lock(m_droppedMutex);
    return m_dropped;
}

void MapDroppingManager::Run() {
    pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
    while (!m_stop) {
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            Handle(event);
        }
        // Sends the map and configure requests that Handle queued.
        XFlush(m_display);
        // Waits at most 50 ms, so m_stop is checked about that often even when no events arrive.
        poll(&connection, 1, 50);
    }
}

std::string MapDroppingManager::Title(unsigned long window) {
    // SDL's message boxes give WM_NAME a type other than STRING, which XFetchName does not read.
    for (const char* property : {"_NET_WM_NAME", "WM_NAME"}) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool read =
            XGetWindowProperty(m_display, window, XInternAtom(m_display, property, False), 0, 256, False,
                               AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
            type != None && format == 8;
        const std::string title = read && data ? std::string(reinterpret_cast<char*>(data), count) : "";
        if (data)
            XFree(data);
        if (read)
            return title;
    }
    return "";
}

void MapDroppingManager::Handle(XEvent& event) {
    if (event.type == MapRequest) {
        const ::Window window = event.xmaprequest.window;
        // With kDrops at 2, a window's first and second requests are dropped and its third is
        // mapped.
        if (++m_asked[window] <= kDrops) {
            const std::string title = Title(window);
            std::lock_guard<std::mutex> lock(m_droppedMutex);
            ++m_dropped[title];
            return;
        }
        XMapWindow(m_display, window);
    } else if (event.type == ConfigureRequest) {
        const XConfigureRequestEvent& asked = event.xconfigurerequest;
        XWindowChanges changes{asked.x,     asked.y,     asked.width, asked.height, asked.border_width,
                               asked.above, asked.detail};
        // The value mask picks which copied fields the server applies.
        XConfigureWindow(m_display, asked.window, static_cast<unsigned>(asked.value_mask), &changes);
    }
}
