#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "XSession.h"
#include "sys/Geometry.h"

#include "app/App.h"
#include "core/State.h"
#include "support/ImageWriter.h"
#include "support/SamplePlay.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

// The real-window tests' fixture: the built game in a private X server, found on the screen, driven by real X
// input and looked at in screenshots.

struct Rgb {
    int r, g, b;
};

// The game's window on a screen larger than it: the screen point of a point of the game's 1366 by 768
// picture, which a full screen of another size scales.
struct GameWindow {
    int x = 0, y = 0;
    double scaleX = 1, scaleY = 1;

    // Where the middle of a pixel of the picture shows.
    int ScreenX(int pictureX) const { return x + static_cast<int>((pictureX + 0.5) * scaleX); }
    int ScreenY(int pictureY) const { return y + static_cast<int>((pictureY + 0.5) * scaleY); }
};

inline bool Near(const sys::Image& image, const GameWindow& window, int x, int y, Rgb want,
                 int tolerance = 40) {
    x = window.ScreenX(x);
    y = window.ScreenY(y);
    if (x < 0 || y < 0 || x >= image.width || y >= image.height)
        return false;
    uint32_t pixel = image.pixels[size_t(y) * image.width + x];
    int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return std::abs(r - want.r) <= tolerance && std::abs(g - want.g) <= tolerance &&
           std::abs(b - want.b) <= tolerance;
}

inline void Sleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The screenshots are kept beside the test; the README's three go to SCREENSHOT_DIR instead when it is
// set: that is how its pictures in docs/ are refreshed by hand.
inline std::string KeepAs(const std::string& name) {
    const bool readmePicture = name == "menu.png" || name == "movie.png" || name == "hall.png";
    const char* folder = readmePicture ? std::getenv("SCREENSHOT_DIR") : nullptr;
    return std::string(folder && *folder ? folder : ".") + "/" + name;
}

