#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "MapDroppingManager.h"
#include "NamesakeWindow.h"
#include "RealWindowFixture.h"
#include "XSession.h"
#include "sys/Geometry.h"

#include "app/App.h"
#include "core/State.h"
#include "support/ImageWriter.h"
#include "support/SampleGameCopy.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/Utf8.h"

#include <sys/wait.h>
#include <unistd.h>

namespace {

// The size of the X server's screen, for the tests run on several.
struct Screen {
    int width, height;
};

std::ostream& operator<<(std::ostream& out, const Screen& screen) {
    return out << screen.width << "x" << screen.height;
}

// A screen size as a test's name: "1920x1080".
std::string ScreenName(const ::testing::TestParamInfo<Screen>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

} // namespace

// The built game in a real X server, with real X input, its window centred on a screen larger than it (so not
// at the screen's origin): a click on the menu's Options button opens the options dialog, a click on No
// answers the question in the first room, and the first room is there.
TEST_F(RealWindow, ClicksReachTheButtonsAndTheFirstRoomAppears) {
    // Windowed: the options the game finds say so.
    SaveStart(false);
    ASSERT_NO_FATAL_FAILURE(StartGameIn(SAMPLE_GAME_DIR, 1920, 1080, true));
    EXPECT_GT(window.x, 100);
    EXPECT_GT(window.y, 100);
    // The keys go where the pointer is.
    session.Xdo("mousemove " + std::to_string(window.x + 683) + " " + std::to_string(window.y + 600));

    // The studio's logo (its gold ring), then the title card (a lit window of the manor), a key taking each
    // away; the first start then asks for a name: the name field's gold frame. A logo also goes by itself
    // after a few seconds, which a busy machine may spend between two screenshots.
    bool logoSeen = false, named = false;
    for (int keys = 0; keys < 6 && !named; ++keys) {
        bool logo = false;
        if (!WaitFor(
                [&](const sys::Image& s) {
                    logo = Near(s, window, 683, 214, {232, 192, 96}) ||
                           Near(s, window, 712, 367, {255, 210, 122});
                    named = Near(s, window, 484, 285, {192, 160, 96}, 50);
                    return logo || named;
                },
                40))
            break;
        logoSeen = logoSeen || logo;
        if (!named) {
            Sleep(500);
            Keys("space");
        }
    }
    EXPECT_TRUE(logoSeen) << "no splash";
    ASSERT_TRUE(named) << "no name dialog";
    session.Xdo("type --delay 120 Xavier");
    Keys("Return");
    // The main menu: the Options button's gold edge at its left end, and no dialog over the menu.
    ASSERT_TRUE(WaitFor(
        [&](const sys::Image& s) {
            return Near(s, window, 564, 398, {232, 192, 96}, 50) &&
                   !Near(s, window, 484, 285, {192, 160, 96}, 50);
        },
        20, "menu.png"))
        << "no main menu";

    Click(683, 398); // Options
    // The music slider's knob, gold, on the track at level 7.
    EXPECT_TRUE(WaitFor(
        [&](const sys::Image& s) {
            return Near(s, window, 793, 275, {240, 208, 144}, 60);
        },
        20))
        << "the click on Options did not open the options";
    Click(683, 550); // Done
    ASSERT_TRUE(WaitFor(
        [&](const sys::Image& s) {
            return !Near(s, window, 793, 275, {240, 208, 144}, 60);
        },
        20));
    Sleep(500);

    Click(683, 328); // Play
    // The opening movie: black bars above and below the picture, the skip button in the top bar.
    ASSERT_TRUE(WaitFor(
        [&](const sys::Image& s) {
            return Near(s, window, 100, 740, {0, 0, 0}, 12) && Near(s, window, 1239, 32, {160, 136, 80}, 60);
        },
        40, "movie.png"))
        << "no movie";
    Click(1296, 32); // its skip button
    // The first room's first words, then the question about tips (its No button, gold-edged). The words go
    // by themselves after a few seconds, which a busy machine may spend between two screenshots: the
    // question, already up, shows the room was reached as well.
    auto question = [&](const sys::Image& s) { return Near(s, window, 734, 525, {232, 192, 96}, 50); };
    bool asked = false;
    ASSERT_TRUE(WaitFor(
        [&](const sys::Image& s) {
            asked = question(s);
            return asked || Near(s, window, 1110, 300, {24, 42, 72}, 30);
        },
        40))
        << "the skip button did not skip the movie into the first room";
    if (!asked) {
        Sleep(1500);
        Click(683, 300); // the words go
    }
    ASSERT_TRUE(WaitFor(question, 20)) << "no question about tips";
    // The question takes no click while the script that opens it still runs (it fades in then): No is
    // clicked again while it stays up.
    bool answered = false;
    for (int clicks = 0; clicks < 5 && !answered; ++clicks) {
        Click(833, 525); // No
        answered = WaitFor([&](const sys::Image& s) { return !question(s); }, 2);
    }
    ASSERT_TRUE(answered) << "the question about tips stays after clicks on No";
    // The hall, undimmed: the garden door's night window, the sealed door's stone, the bar along the bottom;
    // the pointer rests on the keeper, and the game draws its talk cursor (a white bubble) there.
    EXPECT_TRUE(WaitFor(
        [&](const sys::Image& s) {
            return !Near(s, window, 734, 525, {232, 192, 96}, 50) &&
                   Near(s, window, 1110, 300, {24, 42, 72}, 20) &&
                   Near(s, window, 640, 470, {58, 74, 88}, 20) &&
                   Near(s, window, 20, 672, {192, 160, 96}, 30) &&
                   Near(s, window, 833 + 18, 525 + 5, {248, 244, 232}, 30);
        },
        20, "hall.png"))
        << "the hall is not there after the question";
}

// The focus goes to another program, then the player comes back with one click on the menu's Options
// button. No window manager gives the focus back here, so the press reaches a game that has not been told of
// any activation: the press counts as the activation first. Windowed, the game was paused when it lost the
// focus, and that click resumes it (and does nothing else), so the next click opens the options.
TEST_F(RealWindow, OneClickGivesThePausedGameBackAndTheNextActs) {
    SaveStart(false, "Ann");
    ASSERT_NO_FATAL_FAILURE(StartGameIn(SAMPLE_GAME_DIR, 1920, 1080, false));
    ASSERT_TRUE(ReachMainMenu()) << "no main menu";
    ASSERT_NO_FATAL_FAILURE(TurnToAnotherProgram("paused.png"));

    Click(683, 398);
    EXPECT_TRUE(WaitFor([&](const sys::Image& s) { return MenuShown(s); }, 5, "resumed.png"))
        << "one click did not resume the game";
    Sleep(1000);
    sys::Image screen;
    ASSERT_TRUE(session.Screenshot(screen));
    EXPECT_FALSE(OptionsShown(screen)) << "the click that resumed the game also reached the button";

    Click(683, 398);
    EXPECT_TRUE(WaitFor([&](const sys::Image& s) { return OptionsShown(s); }, 10))
        << "the click after the resuming one did not open the options";
}

// In full screen losing the focus pauses nothing: the click that brings the focus back opens the options at
// once. The window manager gives the focus back as the button goes down, so the press comes a moment after
// the focus. The screen is the picture's size, so the picture is not scaled.
TEST_F(RealWindow, InFullScreenTheClickThatBringsTheFocusBackActs) {
    SaveStart(true, "Ann");
    ASSERT_NO_FATAL_FAILURE(StartGameIn(SAMPLE_GAME_DIR, 1366, 768, true));
    ASSERT_EQ(window.x, 0);
    ASSERT_EQ(window.y, 0);
    ASSERT_TRUE(ReachMainMenu()) << "no main menu";
    std::string error;
    ASSERT_TRUE(session.FocusAnotherProgram(error)) << error;
    Sleep(1000);

    Click(683, 398);
    EXPECT_TRUE(WaitFor([&](const sys::Image& s) { return OptionsShown(s); }, 10, "fullscreen-options.png"))
        << "the click that brought the focus back did not open the options";
}

// With a window manager Alt+Enter makes the window cover the screen, the picture scaled to it, and a second
// Alt+Enter brings the window back, its picture whole again.
TEST_F(RealWindow, AltEnterSwitchesToFullScreenAndBack) {
    SaveStart(false, "Ann");
    ASSERT_NO_FATAL_FAILURE(StartGameIn(SAMPLE_GAME_DIR, 1920, 1080, true));
    ASSERT_TRUE(ReachMainMenu()) << "no main menu";
    Keys("alt+Return");
    // The menu's Options and Quit buttons where the picture scaled to the screen has them.
    const GameWindow screen;
    client = XSession::WindowArea{0, 0, 1920, 1080}; // what the screenshot keeps
    EXPECT_TRUE(WaitFor(
        [&](const sys::Image& s) {
            return Near(s, screen, 564 * 1920 / 1366 + 2, 398 * 1080 / 768, {232, 192, 96}, 50) &&
                   Near(s, screen, 564 * 1920 / 1366 + 2, 678 * 1080 / 768, {232, 192, 96}, 50);
        },
        10, "fullscreen-menu.png"))
        << "Alt+Enter did not make the game full screen";
    const std::vector<XSession::WindowArea> windows = session.VisibleWindows("Tavrinel 2");
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].x, 0);
    EXPECT_EQ(windows[0].y, 0);
    EXPECT_EQ(windows[0].width, 1920);
    EXPECT_EQ(windows[0].height, 1080);

    Keys("alt+Return");
    Sleep(1000);
    ASSERT_NO_FATAL_FAILURE(FindGameWindow());
    EXPECT_EQ(client.width, 1366);
    EXPECT_EQ(client.height, 768);
    EXPECT_TRUE(WaitFor([&](const sys::Image& s) { return MenuShown(s); }, 10))
        << "the second Alt+Enter did not bring the windowed picture back";
}

