#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "XSession.h"

#include "support/TempDir.h"
#include "sys/Window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// In a process of its own, as the game: starts the game's window system on the display, then has the server
// refuse two kinds of request twice each, on a connection of its own (Xlib has one handler for every
// connection of the process). Ends with 0 once it went past them; what it wrote to standard error goes to
// `errors`.
[[noreturn]] void RunRefusedRequests(const std::string& displayName, const std::string& errors) {
    const int told = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (told < 0 || dup2(told, STDERR_FILENO) < 0)
        _exit(2);
    setenv("DISPLAY", displayName.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    std::unique_ptr<sys::Window> window = sys::Window::CreateDesktop();
    Display* connection = XOpenDisplay(displayName.c_str());
    if (!window || !connection)
        _exit(3);
    const ::Window root = DefaultRootWindow(connection);
    const ::Window unmapped = XCreateSimpleWindow(connection, root, 0, 0, 10, 10, 0, 0, 0);
    const ::Window gone = XCreateSimpleWindow(connection, root, 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(connection, gone);
    for (int round = 0; round < 2; ++round) {
        XSetInputFocus(connection, unmapped, RevertToParent, CurrentTime); // not viewable: BadMatch
        XDeleteProperty(connection, gone, XA_WM_NAME);                     // BadWindow
        XSync(connection, False);
    }
    // Without the exit handlers: SDL's session-bus connection is never freed, which a sanitizer build's leak
    // check at exit would report.
    _exit(0);
}

// Once the game's window system has started on a real X server, a request the server refuses no longer ends
// the program: each kind of refusal is told once on standard error, and the program goes on.
TEST(RefusedXRequest, IsToldOnceForEachKindAndTheProgramGoesOn) {
    XSession session;
    std::string error;
    ASSERT_TRUE(session.StartServer(640, 480, error)) << error;
    TempDir folder;
    const std::string errors = folder.Str() + "/errors";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        RunRefusedRequests(session.DisplayName(), errors);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    std::ifstream in(errors);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::ostringstream told;
    for (const std::string& line : lines)
        told << line << "\n";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the program did not go on past the refusals (wait status " << status << "): " << told.str();
    ASSERT_EQ(lines.size(), 2u) << told.str();
    EXPECT_NE(lines[0].find("BadMatch"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("X_SetInputFocus"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("BadWindow"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("X_DeleteProperty"), std::string::npos) << lines[1];
}

} // namespace
