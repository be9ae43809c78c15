#include "sys/Device.h"
#include "sys/HeadlessWindow.h"

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using sys::Event;
using sys::EventType;

TEST(HeadlessWindow, ScriptedEventsArriveInOrderAndMoveThePointer) {
    sys::HeadlessWindow window;
    window.Script({Event{EventType::MouseMove, 10, 20}, Event{EventType::LButtonDown, 30, 40},
                   Event{EventType::Minimized}, Event{EventType::Char, 0, 0, 'x'}, Event{EventType::Restored},
                   Event{EventType::Close}});
    Event e;
    ASSERT_TRUE(window.PollEvent(e));
    EXPECT_EQ(e.type, EventType::MouseMove);
    EXPECT_EQ(window.MousePosition().x, 10);
    ASSERT_TRUE(window.PollEvent(e));
    EXPECT_EQ(e.type, EventType::LButtonDown);
    EXPECT_EQ(e.x, 30);
    EXPECT_EQ(e.y, 40);
    EXPECT_EQ(window.MousePosition().y, 40);
    EXPECT_FALSE(window.IsMinimized());
    ASSERT_TRUE(window.PollEvent(e));
    EXPECT_TRUE(window.IsMinimized());
    ASSERT_TRUE(window.WaitEvent(e, 100));
    EXPECT_EQ(e.key, 'x');
    ASSERT_TRUE(window.PollEvent(e));
    EXPECT_FALSE(window.IsMinimized());
    ASSERT_TRUE(window.PollEvent(e));
    EXPECT_EQ(e.type, EventType::Close);
    EXPECT_FALSE(window.PollEvent(e));
    EXPECT_FALSE(window.WaitEvent(e, -1)); // an empty script never blocks
}

TEST(HeadlessWindow, RecordsWhatTheGameAsksOfTheDesktop) {
    sys::HeadlessWindow window(sys::Size{1280, 1024});
    window.ShowMessageBox("Error", "Already running"); // before the window exists, as at start-up
    EXPECT_EQ(window.CreatePresenter(), nullptr);
    EXPECT_EQ(sys::Device::Create(window), nullptr);

    ASSERT_TRUE(window.Open(sys::WindowSettings{"Game", 1024, 768, false}));
    EXPECT_FALSE(window.Open(sys::WindowSettings{"Twice"}));
    EXPECT_EQ(window.Title(), "Game");
    EXPECT_EQ(window.ClientSize().width, 1024);
    window.SetCursorShape(sys::CursorShape::Hand);
    window.ShowCursor(false);
    sys::Rect clip{2, 2, 1278, 1022};
    window.ConfineCursor(&clip);
    window.CaptureMouse(true);
    EXPECT_EQ(window.Cursor(), sys::CursorShape::Hand);
    EXPECT_FALSE(window.CursorVisible());
    ASSERT_TRUE(window.CursorConfinement());
    EXPECT_EQ(*window.CursorConfinement(), clip);
    EXPECT_TRUE(window.MouseCaptured());
    window.ConfineCursor(nullptr);
    EXPECT_FALSE(window.CursorConfinement());

    ASSERT_TRUE(window.SetFullscreen(true, 0, 0));
    EXPECT_EQ(window.ClientSize().width, 1280);
    ASSERT_TRUE(window.SetFullscreen(false, 1366, 768));
    EXPECT_EQ(window.ClientSize().width, 1366);
    ASSERT_EQ(window.MessageBoxes().size(), 1u);
    EXPECT_EQ(window.MessageBoxes()[0].text, "Already running");

    std::unique_ptr<sys::Device> device = sys::Device::Create(window);
    ASSERT_TRUE(device);
    device->Clear(0xFF336699);
    EXPECT_TRUE(device->Present(sys::Rect{0, 0, 1366, 768}));
    ASSERT_EQ(window.Presents().size(), 1u);
    EXPECT_EQ(window.Presents()[0].centrePixel, 0xFF336699u);
}