// Without a window manager nothing can make the window full screen: Alt+Enter leaves the windowed game as it
// was, and tells the player. On a 1280 by 1024 screen the window is 1024 wide and shows the picture's middle,
// where the message lies whole.
class RealWindowWithoutManager : public RealWindow, public ::testing::WithParamInterface<Screen> {};

TEST_P(RealWindowWithoutManager, AFullScreenSwitchTheWindowSystemRefusesKeepsTheWholePicture) {
    SaveStart(false, "Ann");
    ASSERT_NO_FATAL_FAILURE(StartGameIn(SAMPLE_GAME_DIR, GetParam().width, GetParam().height, false));
    ASSERT_TRUE(ReachMainMenu()) << "no main menu";
    ExpectAltEnterRefused("refused-fullscreen-" + std::to_string(GetParam().width) + ".png");
}

INSTANTIATE_TEST_SUITE_P(RealWindow, RealWindowWithoutManager,
                         ::testing::Values(Screen{1920, 1080}, Screen{1280, 1024}), ScreenName);

// A window manager that has crashed leaves its announcement on the root window, naming a window that went
// with it: the game does not take it for one that makes windows full screen.
TEST_F(RealWindow, AFullScreenSwitchAfterTheWindowManagerHasCrashedIsRefused) {
    SaveStart(false, "Ann");
    ASSERT_NO_FATAL_FAILURE(StartGameIn(SAMPLE_GAME_DIR, 1920, 1080, true));
    ASSERT_TRUE(ReachMainMenu()) << "no main menu";
    session.EndWindowManager();
    ASSERT_TRUE(session.WindowManagerAnnounced()) << "the window manager took its announcement with it";
    // The frame went with the manager: the window sits on the screen by itself, where the frame held it.
    ASSERT_NO_FATAL_FAILURE(FindGameWindow());
    session.Xdo("mousemove " + std::to_string(window.x + 683) + " " + std::to_string(window.y + 600));
    // The focus went with the manager too, and the game paused: the player gives it the focus back, and a
    // click on the sky resumes it.
    session.Xdo("search --onlyvisible --name \"Tavrinel 2\" windowfocus --sync");
    Click(200, 300);
    ASSERT_TRUE(WaitFor([&](const sys::Image& s) { return MenuShown(s); }, 10)) << "the game did not resume";
    ExpectAltEnterRefused("refused-fullscreen-manager-gone.png");
}

