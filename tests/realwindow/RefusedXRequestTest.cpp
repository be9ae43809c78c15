#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "XSession.h"

#include "support/ScopedEnv.h"
#include "sys/Window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Once the game's window system has started on a real X server, a request the server refuses no longer ends
// the program: each kind of refusal is told once on standard error, and the program goes on. The requests go
// on a connection of the test's own, as Xlib has one handler for every connection of the process.
TEST(RefusedXRequest, IsToldOnceForEachKindAndTheProgramGoesOn) {
    XSession session;
    std::string error;
    ASSERT_TRUE(session.StartServer(640, 480, error)) << error;
    ScopedEnv display{"DISPLAY", session.DisplayName()};
    ScopedEnv driver{"SDL_VIDEODRIVER", "x11"};
    std::unique_ptr<sys::Window> window = sys::Window::CreateDesktop();
    ASSERT_TRUE(window) << "no window system on " << session.DisplayName();
    Display* connection = XOpenDisplay(session.DisplayName().c_str());
    ASSERT_NE(connection, nullptr);
    const ::Window root = DefaultRootWindow(connection);
    const ::Window unmapped = XCreateSimpleWindow(connection, root, 0, 0, 10, 10, 0, 0, 0);
    const ::Window gone = XCreateSimpleWindow(connection, root, 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(connection, gone);
    XSync(connection, False);

    ::testing::internal::CaptureStderr();
    for (int round = 0; round < 2; ++round) {
        XSetInputFocus(connection, unmapped, RevertToParent, CurrentTime); // not viewable: BadMatch
        XDeleteProperty(connection, gone, XA_WM_NAME);                     // BadWindow
        XSync(connection, False);
    }
    const std::string told = ::testing::internal::GetCapturedStderr();
    XCloseDisplay(connection);

    std::vector<std::string> lines;
    std::istringstream in(told);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u) << told;
    EXPECT_NE(lines[0].find("BadMatch"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("X_SetInputFocus"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("BadWindow"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("X_DeleteProperty"), std::string::npos) << lines[1];
}

} // namespace
