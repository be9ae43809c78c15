#include "sys/X11WindowSize.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace sys {

X11WindowSize::X11WindowSize(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    m_window = static_cast<unsigned long>(info.info.x11.window);
    // SDL hands the server's event on only to a watch, while it reports it: the queued copy points at
    // memory that has gone by the time the event is taken.
    m_previousState = SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    SDL_AddEventWatch(Watch, this);
}

X11WindowSize::~X11WindowSize() {
    if (!m_window)
        return;
    SDL_DelEventWatch(Watch, this);
    SDL_EventState(SDL_SYSWMEVENT, m_previousState);
}

bool X11WindowSize::Known(Size& size) const {
    if (m_known)
        size = m_size;
    return m_known;
}

int X11WindowSize::Watch(void* self, SDL_Event* event) {
    auto& watch = *static_cast<X11WindowSize*>(self);
    if (event->type != SDL_SYSWMEVENT || !event->syswm.msg || event->syswm.msg->subsystem != SDL_SYSWM_X11)
        return 1;
    const XEvent& x = event->syswm.msg->msg.x11.event;
    if (x.type == ConfigureNotify && x.xconfigure.window == watch.m_window) {
        watch.m_size = Size{x.xconfigure.width, x.xconfigure.height};
        watch.m_known = true;
    }
    return 1;
}

} // namespace sys
