#include "sys/X11MapWatchdog.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xmd.h>
#include <X11/extensions/XResproto.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sys {
namespace {

// libxcb's calls, looked up by name: SDL's X11 driver loads the X libraries itself, so they stay off the link
// line. libxcb rather than Xlib: looking through other programs' windows, a request may name one that has
// just gone, and Xlib's answer to that error would end the process.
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
            Find(queryTree, "xcb_query_tree") && Find(queryTreeReply, "xcb_query_tree_reply") &&
            Find(queryTreeChildren, "xcb_query_tree_children") &&
            Find(queryTreeChildrenLength, "xcb_query_tree_children_length") &&
            Find(internAtom, "xcb_intern_atom") && Find(internAtomReply, "xcb_intern_atom_reply") &&
            Find(getProperty, "xcb_get_property") && Find(getPropertyReply, "xcb_get_property_reply") &&
            Find(getPropertyValue, "xcb_get_property_value") &&
            Find(getPropertyValueLength, "xcb_get_property_value_length") &&
            Find(queryExtension, "xcb_query_extension") &&
            Find(queryExtensionReply, "xcb_query_extension_reply") && Find(sendRequest, "xcb_send_request") &&
            Find(waitForReply, "xcb_wait_for_reply");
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
    decltype(&xcb_query_tree) queryTree = nullptr;
    decltype(&xcb_query_tree_reply) queryTreeReply = nullptr;
    decltype(&xcb_query_tree_children) queryTreeChildren = nullptr;
    decltype(&xcb_query_tree_children_length) queryTreeChildrenLength = nullptr;
    decltype(&xcb_intern_atom) internAtom = nullptr;
    decltype(&xcb_intern_atom_reply) internAtomReply = nullptr;
    decltype(&xcb_get_property) getProperty = nullptr;
    decltype(&xcb_get_property_reply) getPropertyReply = nullptr;
    decltype(&xcb_get_property_value) getPropertyValue = nullptr;
    decltype(&xcb_get_property_value_length) getPropertyValueLength = nullptr;
    decltype(&xcb_query_extension) queryExtension = nullptr;
    decltype(&xcb_query_extension_reply) queryExtensionReply = nullptr;
    decltype(&xcb_send_request) sendRequest = nullptr;
    decltype(&xcb_wait_for_reply) waitForReply = nullptr;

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

// The process that made a window, as the X server's resource extension tells it; 0 when the server cannot
// say (no such extension, or a client on another machine). libxcb's core library has no call for the request.
pid_t MakerOf(const Xcb& xcb, xcb_connection_t* connection, xcb_window_t window) {
    const char name[] = XRES_NAME;
    ReplyPtr<xcb_query_extension_reply_t> extension(
        xcb.queryExtensionReply(connection, xcb.queryExtension(connection, sizeof name - 1, name), nullptr));
    if (!extension || !extension->present)
        return 0;
    struct {
        xXResQueryClientIdsReq header;
        xXResClientIdSpec spec;
    } request{};
    request.header.XResReqType = X_XResQueryClientIds; // libxcb fills in the major opcode and the length
    request.header.numSpecs = 1;
    request.spec.client = window; // the server answers for the client that made it
    request.spec.mask = X_XResLocalClientPIDMask;
    iovec parts[3] = {}; // libxcb's own use of the two before the request
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof request;
    xcb_protocol_request_t kind{1, nullptr, extension->major_opcode, 0};
    const unsigned sequence = xcb.sendRequest(connection, XCB_REQUEST_CHECKED, parts + 2, &kind);
    xcb_generic_error_t* error = nullptr;
    ReplyPtr<uint8_t> reply(static_cast<uint8_t*>(xcb.waitForReply(connection, sequence, &error)));
    std::free(error);
    if (!reply)
        return 0;
    xXResQueryClientIdsReply answer;
    std::memcpy(&answer, reply.get(), sizeof answer);
    const size_t size = sizeof answer + size_t(answer.length) * 4;
    size_t at = sizeof answer;
    for (CARD32 id = 0; id < answer.numIds && at + sizeof(xXResClientIdValue) <= size; ++id) {
        xXResClientIdValue value;
        std::memcpy(&value, reply.get() + at, sizeof value);
        at += sizeof value;
        if (value.spec.mask == X_XResLocalClientPIDMask && value.length == 4 && at + 4 <= size) {
            CARD32 pid = 0;
            std::memcpy(&pid, reply.get() + at, 4);
            return pid_t(pid);
        }
        at += value.length;
    }
    return 0;
}

// SDL shows its box from a process it forks, or else from this one.
bool MadeHere(pid_t maker) {
    if (maker <= 0)
        return false;
    if (maker == getpid())
        return true;
    // A child of this process: asked without waiting for it or reaping it.
    siginfo_t child{};
    return waitid(P_PID, id_t(maker), &child, WEXITED | WNOHANG | WNOWAIT) == 0;
}

// The box's window: a child of the root whose _NET_WM_NAME is the box's caption, made here (SDL sets no
// _NET_WM_PID on it to tell its process by). 0 while there is none, or once the manager has taken it into a
// frame: then it was mapped and needs nothing.
xcb_window_t FindBox(const Xcb& xcb, xcb_connection_t* connection, xcb_window_t root,
                     const std::string& caption) {
    const char nameAtom[] = "_NET_WM_NAME";
    ReplyPtr<xcb_intern_atom_reply_t> atom(xcb.internAtomReply(
        connection, xcb.internAtom(connection, 1, sizeof nameAtom - 1, nameAtom), nullptr));
    ReplyPtr<xcb_query_tree_reply_t> tree(
        xcb.queryTreeReply(connection, xcb.queryTree(connection, root), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE || !tree)
        return kNoWindow;
    const xcb_window_t* windows = xcb.queryTreeChildren(tree.get());
    const int count = xcb.queryTreeChildrenLength(tree.get());
    // Every name is asked for before any answer is read: one wait for them all. A name one longer than the
    // caption is read too, to tell it apart.
    std::vector<xcb_get_property_cookie_t> names;
    for (int i = 0; i < count; ++i)
        names.push_back(xcb.getProperty(connection, 0, windows[i], atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                        uint32_t(caption.size() / 4 + 1)));
    std::vector<xcb_window_t> named;
    for (int i = 0; i < count; ++i) {
        ReplyPtr<xcb_get_property_reply_t> name(xcb.getPropertyReply(connection, names[size_t(i)], nullptr));
        if (name && name->format == 8 && size_t(xcb.getPropertyValueLength(name.get())) == caption.size() &&
            std::memcmp(xcb.getPropertyValue(name.get()), caption.data(), caption.size()) == 0)
            named.push_back(windows[i]);
    }
    for (xcb_window_t window : named)
        if (MadeHere(MakerOf(xcb, connection, window)))
            return window;
    return kNoWindow;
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
    m_thread = std::thread([this] { Watch(); });
}

X11MapWatchdog::X11MapWatchdog(const std::string& boxCaption) : m_boxCaption(boxCaption) {
    m_thread = std::thread([this] { Watch(); });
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

bool X11MapWatchdog::ShownWithin(std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_wake.wait_for(lock, wait, [this] { return m_shown; });
}

void X11MapWatchdog::Watch() {
    if (ShownWithin(kMapWait))
        return; // mapped in time: nothing is opened or asked
    Xcb xcb;
    if (!xcb.Loaded())
        return;
    int screen = 0;
    xcb_connection_t* connection =
        xcb.connect(m_displayName.empty() ? nullptr : m_displayName.c_str(), &screen);
    if (!xcb.connectionHasError(connection)) {
        const xcb_window_t root = RootOf(xcb, connection, screen);
        auto window = [&] { return m_window ? m_window : FindBox(xcb, connection, root, m_boxCaption); };
        while (AskAgainUnlessMapped(xcb, connection, window()) && !ShownWithin(kMapWait)) {
        }
    }
    xcb.disconnect(connection);
}

} // namespace sys