// The desktop window: on a display server when there is one (run under xvfb-run to see a real X11
// window), else on SDL's dummy driver, so that no other driver is probed without a display.
TEST(DesktopWindow, OpensDrawsPresentsAndSwitchesMode) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::unique_ptr<sys::Window> window = sys::Window::CreateDesktop();
    if (!window)
        GTEST_SKIP() << "no video driver";
    sys::Size desktop = window->DesktopSize();
    EXPECT_GT(desktop.width, 0);
    ASSERT_TRUE(window->Open(sys::WindowSettings{"Caf\xE9 test", 1366, 768, false}));
    EXPECT_FALSE(window->IsFullscreen());
    std::unique_ptr<sys::Device> device = sys::Device::Create(*window);
    ASSERT_TRUE(device);
    EXPECT_GT(device->OutputSize().width, 0);
    device->Clear(0xFF202020);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_TRUE(device->Present(sys::Rect{0, 0, 1366, 768}));
    window->SetCursorShape(sys::CursorShape::Move);
    window->ShowCursor(true);
    EXPECT_TRUE(window->SetFullscreen(true, 0, 0));
    EXPECT_TRUE(device->Present(sys::Rect{171, 0, 1195, 768}));
    EXPECT_TRUE(window->SetFullscreen(false, 1366, 768));
    sys::Event e;
    while (window->PollEvent(e)) {
    }
    device.reset();
    window->Close();
    EXPECT_FALSE(window->IsOpen());
}

// The game may close its window while the device still holds the window's presenter (a script's quit
// inside a frame): the device then has no output and shows nothing, and goes later without touching what
// went with the window.
TEST(DesktopWindow, ADeviceThatOutlivesItsWindowShowsNothing) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::unique_ptr<sys::Window> window = sys::Window::CreateDesktop();
    if (!window)
        GTEST_SKIP() << "no video driver";
    ASSERT_TRUE(window->Open(sys::WindowSettings{"Closing", 1366, 768, false}));
    std::unique_ptr<sys::Device> device = sys::Device::Create(*window);
    ASSERT_TRUE(device);
    device->Clear(0xFF202020);
    device->Present(sys::Rect{0, 0, 1366, 768});
    window->Close();
    device->Clear(0xFF404040);
    device->Present(sys::Rect{0, 0, 1366, 768});
    EXPECT_EQ(device->OutputSize().width, 0);
    EXPECT_EQ(device->OutputSize().height, 0);
    device.reset();
    // The window opens again, and a new device shows in it.
    ASSERT_TRUE(window->Open(sys::WindowSettings{"Again", 1366, 768, false}));
    device = sys::Device::Create(*window);
    ASSERT_TRUE(device);
    EXPECT_GT(device->OutputSize().width, 0);
}

// The terminal that started the game is closed: the hang-up reaches the game as a close of its window (as a
// terminate signal does), so the game ends the way the player's close ends it, saving. Started with the
// hang-up ignored (nohup), it stays ignored, and the window gives no close.
TEST(DesktopWindow, AHangUpClosesTheWindowUnlessItIsIgnored) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "dummy", 0);
    for (const bool ignored : {false, true}) {
        SCOPED_TRACE(ignored ? "ignored" : "default");
        std::signal(SIGHUP, ignored ? SIG_IGN : SIG_DFL);
        {
            std::unique_ptr<sys::Window> window = sys::Window::CreateDesktop();
            if (!window)
                GTEST_SKIP() << "no video driver";
            ASSERT_TRUE(window->Open(sys::WindowSettings{"Hang-up", 1366, 768, false}));
            sys::Event e;
            while (window->PollEvent(e)) {
            }
            std::raise(SIGHUP);
            bool closed = false;
            while (window->PollEvent(e))
                closed = closed || e.type == EventType::Close;
            EXPECT_EQ(closed, !ignored);
        }
        std::signal(SIGHUP, SIG_DFL);
    }
}

} // namespace
