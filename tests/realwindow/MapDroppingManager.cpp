#include "MapDroppingManager.h"

#include <X11/Xlib.h>

#include <poll.h>

namespace {

// X errors on the manager's connection: a request about a window that has gone meanwhile. Xlib's own
// handler would end the test.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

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
        XFlush(m_display);
        poll(&connection, 1, 50);
    }
}

void MapDroppingManager::Handle(XEvent& event) {
    if (event.type == MapRequest) {
        const ::Window window = event.xmaprequest.window;
        if (++m_asked[window] <= kDrops) {
            char* title = nullptr;
            XFetchName(m_display, window, &title);
            std::lock_guard<std::mutex> lock(m_droppedMutex);
            ++m_dropped[title ? title : ""];
            if (title)
                XFree(title);
            return;
        }
        XMapWindow(m_display, window);
    } else if (event.type == ConfigureRequest) {
        const XConfigureRequestEvent& asked = event.xconfigurerequest;
        XWindowChanges changes{asked.x,     asked.y,     asked.width, asked.height, asked.border_width,
                               asked.above, asked.detail};
        XConfigureWindow(m_display, asked.window, static_cast<unsigned>(asked.value_mask), &changes);
    }
}
