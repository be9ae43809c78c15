#include "sys/X11Server.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace sys {
namespace {

// Xlib is loaded already, as SDL's X11 driver uses it; looking its calls up keeps it off the link line.
class Xlib {
public:
    Xlib() : m_library(SDL_LoadObject("libX11.so.6")) {}
    ~Xlib() {
        if (m_library)
            SDL_UnloadObject(m_library);
    }
    Xlib(const Xlib&) = delete;
    Xlib& operator=(const Xlib&) = delete;

    template <typename Function> Function Find(const char* name) const {
        return m_library ? reinterpret_cast<Function>(SDL_LoadFunction(m_library, name)) : nullptr;
    }

private:
    void* m_library;
};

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
    Xlib xlib;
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
    Xlib xlib;
    auto internAtom = xlib.Find<Atom (*)(Display*, const char*, Bool)>("XInternAtom");
    auto getProperty =
        xlib.Find<int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                          unsigned long*, unsigned char**)>("XGetWindowProperty");
    auto release = xlib.Find<int (*)(void*)>("XFree");
    if (!internAtom || !getProperty || !release)
        return true; // nothing to ask with: SDL is trusted
    // Atoms that no client ever named are None: then no window manager announced them either.
    const Atom managerCheck = internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    const Atom supported = internAtom(display, "_NET_SUPPORTED", True);
    const Atom fullscreen = internAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
    if (managerCheck == None || supported == None || fullscreen == None)
        return false;
    // The root window's properties: reading them cannot fail with an X error, as the window exists.
    auto rootProperty = [&](Atom property, Atom type, long longs, unsigned long& count) -> unsigned char* {
        Atom actualType = None;
        int format = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (getProperty(display, DefaultRootWindow(display), property, 0, longs, False, type, &actualType,
                        &format, &count, &after, &data) != Success ||
            actualType != type || format != 32) {
            if (data)
                release(data);
            count = 0;
            return nullptr;
        }
        return data;
    };
    unsigned long count = 0;
    unsigned char* manager = rootProperty(managerCheck, XA_WINDOW, 1, count);
    if (manager)
        release(manager);
    if (count == 0)
        return false;
    unsigned char* hints = rootProperty(supported, XA_ATOM, 4096, count);
    bool found = false;
    // Xlib hands 32-bit properties over as longs.
    for (unsigned long i = 0; hints && i < count && !found; ++i)
        found = reinterpret_cast<const long*>(hints)[i] == static_cast<long>(fullscreen);
    if (hints)
        release(hints);
    return found;
}

} // namespace sys
