#include "sys/X11MapWatchdog.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace sys {
namespace {

// libxcb's calls, looked up by name: SDL's X11 driver loads the X libraries itself, so they stay off the link
// line. libxcb rather than Xlib: looking at other programs' windows, a request may name one that has just
// gone, and libxcb hands that error back with the request's answer, where Xlib would give it to the handler
// of the whole process. The watchdog runs on a thread of its own, beside SDL's calls on Xlib.
class Xcb {
public:
    Xcb() : m_library(SDL_LoadObject("libxcb.so.1")) {
        m_loaded =
            m_library && Find(connect, "xcb_connect") && Find(disconnect, "xcb_disconnect") &&
            Find(connectionHasError, "xcb_connection_has_error") && Find(flush, "xcb_flush") &&
            Find(getSetup, "xcb_get_setup") && Find(setupRoots, "xcb_setup_roots_iterator") &&
            Find(screenNext, "xcb_screen_next") && Find(getWindowAttributes, "xcb_get_window_attributes") &&
            Find(getWindowAttributesReply, "xcb_get_window_attributes_reply") &&
            Find(configureWindow, "xcb_configure_window") && Find(mapWindow, "xcb_map_window") &&
            Find(changeWindowAttributes, "xcb_change_window_attributes_checked") &&
            Find(requestCheck, "xcb_request_check") && Find(pollForEvent, "xcb_poll_for_event") &&
            Find(internAtom, "xcb_intern_atom") && Find(internAtomReply, "xcb_intern_atom_reply") &&
            Find(getProperty, "xcb_get_property") && Find(getPropertyReply, "xcb_get_property_reply") &&
            Find(getPropertyValue, "xcb_get_property_value") &&
            Find(getPropertyValueLength, "xcb_get_property_value_length");
    }
    ~Xcb() {
        if (m_library)
            SDL_UnloadObject(m_library);
    }
    Xcb(const Xcb&) = delete;
    Xcb& operator=(const Xcb&) = delete;

    bool Loaded() const { return m_loaded; }

    decltype(&xcb_connect) connect = nullptr;
    decltype(&xcb_disconnect) disconnect = nullptr;
    decltype(&xcb_connection_has_error) connectionHasError = nullptr;
    decltype(&xcb_flush) flush = nullptr;
    decltype(&xcb_get_setup) getSetup = nullptr;
    decltype(&xcb_setup_roots_iterator) setupRoots = nullptr;
    decltype(&xcb_screen_next) screenNext = nullptr;
    decltype(&xcb_get_window_attributes) getWindowAttributes = nullptr;
    decltype(&xcb_get_window_attributes_reply) getWindowAttributesReply = nullptr;
    decltype(&xcb_configure_window) configureWindow = nullptr;
    decltype(&xcb_map_window) mapWindow = nullptr;
    decltype(&xcb_change_window_attributes_checked) changeWindowAttributes = nullptr;
    decltype(&xcb_request_check) requestCheck = nullptr;
    decltype(&xcb_poll_for_event) pollForEvent = nullptr;
    decltype(&xcb_intern_atom) internAtom = nullptr;
    decltype(&xcb_intern_atom_reply) internAtomReply = nullptr;
    decltype(&xcb_get_property) getProperty = nullptr;
    decltype(&xcb_get_property_reply) getPropertyReply = nullptr;
    decltype(&xcb_get_property_value) getPropertyValue = nullptr;
    decltype(&xcb_get_property_value_length) getPropertyValueLength = nullptr;

private:
    template <typename Function> bool Find(Function& function, const char* name) {
        function = reinterpret_cast<Function>(SDL_LoadFunction(m_library, name));
        return function != nullptr;
    }