// Full screen on a screen too small for the game's window (at most 1024 wide or 768 high): Alt+Enter keeps
// full screen and says why in the message dialog, whole on the screen (a 1024-wide screen shows the picture's
// middle).
class RealWindowSmallScreen : public RealWindow, public ::testing::WithParamInterface<Screen> {};

TEST_P(RealWindowSmallScreen, AltEnterSaysTheWindowDoesNotFit) {
    SaveStart(true, "Ann");
    ASSERT_NO_FATAL_FAILURE(StartGameIn(SAMPLE_GAME_DIR, GetParam().width, GetParam().height, true));
    EXPECT_EQ(client.width, GetParam().width);
    ASSERT_TRUE(ReachMainMenu()) << "no main menu";
    ExpectAltEnterRefused("window-does-not-fit-" + std::to_string(GetParam().width) + ".png");
}

INSTANTIATE_TEST_SUITE_P(RealWindow, RealWindowSmallScreen,
                         ::testing::Values(Screen{1366, 768}, Screen{1024, 768}), ScreenName);

// The start scene cannot be read: the game says so in a message box, and the OK ends the game with a failure
// status, not a crash.
TEST_F(RealWindow, TheOkOfTheDamagedDataMessageEndsTheGameWithAFailure) {
    SampleGameCopy game(SAMPLE_GAME_DIR);
    game.RemovePack("scenes.pak");
    SaveStart(false);
    std::string error;
    ASSERT_TRUE(session.StartServer(1920, 1080, error)) << error;
    ASSERT_TRUE(session.StartWindowManager(error)) << error;
    ASSERT_TRUE(session.StartGame(game.Str(), game.Str() + "/game", home.Str(), error)) << error;
    // The box is a small window of its own under the caption of the error boxes, the game's title.
    XSession::WindowArea box;
    for (int tries = 0; tries < 120 * kPatience && !box.width; ++tries) {
        for (const XSession::WindowArea& area : session.VisibleWindows("Tavrinel 2"))
            if (area.width < 1000)
                box = area;
        Sleep(250);
    }
    ASSERT_GT(box.width, 0) << "no message box";
    sys::Image screen;
    ASSERT_TRUE(session.Screenshot(screen, KeepAs("damaged-message.png")));
    // Its one button, OK, sits in the middle of its bottom row.
    session.Xdo("mousemove " + std::to_string(box.x + box.width / 2) + " " +
                std::to_string(box.y + box.height - 40));
    Sleep(300);
    session.Xdo("click 1");
    int status = 0;
    ASSERT_TRUE(session.WaitForGameEnd(20, status)) << "the game did not end after the OK";
    ASSERT_TRUE(WIFEXITED(status)) << "the game was killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

// Why the game cannot save, in a box at start-up.
enum class SaveTrouble {
    Unwritable, // the save folder cannot be made: a file stands where the maker's folder belongs
    NoLock,     // the lock file cannot be made: a link to a device stands at its name
};

struct BoxCase {
    Screen screen;
    SaveTrouble trouble;
};

std::string BoxCaseName(const ::testing::TestParamInfo<BoxCase>& info) {
    return std::to_string(info.param.screen.width) +
           (info.param.trouble == SaveTrouble::Unwritable ? "Unwritable" : "NoLock");
}

// The parent of a process, or 0 when it cannot be read.
pid_t ParentOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
        return 0;
    // pid (name) state parent: the name in brackets may hold spaces and brackets of its own.
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    return parent;
}

