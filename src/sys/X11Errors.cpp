#include "sys/X11Errors.h"

#include "sys/Xlib.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace sys {
namespace {

// Xlib's calls that set the handler and name an error, found once. The library stays loaded for the program's
// life: Xlib holds its handler in the library's own memory, which an unload would take with it should no one
// else hold the library.
struct XlibCalls {
    Xlib xlib;
    XErrorHandler (*setHandler)(XErrorHandler) = xlib.Find<decltype(setHandler)>("XSetErrorHandler");
    int (*errorText)(Display*, int, char*, int) = xlib.Find<decltype(errorText)>("XGetErrorText");
    int (*databaseText)(Display*, const char*, const char*, const char*, char*,
                        int) = xlib.Find<decltype(databaseText)>("XGetErrorDatabaseText");

    bool Found() const { return setHandler && errorText && databaseText; }
};

const XlibCalls& Calls() {
    static const XlibCalls calls;
    return calls;
}

// A kind of error: the error's code, and the request's major and minor code.
struct ErrorKind {
    int error, request, minor;
    bool operator==(const ErrorKind&) const = default;
};

std::mutex s_toldMutex;
std::vector<ErrorKind> s_told;

// False when that kind was told before.
bool FirstOfItsKind(const ErrorKind& kind) {
    std::lock_guard<std::mutex> lock(s_toldMutex);
    if (std::find(s_told.begin(), s_told.end(), kind) != s_told.end())
        return false;
    s_told.push_back(kind);
    return true;
}

// Called by Xlib as it reads the error, with its display locked: it may look up texts, which send nothing
// to the server, but make no request.
int TellOnce(Display* display, XErrorEvent* event) {
    const ErrorKind kind{event->error_code, event->request_code, event->minor_code};
    if (!FirstOfItsKind(kind))
        return 0;
    char error[160] = "";
    Calls().errorText(display, kind.error, error, sizeof error);
    // Xlib's database names the core requests by their number (an extension's only by the extension's name).
    const std::string number = std::to_string(kind.request);
    char request[160] = "";
    Calls().databaseText(display, "XRequest", number.c_str(), "", request, sizeof request);
    std::fprintf(stderr, "X error %s for request %d.%d %s on 0x%lx: the server refused it; going on\n", error,
                 kind.request, kind.minor, request, event->resourceid);
    return 0;
}

} // namespace

void TellX11ErrorsAndGoOn() {
    if (Calls().Found())
        Calls().setHandler(TellOnce);
}

} // namespace sys
