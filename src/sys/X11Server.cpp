#include "sys/X11Server.h"

#include "sys/XlibLoader.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <vector>

namespace sys {
namespace {

// X errors while the handler below is set.
int s_xErrors = 0;

int CountXError(Display*, XErrorEvent*) {
    ++s_xErrors;
    return 0;
}

// The X display of a window on X11; null on any other system.
Display* X11DisplayOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    return info.info.x11.display;
}

} // namespace

bool X11RendersDirectly(SDL_Window* window) {
    Display* display = X11DisplayOf(window);
    if (!display)
        return true;
    XlibLoader xlib;
    auto query = xlib.Find<int (*)(Display*, const char*, int*, int*, int*)>("XQueryExtension");
    if (!query)
        return true;
    int opcode = 0, event = 0, error = 0;
    return query(display, "DRI3", &opcode, &event, &error) || query(display, "DRI2", &opcode, &event, &error);
}

bool X11MakesWindowsFullscreen(SDL_Window* window) {
    Display* display = X11DisplayOf(window);
    if (!display)
        return true;
    XlibLoader xlib;
    auto internAtom = xlib.Find<Atom (*)(Display*, const char*, Bool)>("XInternAtom");
    auto getProperty =
        xlib.Find<int (*)(Display*, ::Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                          unsigned long*, unsigned char**)>("XGetWindowProperty");
    auto release = xlib.Find<int (*)(void*)>("XFree");
    auto sync = xlib.Find<int (*)(Display*, Bool)>("XSync");
    auto setErrorHandler = xlib.Find<XErrorHandler (*)(XErrorHandler)>("XSetErrorHandler");
    if (!internAtom || !getProperty || !release || !sync || !setErrorHandler)
        return true; // nothing to ask with: SDL is trusted
    // Atoms that no client ever named are None: then no window manager announced them either.
    const Atom managerCheck = internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    const Atom supported = internAtom(display, "_NET_SUPPORTED", True);
    const Atom fullscreen = internAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
    if (managerCheck == None || supported == None || fullscreen == None)
        return false;
    // A property of 32-bit items, which Xlib hands over as longs; false when the window has none of that
    // type.
    auto readProperty = [&](::Window of, Atom property, Atom type, long longs, std::vector<long>& items) {
        Atom actualType = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool read = getProperty(display, of, property, 0, longs, False, type, &actualType, &format,
                                      &count, &after, &data) == Success &&
                          actualType == type && format == 32;
        if (read && data)
            items.assign(reinterpret_cast<const long*>(data), reinterpret_cast<const long*>(data) + count);
        if (data)
            release(data);
        return read;
    };
    // The root names the manager's check window, which names itself while its manager runs. A manager that
    // has exited leaves the root's property behind, naming a window that went with it.
    std::vector<long> named;
    if (!readProperty(DefaultRootWindow(display), managerCheck, XA_WINDOW, 1, named) || named.size() != 1)
        return false;
    const ::Window checkWindow = ::Window(named[0]);
    // Asked of a window that is gone, the server answers with an error, which Xlib's own handler (and
    // SDL's after it) would take for a fatal one: it is counted here instead.
    sync(display, False);
    s_xErrors = 0;
    const XErrorHandler previous = setErrorHandler(CountXError);
    std::vector<long> self;
    const bool answered = readProperty(checkWindow, managerCheck, XA_WINDOW, 1, self);
    sync(display, False);
    setErrorHandler(previous);
    if (!answered || s_xErrors != 0 || self.size() != 1 || ::Window(self[0]) != checkWindow)
        return false;
    std::vector<long> hints;
    readProperty(DefaultRootWindow(display), supported, XA_ATOM, 4096, hints);
    return std::find(hints.begin(), hints.end(), long(fullscreen)) != hints.end();
}

} // namespace sys