bool IsBelowThisTest(pid_t pid) {
    for (int steps = 0; pid > 1 && steps < 16; ++steps) {
        pid = ParentOf(pid);
        if (pid == getpid())
            return true;
    }
    return false;
}

// The arguments of the box's process: the game's program run again to show one box. Only this test's game
// counts: tests run side by side, and another's box may be up at the same time.
std::vector<std::string> BoxArguments() {
    std::error_code error;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos ||
            !IsBelowThisTest(std::stoi(name)))
            continue;
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        std::vector<std::string> arguments;
        for (std::string argument; std::getline(in, argument, '\0');)
            arguments.push_back(argument);
        if (arguments.size() == 5 && arguments[1] == "--message-box")
            return arguments;
    }
    return {};
}

class RealWindowMessageBox : public RealWindow, public ::testing::WithParamInterface<BoxCase> {};

// The player's home holds "José" in UTF-8 and a folder named in Latin-1 bytes, which are no UTF-8. The box
// that says why the game cannot save lies wholly on the screen, its long text broken into lines, and is
// given the folder as it is: "José" whole, the bytes that are no text as replacement marks (which it draws
// as '?' when its font has no glyph for them).
TEST_P(RealWindowMessageBox, FitsOnTheScreenAndNamesTheFolderAsItIs) {
    const BoxCase c = GetParam();
    const std::string name = BoxCaseName(::testing::TestParamInfo<BoxCase>(c, 0));
    const std::string playerHome = home.Str() + "/Jos\xC3\xA9/\xE9t\xE9";
    const std::string shownHome = home.Str() + "/Jos\xC3\xA9/\xEF\xBF\xBDt\xEF\xBF\xBD";
    const std::filesystem::path maker = playerHome + "/data/Quorvane Entertainment";
    if (c.trouble == SaveTrouble::Unwritable) {
        std::filesystem::create_directories(maker.parent_path());
        std::ofstream(maker) << "not a folder";
    } else {
        std::filesystem::create_directories(maker / "Tavrinel 2");
        std::filesystem::create_symlink("/dev/null", maker / "Tavrinel 2" / "Tavrinel 2.lock");
    }
    std::string error;
    ASSERT_TRUE(session.StartServer(c.screen.width, c.screen.height, error)) << error;
    ASSERT_TRUE(session.StartWindowManager(error)) << error;
    ASSERT_TRUE(session.StartGame(SAMPLE_GAME_DIR, SAMPLE_GAME_DIR "/game", playerHome, error)) << error;
    // Before the game's window opens, the box is the one window under the game's title.
    std::vector<std::string> arguments;
    std::vector<XSession::WindowArea> boxes;
    for (int tries = 0; tries < 60 * kPatience && boxes.empty(); ++tries) {
        Sleep(250);
        arguments = BoxArguments();
        if (!arguments.empty())
            boxes = session.VisibleWindows("Tavrinel 2");
    }
    ASSERT_EQ(boxes.size(), 1u) << "no message box: " << session.DescribeScreen();
    Sleep(500); // placed by the window manager
    boxes = session.VisibleWindows("Tavrinel 2");
    ASSERT_EQ(boxes.size(), 1u);
    const XSession::WindowArea box = boxes[0];
    sys::Image screen;
    ASSERT_TRUE(session.Screenshot(screen, KeepAs("message-box-" + name + ".png")));
    EXPECT_GE(box.x, 0);
    EXPECT_GE(box.y, 0);
    EXPECT_LE(box.x + box.width, c.screen.width) << "the box is " << box.width << " wide";
    EXPECT_LE(box.y + box.height, c.screen.height) << "the box is " << box.height << " high";

    const std::string& text = arguments[3];
    EXPECT_TRUE(IsWholeUtf8(text)) << text;
    EXPECT_NE(text.find(shownHome + "/data/Quorvane Entertainment/Tavrinel 2"), std::string::npos) << text;
    EXPECT_NE(text.find("runs without saving."), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(RealWindow, RealWindowMessageBox,
                         ::testing::Values(BoxCase{{1024, 768}, SaveTrouble::Unwritable},
                                           BoxCase{{1366, 768}, SaveTrouble::Unwritable},
                                           BoxCase{{1024, 768}, SaveTrouble::NoLock},
                                           BoxCase{{1366, 768}, SaveTrouble::NoLock}),
                         BoxCaseName);

// "Quit" in the main menu and "Yes" in its question: the script's quit closes the window inside a frame, and
// the game ends cleanly.
TEST_F(RealWindow, QuitFromTheMainMenuEndsTheGameCleanly) {
    SaveStart(false, "Ann");
    ASSERT_NO_FATAL_FAILURE(StartGameIn(SAMPLE_GAME_DIR, 1920, 1080, true));
    ASSERT_TRUE(ReachMainMenu()) << "no main menu";
    Click(683, 678); // Quit
    ASSERT_TRUE(WaitFor(
        [&](const sys::Image& s) {
            return Near(s, window, 434, 525, {232, 192, 96}, 50);
        },
        10))
        << "no question";
    Click(533, 525); // Yes
    int status = 0;
    ASSERT_TRUE(session.WaitForGameEnd(20, status)) << "the game did not end after Yes";
    ASSERT_TRUE(WIFEXITED(status)) << "the game was killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The terminal that started the game is closed (a hang-up) while the player is in another program: the game
// ends as on a terminate signal or the window's close, cleanly and with the save at quit, which writes the
// player's profile again.
class RealWindowSignal : public RealWindow, public ::testing::WithParamInterface<int> {};

TEST_P(RealWindowSignal, EndsTheGameWithTheSaveAtQuit) {
    SaveStart(false, "Ann");
    ASSERT_NO_FATAL_FAILURE(StartGameIn(SAMPLE_GAME_DIR, 1920, 1080, false));
    ASSERT_TRUE(ReachMainMenu()) << "no main menu";
    ASSERT_NO_FATAL_FAILURE(TurnToAnotherProgram());
    std::string name;
    ASSERT_TRUE(SavedPlayer(name));
    {
        ScopedEnv dataHome{"XDG_DATA_HOME", home.Str() + "/data"};
        std::filesystem::remove(CState::GetProfilePath(0));
    }
    session.SignalGame(GetParam());
    int status = 0;
    ASSERT_TRUE(session.WaitForGameEnd(20, status)) << "the game did not end";
    ASSERT_TRUE(WIFEXITED(status)) << "the game was killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(SavedPlayer(name)) << "nothing was saved at quit";
    EXPECT_EQ(name, "Ann");
}

INSTANTIATE_TEST_SUITE_P(RealWindow, RealWindowSignal, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGHUP ? "HangUp" : "Terminate");
                         });

// Another program's window covers a part of the still game and goes: the game's window is exposed there, and
// shows its picture again at once, not what the other window left behind.
TEST_F(RealWindow, WhatAnotherWindowCoveredShowsThePictureAgainOnceItGoes) {
    SaveStart(false, "Ann");
    ASSERT_NO_FATAL_FAILURE(StartGameIn(SAMPLE_GAME_DIR, 1920, 1080, false));
    ASSERT_TRUE(ReachMainMenu()) << "no main menu";
    PointAt(300, 700); // over the hills, where nothing moves
    Sleep(1500);
    sys::Image still;
    ASSERT_TRUE(Still(still, 10)) << "the menu does not come to rest";
    std::string error;
    ASSERT_TRUE(session.CoverWithAnotherProgram(window.ScreenX(100), window.ScreenY(100), error)) << error;
    ASSERT_TRUE(WaitFor([&](const sys::Image& s) { return Differences(still, s) > 0; }, 10))
        << "nothing covered the game";
    session.CloseAnotherProgram();
    EXPECT_TRUE(WaitFor([&](const sys::Image& s) { return Differences(still, s) == 0; }, 5, "uncovered.png"))
        << "the uncovered part does not show the picture";
}

// A screen, and whether the game covers it or has a window on it.
struct Display {
    int width, height;
    bool fullscreen;
};

std::ostream& operator<<(std::ostream& out, const Display& display) {
    return out << display.width << "x" << display.height
               << (display.fullscreen ? " full screen" : " windowed");
}

class RealWindowPointer : public RealWindow, public ::testing::WithParamInterface<Display> {};

// The pointer rests on a button of the main menu, where the game's cursor pulses and its tooltip shows: frame
// after frame the window changes there alone, and once the pointer leaves, the window shows again exactly
// what it showed before, with no trace of the cursor or the tooltip. In a window and full screen on screens
// of several sizes, the picture scaled or cropped to them.
TEST_P(RealWindowPointer, APulsingCursorChangesItsOwnSquareAloneAndLeavesNoTrace) {
    const Display display = GetParam();
    const std::string name = std::to_string(display.width) + "x" + std::to_string(display.height) +
                             (display.fullscreen ? "-full" : "-window");
    SaveStart(display.fullscreen, "Ann");
    ASSERT_NO_FATAL_FAILURE(StartGameIn(SAMPLE_GAME_DIR, display.width, display.height, display.fullscreen));
    ASSERT_TRUE(ReachMainMenu()) << "no main menu";
    PointAt(300, 700);
    Sleep(1500); // the pointer rests over the hills, where nothing moves
    sys::Image still;
    ASSERT_TRUE(Still(still, 10)) << "the menu does not come to rest";
    KeepWindow(still, "pointer-" + name + "-still.png");
    PointAt(683, 328); // Play
    Sleep(500);
    // The cursor grows to a quarter larger about its middle, and the tooltip shows right of and below it;
    // the arrow has gone from the hills.
    const sys::Rect cursorAndTooltip{650, 300, 960, 430};
    const sys::Rect arrowAtRest{296, 696, 340, 745};
    std::set<uint64_t> looks;
    for (int shot = 0; shot < 6; ++shot) {
        sys::Image frame;
        ASSERT_TRUE(
            session.Screenshot(frame, KeepAs("pointer-" + name + "-" + std::to_string(shot) + ".png")));
        EXPECT_EQ(Differences(still, frame, {cursorAndTooltip, arrowAtRest}), 0) << "shot " << shot;
        uint64_t look = 14695981039346656037ull; // FNV-1a over the cursor's part of the window
        for (int y = window.ScreenY(cursorAndTooltip.top); y < window.ScreenY(cursorAndTooltip.bottom); ++y)
            for (int x = window.ScreenX(cursorAndTooltip.left); x < window.ScreenX(cursorAndTooltip.right);
                 ++x)
                look = (look ^ frame.pixels[size_t(y) * frame.width + x]) * 1099511628211ull;
        looks.insert(look);
        Sleep(90);
    }
    EXPECT_GE(looks.size(), 2u) << "the cursor did not pulse";
    PointAt(300, 700);
    EXPECT_TRUE(WaitFor([&](const sys::Image& s) { return Differences(still, s) == 0; }, 5,
                        "pointer-" + name + "-after.png"))
        << "the cursor or its tooltip left a trace";
}

INSTANTIATE_TEST_SUITE_P(RealWindow, RealWindowPointer,
                         ::testing::Values(Display{1920, 1080, false}, Display{1280, 1024, false},
                                           Display{1366, 768, true}, Display{1024, 768, true},
                                           Display{1280, 1024, true}, Display{1920, 1080, true}),
                         [](const ::testing::TestParamInfo<Display>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height) +
                                    (info.param.fullscreen ? "FullScreen" : "Windowed");
                         });

