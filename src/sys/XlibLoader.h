#pragma once
#include <SDL.h>

namespace sys {

// Xlib is loaded already, as SDL's X11 driver uses it; looking its calls up keeps it off the link line.
class XlibLoader {
public:
    XlibLoader() : m_library(SDL_LoadObject("libX11.so.6")) {}
    ~XlibLoader() {
        if (m_library)
            SDL_UnloadObject(m_library);
    }
    XlibLoader(const XlibLoader&) = delete;
    XlibLoader& operator=(const XlibLoader&) = delete;

    template <typename Function> Function Find(const char* name) const {
        return m_library ? reinterpret_cast<Function>(SDL_LoadFunction(m_library, name)) : nullptr;
    }

private:
    void* m_library;
};

} // namespace sys
