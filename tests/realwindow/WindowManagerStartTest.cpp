#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "XSession.h"

#include "support/TempDir.h"

// A desktop starts its window manager and its programs together, and a manager that has only just started
// may not have put up the frame of a window that is already mapped: SDL's request for the focus then names a
// window that cannot take it, and the server refuses it with an error. The game goes on: its window shows and
// its picture is drawn.
namespace {

void Sleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The game's window, found on the screen and drawn into: its picture has no black in its top corners, which
// no other window covers (fluxbox puts up a message of its own in the middle of the screen, its bar at the
// bottom). False once the game has ended, or after `seconds` (of an idle machine).
bool GameWindowDrawn(XSession& session, int seconds) {
    auto drawn = [](const sys::Image& screen, int x, int y) {
        return x >= 0 && y >= 0 && x < screen.width && y < screen.height &&
               (screen.pixels[size_t(y) * screen.width + x] & 0xFFFFFF) != 0;
    };
    for (int tries = 0; tries < seconds * kPatience * 4 && session.GameRunning(); ++tries) {
        for (const XSession::WindowArea& area : session.VisibleWindows("Tavrinel 2")) {
            sys::Image screen;
            if (area.width >= 1000 && session.Screenshot(screen) && drawn(screen, area.x + 8, area.y + 8) &&
                drawn(screen, area.x + area.width - 8, area.y + 8))
                return true;
        }
        Sleep(250);
    }
    return false;
}

// The game's lines about X errors, out of what it wrote to standard error.
std::vector<std::string> XErrorLines(const std::string& errors) {
    std::vector<std::string> lines;
    std::istringstream in(errors);
    for (std::string line; std::getline(in, line);)
        if (line.find("X Error") != std::string::npos || line.find("X error") != std::string::npos)
            lines.push_back(line);
    return lines;
}

// Whether the game survived a start, and what it said.
struct Start {
    bool drawn = false;
    std::string said;
};

class WindowManagerStart : public ::testing::Test {
protected:
    // The game started `delayMs` after a fluxbox of its own.
    Start StartGameAfterFluxbox(XSession& session, int delayMs) {
        Start start;
        std::string error;
        const std::string errors = home.Str() + "/errors-" + std::to_string(delayMs);
        session.KeepGameErrorsIn(errors);
        if (!session.StartServer(1920, 1080, error) || !session.StartFluxbox(home.Str(), error)) {
            start.said = error;
            return start;
        }
        Sleep(delayMs);
        if (!session.StartGame(SAMPLE_GAME_DIR, SAMPLE_GAME_DIR "/game", home.Str(), error)) {
            start.said = error;
            return start;
        }
        start.drawn = GameWindowDrawn(session, 20);
        start.said = ReadText(errors);
        if (!start.drawn)
            start.said += session.DescribeScreen();
        return start;
    }

    TempDir home;
};

// Started 0 to 60 ms after the manager, the game meets the refused focus request in nearly every start (191
// of 200 measured): five starts show it.
TEST_F(WindowManagerStart, TheGameStartedWithFluxboxShowsItsWindow) {
    for (int delayMs : {0, 15, 30, 45, 60}) {
        XSession session;
        const Start start = StartGameAfterFluxbox(session, delayMs);
        EXPECT_TRUE(start.drawn) << "started " << delayMs << " ms after fluxbox: " << start.said;
        EXPECT_LE(XErrorLines(start.said).size(), 1u)
            << "the refusal was told more than once: " << start.said;
        // A manager that did not run would prove nothing.
        std::string error;
        EXPECT_TRUE(session.AwaitWindowManager(10, error)) << error;
        // Killed: told to terminate, fluxbox may hang in its own handler of the signal.
        session.EndWindowManager();
    }
}

// The box the game shows at start-up (its save folder cannot be made) is up while no window manager runs;
// fluxbox starts, takes the box into a frame, and then the player presses the box's OK: the game goes on to
// its window, as it does without a manager.
TEST_F(WindowManagerStart, AfterABoxThatFluxboxTookOverTheGameShowsItsWindow) {
    std::filesystem::create_directories(home.Path() / "data");
    std::ofstream(home.Path() / "data" / "Quorvane Entertainment") << "a file where the folder belongs";
    const std::string errors = home.Str() + "/errors";
    XSession session;
    session.KeepGameErrorsIn(errors);
    std::string error;
    ASSERT_TRUE(session.StartServer(1920, 1080, error)) << error;
    ASSERT_TRUE(session.StartGame(SAMPLE_GAME_DIR, SAMPLE_GAME_DIR "/game", home.Str(), error)) << error;
    XSession::WindowArea box;
    ASSERT_TRUE(session.FindBox("Tavrinel 2", box, 30)) << "no message box: " << session.DescribeScreen();
    ASSERT_TRUE(session.StartFluxbox(home.Str(), error)) << error;
    ASSERT_TRUE(session.AwaitWindowManager(10, error)) << error;
    Sleep(300); // the box comes to rest in its frame
    ASSERT_TRUE(session.FindBox("Tavrinel 2", box, 5))
        << "the box went with the manager's start: " << session.DescribeScreen();
    session.PressBoxOk(box);
    EXPECT_TRUE(GameWindowDrawn(session, 20)) << ReadText(errors) << session.DescribeScreen();
    EXPECT_LE(XErrorLines(ReadText(errors)).size(), 1u) << ReadText(errors);
    session.EndWindowManager();
}

} // namespace