class RealWindowMapDropped : public RealWindow, public ::testing::WithParamInterface<Display> {};

// A window manager that has only just started may drop the request that maps the game's window, which then
// never shows: the game asks again, as often as it takes, until its window is mapped, and goes on to the
// main menu. Windowed and full screen.
TEST_P(RealWindowMapDropped, TheGameAsksAgainUntilItsWindowIsMapped) {
    const Display display = GetParam();
    SaveStart(display.fullscreen, "Ann");
    std::string error;
    ASSERT_TRUE(session.StartServer(display.width, display.height, error)) << error;
    MapDroppingManager manager;
    ASSERT_TRUE(manager.Start(session.DisplayName(), error)) << error;
    ASSERT_TRUE(session.StartGame(SAMPLE_GAME_DIR, SAMPLE_GAME_DIR "/game", home.Str(), error)) << error;
    ASSERT_NO_FATAL_FAILURE(FindGameWindow());
    EXPECT_EQ(manager.Dropped()["Tavrinel 2"], MapDroppingManager::kDrops)
        << "the game's first map requests were not dropped";
    EXPECT_EQ(client.width, display.fullscreen ? display.width : 1366);
    EXPECT_EQ(client.height, display.fullscreen ? display.height : 768);
    EXPECT_TRUE(ReachMainMenu()) << "no main menu";
}

