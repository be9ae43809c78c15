#pragma once
#include <SDL.h>

namespace sys {

// Xlib's calls, looked up by name: SDL's X11 driver loads the library itself, so it stays off the link line.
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

} // namespace sys
