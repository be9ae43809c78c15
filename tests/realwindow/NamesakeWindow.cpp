/*
 * Makes a bare top-level window on its own X connection, titles it and maps it only when asked.
 * The window gets the same bytes as its UTF-8 `_NET_WM_NAME` and as its plain `WM_NAME`. `Create`
 * must succeed before `AskToMap`, and the destructor cleans up only once a display was opened.
 */
#include "NamesakeWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

NamesakeWindow::~NamesakeWindow() {
    if (!m_display)
        return;
    XDestroyWindow(m_display, m_window);
    XCloseDisplay(m_display);
}

bool NamesakeWindow::Create(const std::string& displayName, const std::string& title, std::string& error) {
    m_display = XOpenDisplay(displayName.c_str());
    if (!m_display) {
        error = "cannot connect to the X server " + displayName;
        return false;
    }
    m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 10, 10, 300, 100, 0, 0, 0);
    const auto* bytes = reinterpret_cast<const unsigned char*>(title.data());
    XChangeProperty(m_display, m_window, XInternAtom(m_display, "_NET_WM_NAME", False),
                    XInternAtom(m_display, "UTF8_STRING", False), 8, PropModeReplace, bytes,
                    int(title.size()));
    XChangeProperty(m_display, m_window, XA_WM_NAME, XA_STRING, 8, PropModeReplace, bytes, int(title.size()));
    // Flushes and waits, so the window and its titles exist before `Create` returns.
    XSync(m_display, False);
    return true;
}

void NamesakeWindow::AskToMap() {
    XMapWindow(m_display, m_window);
    XSync(m_display, False);
}

bool NamesakeWindow::Mapped() {
    XWindowAttributes attributes{};
    // False without a connection; `IsUnviewable` counts as mapped.
    return m_display && XGetWindowAttributes(m_display, m_window, &attributes) &&
           attributes.map_state != IsUnmapped;
}