    void* m_library;
    bool m_loaded = false;
};

constexpr xcb_window_t kNoWindow = XCB_WINDOW_NONE;

// A reply of libxcb's, which it allocates with malloc.
template <typename Reply> struct FreeReply {
    void operator()(Reply* reply) const { std::free(reply); }
};
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, FreeReply<Reply>>;

xcb_window_t RootOf(const Xcb& xcb, xcb_connection_t* connection, int screen) {
    xcb_screen_iterator_t screens = xcb.setupRoots(xcb.getSetup(connection));
    for (; screen > 0 && screens.rem > 0; --screen)
        xcb.screenNext(&screens);
    return screens.rem > 0 ? screens.data->root : kNoWindow;
}

// From now on the connection hears of the windows made on the root and of those destroyed. False when the
// server refused: the connection has broken.
bool HearOfNewWindows(const Xcb& xcb, xcb_connection_t* connection, xcb_window_t root) {
    const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Checked, so that the server has it in force before this returns: before SDL makes the box's window.
    xcb_generic_error_t* error = xcb.requestCheck(
        connection, xcb.changeWindowAttributes(connection, root, XCB_CW_EVENT_MASK, &events));
    std::free(error);
    return error == nullptr;
}

// Takes in what the connection heard since it last looked: `made` holds the root's windows made meanwhile
// and not yet destroyed, the oldest first.
void TakeNews(const Xcb& xcb, xcb_connection_t* connection, xcb_window_t root,
              std::vector<xcb_window_t>& made) {
    while (xcb_generic_event_t* event = xcb.pollForEvent(connection)) {
        const uint8_t type = event->response_type & 0x7F; // the top bit marks an event another client sent
        if (type == XCB_CREATE_NOTIFY) {
            const auto* creation = reinterpret_cast<const xcb_create_notify_event_t*>(event);
            if (creation->parent == root)
                made.push_back(creation->window);
        } else if (type == XCB_DESTROY_NOTIFY) {
            const xcb_window_t gone = reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
            made.erase(std::remove(made.begin(), made.end(), gone), made.end());
        }
        std::free(event);
    }
}

// The box's window: the first of `made` whose _NET_WM_NAME is the box's caption. SDL gives the box no
// _NET_WM_PID nor a class to tell its process by; but the watch began just before SDL made the box, so any
// window of that caption made earlier is another program's, and one made later most likely so. 0 while there
// is none.
xcb_window_t FindBox(const Xcb& xcb, xcb_connection_t* connection, const std::vector<xcb_window_t>& made,
                     const std::string& caption) {
    const char nameAtom[] = "_NET_WM_NAME";
    ReplyPtr<xcb_intern_atom_reply_t> atom(xcb.internAtomReply(
        connection, xcb.internAtom(connection, 1, sizeof nameAtom - 1, nameAtom), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return kNoWindow;
    // Every name is asked for before any answer is read: one wait for them all. A name one longer than the
    // caption is read too, to tell it apart.
    std::vector<xcb_get_property_cookie_t> names;
    for (xcb_window_t window : made)
        names.push_back(xcb.getProperty(connection, 0, window, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                        uint32_t(caption.size() / 4 + 1)));
    xcb_window_t box = kNoWindow;
    for (size_t i = 0; i < made.size(); ++i) {
        // Every answer is taken, so that none is left waiting on the connection.
        ReplyPtr<xcb_get_property_reply_t> name(xcb.getPropertyReply(connection, names[i], nullptr));
        if (box == kNoWindow && name && name->format == 8 &&
            size_t(xcb.getPropertyValueLength(name.get())) == caption.size() &&
            std::memcmp(xcb.getPropertyValue(name.get()), caption.data(), caption.size()) == 0)
            box = made[i];
    }
    return box;
}

// Asks again for a window to be mapped if it is unmapped. False once it is mapped: nothing more is asked
// then. A window that is mapped but not yet viewable (in a frame not yet mapped) needs nothing either.
bool AskAgainUnlessMapped(const Xcb& xcb, xcb_connection_t* connection, xcb_window_t window) {
    if (window == kNoWindow)
        return true; // not made yet
    ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
        xcb.getWindowAttributesReply(connection, xcb.getWindowAttributes(connection, window), nullptr));
    if (!attributes)
        return true; // gone meanwhile
    if (attributes->map_state != XCB_MAP_STATE_UNMAPPED)
        return false;
    // Raised as it is mapped, as SDL asks; the request goes to the window manager again or, should it have
    // gone meanwhile, maps the window at once.
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb.configureWindow(connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb.mapWindow(connection, window);
    xcb.flush(connection);
    return true;
}

} // namespace

X11MapWatchdog::X11MapWatchdog(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    m_displayName = DisplayString(info.info.x11.display);
    m_window = uint32_t(info.info.x11.window);
    Begin();
}

X11MapWatchdog::X11MapWatchdog(const std::string& boxCaption) : m_boxCaption(boxCaption) {
    Begin();
}

X11MapWatchdog::~X11MapWatchdog() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_shown = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void X11MapWatchdog::Begin() {
    m_thread = std::thread([this] { Watch(); });
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait(lock, [this] { return m_begun; });
}

void X11MapWatchdog::SayBegun() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_begun = true;
    }
    m_wake.notify_all();
}

bool X11MapWatchdog::ShownWithin(std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_wake.wait_for(lock, wait, [this] { return m_shown; });
}

void X11MapWatchdog::Watch() {
    Xcb xcb;
    int screen = 0;
    m_connection = xcb.Loaded()
                       ? xcb.connect(m_displayName.empty() ? nullptr : m_displayName.c_str(), &screen)
                       : nullptr;
    xcb_connection_t* connection = m_connection;
    const bool connected = connection && !xcb.connectionHasError(connection);
    const xcb_window_t root = connected ? RootOf(xcb, connection, screen) : kNoWindow;
    const bool watching = connected && (m_window || HearOfNewWindows(xcb, connection, root));
    SayBegun();
    auto window = [&] {
        if (m_window)
            return xcb_window_t(m_window);
        TakeNews(xcb, connection, root, m_made);
        return FindBox(xcb, connection, m_made, m_boxCaption);
    };
    if (watching && !ShownWithin(kMapWait)) {
        while (AskAgainUnlessMapped(xcb, connection, window()) && !ShownWithin(kMapWait)) {
        }
    }
    if (connection)
        xcb.disconnect(connection);
    m_connection = nullptr;
}

} // namespace sys