class RealWindow : public ::testing::Test {
protected:
    // Polls screenshots until the picture passes the test, at most `seconds` (of an idle machine).
    bool WaitFor(const std::function<bool(const sys::Image&)>& test, int seconds,
                 const std::string& keepAs = "") {
        for (int tries = 0; tries < seconds * kPatience * 4; ++tries) {
            sys::Image image;
            if (session.Screenshot(image) && test(image)) {
                if (!keepAs.empty()) {
                    Sleep(300); // what moves comes to rest for the picture
                    if (session.Screenshot(image))
                        KeepWindow(image, keepAs);
                }
                return true;
            }
            if (!session.GameRunning())
                return false;
            Sleep(250);
        }
        return false;
    }
    // The game's window (its client area) out of a screenshot, as a PNG file.
    void KeepWindow(const sys::Image& screen, const std::string& name) {
        sys::Image picture;
        picture.width = client.width;
        picture.height = client.height;
        picture.format = sys::PixelFormat::X8R8G8B8;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                int sx = std::clamp(client.x + x, 0, screen.width - 1),
                    sy = std::clamp(client.y + y, 0, screen.height - 1);
                picture.pixels.push_back(screen.pixels[size_t(sy) * screen.width + sx] | 0xFF000000u);
            }
        std::vector<uint8_t> png = EncodePng(picture);
        std::ofstream out(KeepAs(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    // Real X input: the pointer moves over the game's point, then the button goes down and up.
    void Click(int x, int y) {
        PointAt(x, y);
        Sleep(150);
        session.Xdo("click 1");
        Sleep(150);
    }
    void Keys(const std::string& keys) { session.Xdo("key --delay 120 " + keys); }
    // The pointer moves over the game's point.
    void PointAt(int x, int y) {
        session.Xdo("mousemove " + std::to_string(window.ScreenX(x)) + " " +
                    std::to_string(window.ScreenY(y)));
    }

    // The options the game finds, and when `player` is given a saved player in the first slot, so that the
    // logos lead straight to the main menu.
    void SaveStart(bool fullscreen, const char* player = nullptr) {
        SaveStartWith(fullscreen, [player](CState& state) {
            if (!player)
                return;
            ProfileRecord& profile = state.GetCurrentProfile();
            profile.Clear();
            std::snprintf(profile.name, sizeof profile.name, "%s", player);
            state.SaveProfile();
        });
    }
    // The options, and Ann resuming in the keeper's hall, met and with tips off: Play leads straight there.
    void SaveStartInTheHall(bool fullscreen) {
        SaveStartWith(fullscreen, [](CState& state) {
            PlayerInTheHall(state);
            state.SaveProfile();
        });
    }
    // The options the game finds, after whatever `save` saves in the game's save folder.
    void SaveStartWith(bool fullscreen, const std::function<void(CState&)>& save) {
        ScopedEnv dataHome{"XDG_DATA_HOME", home.Str() + "/data"};
        std::snprintf(g_szGameTitle, sizeof g_szGameTitle, "%s", "Tavrinel 2");
        CState state;
        state.m_options.fullScreen = fullscreen ? 1 : 0;
        save(state);
        state.SaveOptions();
    }
    // An X server with a screen of that size, a window manager if asked, and the game of `folder` in it, its
    // window found.
    void StartGameIn(const std::string& folder, int screenWidth, int screenHeight, bool windowManager) {
        std::string error;
        ASSERT_TRUE(session.StartServer(screenWidth, screenHeight, error)) << error;
        if (windowManager) {
            ASSERT_TRUE(session.StartWindowManager(error)) << error;
        }
        ASSERT_TRUE(session.StartGame(folder, folder + "/game", home.Str(), error)) << error;
        ASSERT_NO_FATAL_FAILURE(FindGameWindow());
    }
    // The game's window as it is now. A client area narrower than the picture shows its middle, unscaled
    // across; a wider one, or one of another height, shows the picture scaled to it.
    void FindGameWindow() {
        ASSERT_TRUE(session.FindWindow("Tavrinel 2", client.x, client.y, 30))
            << "no game window: " << session.DescribeScreen();
        const std::vector<XSession::WindowArea> windows = session.VisibleWindows("Tavrinel 2");
        ASSERT_EQ(windows.size(), 1u);
        client = windows[0];
        window = GameWindow{client.x - std::max(0, 1366 - client.width) / 2, client.y,
                            std::max(1.0, client.width / 1366.0), client.height / 768.0};
    }
    // Past the logos to the main menu of a saved player: a key goes whenever a screenshot does not show the
    // menu yet. A logo takes a key once it has faded in, and the keys made while one fades, or once the menu
    // is on its way, do nothing; a logo also goes by itself after a few seconds.
    bool ReachMainMenu() {
        // The keys go where the pointer is.
        session.Xdo("mousemove " + std::to_string(window.x + 683) + " " + std::to_string(window.y + 600));
        for (int tries = 0; tries < 30 * kPatience * 2 && session.GameRunning(); ++tries) {
            sys::Image screen;
            if (session.Screenshot(screen) && MenuShown(screen))
                return true;
            Keys("space");
            Sleep(250);
        }
        return false;
    }
    // The main menu, undimmed and whole: the gold left ends of its Options and Quit buttons.
    bool MenuShown(const sys::Image& s) const {
        return Near(s, window, 564, 398, {232, 192, 96}, 50) && Near(s, window, 564, 678, {232, 192, 96}, 50);
    }
    // The player turns from the windowed main menu to another program: the game pauses, its menu dimmed.
    void TurnToAnotherProgram(const std::string& keepAs = "") {
        std::string error;
        ASSERT_TRUE(session.FocusAnotherProgram(error)) << error;
        ASSERT_TRUE(WaitFor(
            [&](const sys::Image& s) {
                return !Near(s, window, 564, 398, {232, 192, 96}, 50);
            },
            10, keepAs))
            << "losing the focus did not pause the game";
    }
    // The keeper's hall with its bar, across the whole picture: the garden door's night window and the lines
    // of the bar's Menu button on the right, the bar's gold edge on the left.
    bool HallShown(const sys::Image& s) const {
        return Near(s, window, 1110, 300, {24, 42, 72}, 30) &&
               Near(s, window, 1165, 730, {240, 216, 160}, 40) &&
               Near(s, window, 20, 672, {192, 160, 96}, 30);
    }
    // The journal: its parchment where the hall has the garden door's night window.
    bool JournalShown(const sys::Image& s) const { return Near(s, window, 1110, 300, {236, 225, 196}, 30); }
    // The options dialog: its music slider's gold knob.
    bool OptionsShown(const sys::Image& s) const { return Near(s, window, 793, 275, {240, 208, 144}, 60); }
    // The message dialog: the gold left end of its OK button.
    bool MessageShown(const sys::Image& s) const { return Near(s, window, 584, 525, {232, 192, 96}, 50); }
    // ...and its gold frame on all four sides, where the windowed picture has them.
    bool MessageWhole(const sys::Image& s) const {
        return MessageShown(s) && Near(s, window, 385, 380, {192, 160, 96}) &&
               Near(s, window, 980, 380, {192, 160, 96}) && Near(s, window, 683, 186, {192, 160, 96}) &&
               Near(s, window, 683, 580, {192, 160, 96});
    }

    // Alt+Enter on the main menu where the game's window cannot change: it keeps its place and its size with
    // the whole picture in it (rather than a picture sized for another mode cropped to the window), and the
    // message dialog opens over the menu to say why.
    void ExpectAltEnterRefused(const std::string& keepAs) {
        const XSession::WindowArea before = client;
        Keys("alt+Return");
        EXPECT_TRUE(WaitFor([&](const sys::Image& s) { return MessageShown(s); }, 10, keepAs))
            << "nothing told the player that the switch was refused";
        const std::vector<XSession::WindowArea> windows = session.VisibleWindows("Tavrinel 2");
        ASSERT_EQ(windows.size(), 1u);
        EXPECT_EQ(windows[0].x, before.x);
        EXPECT_EQ(windows[0].y, before.y);
        EXPECT_EQ(windows[0].width, before.width);
        EXPECT_EQ(windows[0].height, before.height);
        sys::Image screen;
        ASSERT_TRUE(session.Screenshot(screen));
        EXPECT_TRUE(MessageWhole(screen)) << "the picture is not the whole picture of the window";
    }
    // Pixels of the game's window that differ between two screenshots, outside some rectangles of the picture
    // (and two pixels around them, where scaling blends them with their neighbours).
    int Differences(const sys::Image& a, const sys::Image& b,
                    std::initializer_list<sys::Rect> except = {}) const {
        std::vector<sys::Rect> skipped;
        for (const sys::Rect& r : except)
            skipped.push_back(sys::Rect{window.ScreenX(r.left) - 2, window.ScreenY(r.top) - 2,
                                        window.ScreenX(r.right) + 2, window.ScreenY(r.bottom) + 2});
        int differences = 0;
        for (int y = client.y; y < client.y + client.height; ++y)
            for (int x = client.x; x < client.x + client.width; ++x) {
                const size_t at = size_t(y) * a.width + x;
                const bool inSkipped = std::any_of(skipped.begin(), skipped.end(),
                                                   [x, y](const sys::Rect& r) { return r.Contains(x, y); });
                differences += !inSkipped && (a.pixels[at] & 0xFFFFFF) != (b.pixels[at] & 0xFFFFFF);
            }
        return differences;
    }
    // The screen once it has come to rest: two screenshots a moment apart alike, at most `seconds` (of an
    // idle machine) on.
    bool Still(sys::Image& still, int seconds) {
        sys::Image before;
        if (!session.Screenshot(before))
            return false;
        return WaitFor(
            [&](const sys::Image& now) {
                const bool same = Differences(before, now) == 0;
                before = now;
                if (same)
                    still = now;
                return same;
            },
            seconds);
    }
    // The player's profile as the game saved it in the first slot; false when there is no file.
    bool SavedPlayer(std::string& name) {
        ScopedEnv dataHome{"XDG_DATA_HOME", home.Str() + "/data"};
        std::snprintf(g_szGameTitle, sizeof g_szGameTitle, "%s", "Tavrinel 2");
        if (!std::filesystem::exists(CState::GetProfilePath(0)))
            return false;
        CState state;
        state.LoadProfile();
        name = state.GetCurrentProfile().name;
        return true;
    }

    // Made before the session, so it goes after it: the game, stopped as the session ends, saves at quit into
    // this folder, which would otherwise be made again once removed and left behind.
    TempDir home;
    XSession session;
    XSession::WindowArea client; // the game's window on the screen
    GameWindow window;           // where the picture's origin lies on the screen
};