INSTANTIATE_TEST_SUITE_P(RealWindow, RealWindowMapDropped,
                         ::testing::Values(Display{1920, 1080, false}, Display{1920, 1080, true}),
                         [](const ::testing::TestParamInfo<Display>& info) {
                             return std::string(info.param.fullscreen ? "FullScreen" : "Windowed");
                         });

// Where the box comes from that the dropping manager meets, and how the player ends it.
struct DroppedBox {
    const char* name;
    bool gameWindow; // the scene pack is missing: the box over the game's open window; else the data folder
                     // is, and the box comes before any window
    bool ok;         // the player presses the box's OK; else the game is told to terminate
};

std::ostream& operator<<(std::ostream& out, const DroppedBox& box) {
    return out << box.name;
}

class RealWindowBoxMapDropped : public RealWindow, public ::testing::WithParamInterface<DroppedBox> {};

// The manager that drops the first map requests of each window meets the game's message box as well: the box
// is asked for again until it is mapped, and shows on the screen with its text, whether or not the game's
// window is open, while another program's unmapped window of the same title stays as it is; the box's OK, or
// a terminate signal, then ends the game with its failure status.
TEST_P(RealWindowBoxMapDropped, TheBoxIsAskedForAgainUntilItIsMapped) {
    const DroppedBox c = GetParam();
    SampleGameCopy game(SAMPLE_GAME_DIR);
    if (c.gameWindow)
        game.RemovePack("scenes.pak");
    else
        std::filesystem::remove_all(game.Str() + "/data");
    SaveStart(false);
    std::string error;
    ASSERT_TRUE(session.StartServer(1920, 1080, error)) << error;
    MapDroppingManager manager;
    ASSERT_TRUE(manager.Start(session.DisplayName(), error)) << error;
    // Without its data the game has no caption of its own for the box.
    const std::string caption = c.gameWindow ? "Tavrinel 2" : "Error";
    // Another program's window of the box's title, whose map requests the manager has dropped: one more
    // request would map it.
    NamesakeWindow namesake;
    ASSERT_TRUE(namesake.Create(session.DisplayName(), caption, error)) << error;
    for (int drop = 0; drop < MapDroppingManager::kDrops; ++drop)
        namesake.AskToMap();
    for (int tries = 0; tries < 5 * kPatience * 10 && manager.Dropped()[caption] < MapDroppingManager::kDrops;
         ++tries)
        Sleep(100);
    ASSERT_EQ(manager.Dropped()[caption], MapDroppingManager::kDrops);
    ASSERT_TRUE(session.StartGame(game.Str(), game.Str() + "/game", home.Str(), error)) << error;
    // Asked every two seconds, the box's third request is granted: an idle machine shows it within five.
    XSession::WindowArea box;
    for (int tries = 0; tries < 15 * kPatience * 4 && !box.width; ++tries) {
        for (const XSession::WindowArea& area : session.VisibleWindows(caption))
            if (area.width < 1000)
                box = area;
        if (!box.width)
            Sleep(250);
    }
    ASSERT_GT(box.width, 0) << "no message box: " << session.DescribeScreen();
    // The same title's drops: the other program's window's, the game's window's when there is one, the box's.
    EXPECT_EQ(manager.Dropped()[caption], (c.gameWindow ? 3 : 2) * MapDroppingManager::kDrops)
        << "the box's first map requests were not dropped";
    EXPECT_FALSE(namesake.Mapped()) << "another program's window of the box's title was mapped";
    EXPECT_GE(box.x, 0);
    EXPECT_GE(box.y, 0);
    EXPECT_LE(box.x + box.width, 1920);
    EXPECT_LE(box.y + box.height, 1080);
    // The text lies in the box's upper half, above its button, in the light grey of the box's letters.
    sys::Image screen;
    ASSERT_TRUE(session.Screenshot(screen, KeepAs(std::string("box-map-dropped-") + c.name + ".png")));
    int letters = 0;
    for (int y = box.y; y < box.y + box.height / 2; ++y)
        for (int x = box.x; x < box.x + box.width; ++x) {
            const uint32_t pixel = screen.pixels[size_t(y) * screen.width + x];
            letters += std::abs(int((pixel >> 16) & 0xFF) - 209) <= 30 &&
                       std::abs(int((pixel >> 8) & 0xFF) - 207) <= 30 &&
                       std::abs(int(pixel & 0xFF) - 205) <= 30;
        }
    EXPECT_GT(letters, 300) << "the box shows no text";

    if (c.ok) {
        // Its one button, OK, sits in the middle of its bottom row.
        session.Xdo("mousemove " + std::to_string(box.x + box.width / 2) + " " +
                    std::to_string(box.y + box.height - 40));
        Sleep(300);
        session.Xdo("click 1");
    } else {
        session.SignalGame(SIGTERM);
    }
    int status = 0;
    ASSERT_TRUE(session.WaitForGameEnd(20, status))
        << "the game still runs after " << (c.ok ? "the OK" : "the signal") << ": "
        << session.DescribeScreen();
    ASSERT_TRUE(WIFEXITED(status)) << "the game was killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

INSTANTIATE_TEST_SUITE_P(
    RealWindow, RealWindowBoxMapDropped,
    ::testing::Values(DroppedBox{"NoWindowOk", false, true}, DroppedBox{"NoWindowTerminate", false, false},
                      DroppedBox{"GameWindowOk", true, true}, DroppedBox{"GameWindowTerminate", true, false}),
    [](const ::testing::TestParamInfo<DroppedBox>& info) { return std::string(info.param.name); });
