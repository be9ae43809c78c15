/*
 * Tests the display layer. Pure checks cover back-buffer and view arithmetic, gamma ramps, cursor
 * shapes, headings and fade quads. DisplayWorld checks run a headless window and device through
 * rendering, lost-device resets, mode switches and cursor updates. Start sets the desktop globals
 * and options, then opens the window and creates the device on it. TearDown releases the device
 * and restores the globals that later tests read. XDG_DATA_HOME points at a temporary directory
 * for each fixture, and options saved by the toggle are read back from there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "app/WinMain.h"
#include "core/DebugLog.h"
#include "core/State.h"
#include "platform/Display.h"
#include "platform/RenderDevice.h"
#include "scene/Obj.h"
#include "support/Pictures.h"
#include "support/RecordingDevice.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "sys/Device.h"
#include "sys/HeadlessWindow.h"

namespace {

// RECT has no equality operator here, so this one compares all four edges. Show prints a RECT in
// failure messages.
bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Show(const RECT& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) +
           ", " + std::to_string(r.bottom) + ")";
}

// The device on a headless window of the given desktop, in the mode the options say.
class DisplayWorld : public ::testing::Test {
protected:
    // Each ASSERT returns from Start only. On failure the later steps stay undone, and the test
    // continues with whatever was set up.
    void Start(sys::Size desktop, bool fullscreen, int gammaLevel = 5) {
        window.SetDesktopSize(desktop);
        g_nDesktopWidth = desktop.width;
        g_nDesktopHeight = desktop.height;
        state.m_options.fullScreen = fullscreen ? 1 : 0;
        state.m_options.gammaLevel = uint8_t(gammaLevel);
        sys::WindowSettings settings;
        settings.fullscreen = fullscreen;
        ASSERT_TRUE(window.Open(settings));
        g_hWnd = &window;
        ASSERT_TRUE(CreateD3D(window));
    }

    // Releases the device, clears g_hWnd, zeroes the lost and active flags, sets g_bRunning back
    // to 1 and removes the log sink, so that no test sees another's state.
    void TearDown() override {
        ReleaseD3D();
        g_hWnd = nullptr;
        g_bDeviceLost = 0;
        g_bActive = 0;
        g_bRunning = 1;
        SetDebugLogSink(nullptr);
    }

    TempDir saves;
    ScopedEnv dataHome{"XDG_DATA_HOME", saves.Str()};
    CState state;
    sys::HeadlessWindow window;
};

struct ViewCase {
    sys::Size desktop;
    bool fullscreen;
    sys::Size backBuffer;
    RECT visible;
    float cropScale;
};

// Windowed, the back buffer is 1024x768 unless the desktop is wider than 1366. Full screen, it is
// the desktop size, but never under 1024x768. When the back buffer is narrower than 1366, the
// visible rectangle is a centred slice of the 1366-wide screen. For 1024 this gives (1366 − 1024)
// / 2 = 171, so the slice spans 171..1195, with a crop scale of 1366/1024.
TEST(ViewArithmetic, BackBufferVisibleRectangleAndCropScale) {
    const ViewCase cases[] = {
        {{1280, 1024}, false, {1024, 768}, {171, 0, 1195, 768}, 1366.0f / 1024.0f},
        {{1920, 1080}, false, {1366, 768}, {0, 0, 1366, 768}, 1.0f},
        {{1366, 768}, false, {1024, 768}, {171, 0, 1195, 768}, 1366.0f / 1024.0f}, // not wider than 1366
        {{1367, 800}, false, {1366, 768}, {0, 0, 1366, 768}, 1.0f},
        {{1280, 1024}, true, {1280, 1024}, {43, 0, 1323, 768}, 1366.0f / 1280.0f},
        {{1920, 1080}, true, {1920, 1080}, {0, 0, 1366, 768}, 1.0f},
        {{800, 600},
         true,
         {1024, 768},
         {171, 0, 1195, 768},
         1366.0f / 1024.0f}, // the smallest mode, scaled down
        {{1024, 700}, true, {1024, 768}, {171, 0, 1195, 768}, 1366.0f / 1024.0f},
        {{1365, 768}, true, {1365, 768}, {0, 0, 1366, 768}, 1366.0f / 1365.0f}, // an odd inset rounds down
    };
    for (const ViewCase& c : cases) {
        std::string label = std::to_string(c.desktop.width) + "x" + std::to_string(c.desktop.height) +
                            (c.fullscreen ? " full-screen" : " windowed");
        sys::Size back = BackBufferSize(c.desktop, c.fullscreen);
        EXPECT_EQ(back.width, c.backBuffer.width) << label;
        EXPECT_EQ(back.height, c.backBuffer.height) << label;
        FitView(back);
        EXPECT_TRUE(g_rcVisible == c.visible) << label << ": " << Show(g_rcVisible);
        EXPECT_TRUE((g_rcDisplay == RECT{0, 0, back.width, back.height})) << label;
        EXPECT_FLOAT_EQ(g_fCropScale, c.cropScale) << label;
    }
    // A wide viewport after a cropped one shows the whole screen again, unscaled.
    FitView({1024, 768});
    // A wide viewport fitted after a narrow one must restore the full 1366x768 rectangle and a
    // scale of 1.
    FitView({1600, 900});
    EXPECT_TRUE((g_rcVisible == RECT{0, 0, 1366, 768}));
    EXPECT_FLOAT_EQ(g_fCropScale, 1.0f);
}

TEST(Gamma, RampsAtTheEndsAndTheMiddle) {
    // Level 0 steps by 97 per entry, level 5 by 257 (so 255 maps to 65535), and level 11 by 449,
    // saturating at 65535 from entry 146 on.
    std::array<uint16_t, 256> dark = GammaRamp(0);
    EXPECT_EQ(dark[0], 0);
    EXPECT_EQ(dark[1], 97);
    EXPECT_EQ(dark[255], 97 * 255);
    std::array<uint16_t, 256> identity = GammaRamp(5);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(identity[i], i * 257) << i;
    std::array<uint16_t, 256> bright = GammaRamp(11);
    EXPECT_EQ(bright[145], 145 * 449);
    EXPECT_EQ(bright[146], 65535); // 146 * 449 would be 65554
    EXPECT_EQ(bright[255], 65535);
    // Levels outside 0..11 take the nearest end instead of wrapping the 16-bit entries.
    EXPECT_EQ(GammaRamp(-3), dark);
    EXPECT_EQ(GammaRamp(40), bright);
}

TEST(CursorShapes, InterfaceKindsPickTheSystemCursor) {
    using sys::CursorShape;
    const CursorShape expected[] = {
        CursorShape::Arrow, CursorShape::Hand, CursorShape::Hand, CursorShape::Move,  CursorShape::Move,
        CursorShape::Move,  CursorShape::Move, CursorShape::Move, CursorShape::Move,  CursorShape::Hand,
        CursorShape::Hand,  CursorShape::Move, CursorShape::Move, CursorShape::Arrow, CursorShape::Arrow};
    // Kind -1 lies outside the table and falls back to Arrow. The chosen shape is also stored in
    // g_hCursor.
    for (int kind = 0; kind < 15; ++kind) {
        EXPECT_EQ(SetCursorShape(kind), expected[kind]) << kind;
        EXPECT_EQ(g_hCursor, expected[kind]) << kind;
    }
    EXPECT_EQ(SetCursorShape(-1), CursorShape::Arrow);
}

TEST(VectorHeading, QuartersOfTheXZPlane) {
    const float pi = std::numbers::pi_v<float>;
    // The results fit atan2(x, z) with y ignored. For example, (0, 5, 1) gives 0, (1, 5, 0) gives
    // π/2 and (-1, 0, -1) gives −3π/4.
    EXPECT_FLOAT_EQ(VectorHeading(Vec3{0, 5, -1}), pi);
    EXPECT_FLOAT_EQ(VectorHeading(Vec3{0, 5, 1}), 0.0f);
    EXPECT_FLOAT_EQ(VectorHeading(Vec3{1, 5, 0}), pi / 2);
    EXPECT_FLOAT_EQ(VectorHeading(Vec3{-1, 5, 0}), -pi / 2);
    EXPECT_FLOAT_EQ(VectorHeading(Vec3{1, 0, 1}), pi / 4);
    EXPECT_FLOAT_EQ(VectorHeading(Vec3{-1, 0, 1}), -pi / 4);
    EXPECT_FLOAT_EQ(VectorHeading(Vec3{-1, 0, -1}), -3 * pi / 4);
}

TEST(Fade, QuadCoversTheRectangleOrOnePixelBeyondTheScreen) {
    RecordingDevice device;
    RECT box{10, 20, 110, 220};
    // An alpha of 300 clamps to 255. The third argument picks white (0xFFFFFFFF) over black. A
    // null rectangle covers −1..1367 by −1..769, one pixel past the 1366x768 screen on each side,
    // and an alpha of −5 clamps to 0.
    DrawFade(300, &box, true);
    DrawFade(-5, nullptr, false);
    DrawFade(128, nullptr, false);
    ASSERT_EQ(device.calls.size(), 3u);
    EXPECT_TRUE(device.calls[0].rect == box);
    EXPECT_EQ(device.calls[0].argb, 0xFFFFFFFFu); // alpha clamped to 255
    EXPECT_TRUE((device.calls[1].rect == RECT{-1, -1, 1367, 769}));
    EXPECT_EQ(device.calls[1].argb, 0x00000000u);
    EXPECT_EQ(device.calls[2].argb, 0x80000000u);
}

TEST_F(DisplayWorld, FadeOnTheDeviceCoversExactlyItsRectangle) {
    Start({1920, 1080}, false);
    g_pD3DDevice->Clear(0xFFFFFFFF);
    RECT box{10, 20, 110, 220};
    DrawFade(255, &box, false);
    // Right and bottom are exclusive: pixel (109, 219) is covered, while columns 9 and 110 and
    // rows 19 and 220 keep the white clear colour.
    const struct {
        int x, y;
        uint32_t pixel;
    } probes[] = {{10, 20, 0xFF000000}, {109, 219, 0xFF000000}, {9, 20, 0xFFFFFFFF},
                  {10, 19, 0xFFFFFFFF}, {110, 219, 0xFFFFFFFF}, {109, 220, 0xFFFFFFFF}};
    for (const auto& p : probes)
        EXPECT_EQ(g_pD3DDevice->ReadPixel(p.x, p.y), p.pixel) << p.x << ", " << p.y;
}

// A 1280x1024 desktop is not wider than 1366, so the window gets a 1024x768 client and presents
// the centred 171..1195 slice, without gamma.
TEST_F(DisplayWorld, WindowedOnASmallDesktopPresentsTheCentreOfTheScreen) {
    Start({1280, 1024}, false);
    EXPECT_EQ(window.ClientSize().width, 1024);
    EXPECT_EQ(window.ClientSize().height, 768);
    RenderFrame();
    ASSERT_EQ(window.Presents().size(), 1u);
    EXPECT_EQ(window.Presents()[0].visible, (sys::Rect{171, 0, 1195, 768}));
    EXPECT_FALSE(window.Presents()[0].gammaApplied);
}

TEST_F(DisplayWorld, GammaReachesThePictureOnlyInFullScreen) {
    Start({1920, 1080}, true, 0);
    RenderFrame();
    ASSERT_EQ(window.Presents().size(), 1u);
    EXPECT_TRUE(window.Presents()[0].gammaApplied);
}

TEST_F(DisplayWorld, LostDeviceIsResetAfterTwoFailedResets) {
    Start({1920, 1080}, false);
    std::vector<std::string> log;
    SetDebugLogSink([&](const std::string& line) { log.push_back(line); });
    ASSERT_NE(g_pRenderDevice, nullptr);

    // The device reports loss once, and its next two resets fail. The first RenderFrame sets the
    // lost flag.
    g_pD3DDevice->SimulateLoss(1);
    g_pD3DDevice->FailResets(2);
    RenderFrame();
    EXPECT_EQ(g_bDeviceLost, 1);

    CheckLostDevice(); // still lost: nothing happens
    EXPECT_TRUE(log.empty());
    EXPECT_NE(g_pRenderDevice, nullptr);

    // Each failed attempt releases the render device before the reset and logs a failure. The
    // third check succeeds and logs "Device Reset". All three RenderFrame calls still reach the
    // window.
    for (int attempt = 0; attempt < 2; ++attempt) {
        CheckLostDevice();
        EXPECT_EQ(g_bDeviceLost, 1);
        EXPECT_EQ(g_pRenderDevice, nullptr) << "released before the reset";
        RenderFrame(); // frames go on while the device is lost
    }
    CheckLostDevice();
    EXPECT_EQ(g_bDeviceLost, 0);
    EXPECT_NE(g_pRenderDevice, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"Device Reset Failed", "Device Reset Failed", "Device Reset"}));
    EXPECT_EQ(window.Presents().size(), 3u);
}

TEST_F(DisplayWorld, PortraitDesktopEndsTheProgramAtAReset) {
    // On a portrait desktop the reset does not go ahead. Instead it shows one message box and
    // clears g_bRunning.
    Start({768, 1024}, true);
    g_pD3DDevice->SimulateLoss();
    RenderFrame();
    CheckLostDevice();
    EXPECT_EQ(g_bRunning, 0);
    ASSERT_EQ(window.MessageBoxes().size(), 1u);
}

TEST_F(DisplayWorld, ModeSwitchFlipsTheOptionAndRefitsTheView) {
    Start({1280, 1024}, false);
    ToggleFullscreen();
    EXPECT_EQ(state.m_options.fullScreen, 1);
    EXPECT_TRUE(window.IsFullscreen());
    EXPECT_TRUE((g_rcVisible == RECT{43, 0, 1323, 768}));
    ASSERT_TRUE(window.CursorConfinement().has_value());
    // Full screen on 1280x1024 confines the cursor to the desktop, inset by 2 pixels on each side.
    EXPECT_EQ(*window.CursorConfinement(), (sys::Rect{2, 2, 1278, 1022}));

    // Back to windowed: the view stays as full-screen left it (the pointer mapping follows the client).
    ToggleFullscreen();
    EXPECT_EQ(state.m_options.fullScreen, 0);
    EXPECT_FALSE(window.IsFullscreen());
    EXPECT_EQ(window.ClientSize().width, 1024);
    EXPECT_FALSE(window.CursorConfinement().has_value());
    EXPECT_TRUE((g_rcVisible == RECT{43, 0, 1323, 768}));
}

// A picture shown anew goes out whole, though the frame draws what the last one drew: after a switch between
// windowed and full screen, and after a lost device is reset. Still frames between send nothing.
TEST_F(DisplayWorld, AModeSwitchOrAResetDeviceSendsTheWholePicture) {
    // The frame after a mode switch or a reset must send all of 0..1366 × 0..768. A frame that
    // repeats the last one sends an empty changed area.
    Start({1920, 1080}, false);
    const sys::Rect whole{0, 0, 1366, 768};
    RenderFrame();
    RenderFrame();
    ASSERT_TRUE(window.Presents().back().changedArea.IsEmpty()) << "a still frame";
    ToggleFullscreen();
    RenderFrame();
    EXPECT_EQ(window.Presents().back().changedArea, whole) << "after the mode switch";
    RenderFrame();
    EXPECT_TRUE(window.Presents().back().changedArea.IsEmpty());
    g_pD3DDevice->SimulateLoss();
    RenderFrame();
    CheckLostDevice();
    RenderFrame();
    EXPECT_EQ(window.Presents().back().changedArea, whole) << "after the reset";
}

// Alt+Enter and the options dialog: the switch, the gamma level in full screen, and the options saved.
TEST_F(DisplayWorld, ToggleFullscreenSavesTheOptionsAndAppliesTheGammaInFullScreen) {
    // A fresh CState loading the saved options must see each flip. Gamma level 7 is applied only
    // to full-screen presents.
    Start({1920, 1080}, false, 7);
    AppToggleFullscreen();
    CState saved;
    saved.LoadOptions();
    EXPECT_EQ(saved.m_options.fullScreen, 1);
    RenderFrame();
    EXPECT_TRUE(window.Presents().back().gammaApplied);

    AppToggleFullscreen();
    saved.LoadOptions();
    EXPECT_EQ(saved.m_options.fullScreen, 0);
    RenderFrame();
    EXPECT_FALSE(window.Presents().back().gammaApplied);
}

TEST_F(DisplayWorld, FailedResetOfAModeSwitchKeepsTheOldModeAndRecovers) {
    Start({1920, 1080}, false);
    // Setting g_bRunning again means only this test's steps decide its value. A failed reset keeps
    // the windowed option and window and leaves the device lost. The next CheckLostDevice then
    // recovers it.
    g_bRunning = 1;
    g_pD3DDevice->FailResets(1);
    ToggleFullscreen();
    EXPECT_EQ(state.m_options.fullScreen, 0);
    EXPECT_FALSE(window.IsFullscreen());
    EXPECT_EQ(g_bRunning, 1);
    EXPECT_EQ(g_bDeviceLost, 1);
    CheckLostDevice();
    EXPECT_EQ(g_bDeviceLost, 0);
    EXPECT_NE(g_pRenderDevice, nullptr);
}

// Where the window system cannot make the window full screen (no window manager), Alt+Enter and the options
// dialog leave the game windowed as it was: its option, the picture shown and the cursor. Once full screen
// can be had, the switch goes through.
TEST_F(DisplayWorld, AFullScreenSwitchTheWindowRefusesKeepsTheWindowedPicture) {
    Start({1280, 1024}, false);
    // While the window refuses full screen, the option, the 171..1195 slice, the display rectangle
    // and the free cursor all stay as they were in windowed mode.
    window.RefuseFullscreen(true);
    AppToggleFullscreen();
    EXPECT_EQ(state.m_options.fullScreen, 0);
    EXPECT_FALSE(window.IsFullscreen());
    EXPECT_TRUE((g_rcVisible == RECT{171, 0, 1195, 768})) << Show(g_rcVisible);
    EXPECT_TRUE((g_rcDisplay == RECT{0, 0, 1024, 768})) << Show(g_rcDisplay);
    EXPECT_FALSE(window.CursorConfinement().has_value());
    RenderFrame();
    EXPECT_EQ(window.Presents().back().visible, (sys::Rect{171, 0, 1195, 768}));

    window.RefuseFullscreen(false);
    AppToggleFullscreen();
    EXPECT_EQ(state.m_options.fullScreen, 1);
    EXPECT_TRUE(window.IsFullscreen());
    EXPECT_TRUE((g_rcVisible == RECT{43, 0, 1323, 768})) << Show(g_rcVisible);
}

TEST_F(DisplayWorld, PortraitDesktopRefusesTheModeSwitch) {
    // The switch is refused before anything changes, and one message box says why.
    Start({768, 1024}, false);
    ToggleFullscreen();
    EXPECT_EQ(state.m_options.fullScreen, 0);
    EXPECT_EQ(window.MessageBoxes().size(), 1u);
}

TEST_F(DisplayWorld, CursorShownOnlyOverTheActivePicture) {
    Start({1920, 1080}, false);
    state.m_options.drawnCursor = 0;
    // Kind 1 picks Hand, but an inactive game reports the pointer as not shown, and the window
    // keeps its Arrow.
    SetCursorShape(1);
    EXPECT_FALSE(UpdateCursor()); // inactive
    EXPECT_EQ(window.Cursor(), sys::CursorShape::Arrow);

    g_bActive = 1;
    // The event must be polled for the window to learn the new pointer position.
    window.Push(sys::Event{sys::EventType::MouseMove, 50, 50});
    sys::Event moved;
    window.PollEvent(moved);
    EXPECT_TRUE(UpdateCursor());
    EXPECT_EQ(g_bMouseOutside, 0);
    EXPECT_EQ(window.Cursor(), sys::CursorShape::Hand);
    EXPECT_TRUE(window.CursorVisible());

    state.m_options.drawnCursor = 1; // the game draws its own
    EXPECT_TRUE(UpdateCursor());
    EXPECT_FALSE(window.CursorVisible());

    // At x = −5 the pointer is left of the client area, so it is marked outside and UpdateCursor
    // returns false.
    window.Push(sys::Event{sys::EventType::MouseMove, -5, 50});
    window.PollEvent(moved);
    EXPECT_FALSE(UpdateCursor());
    EXPECT_EQ(g_bMouseOutside, 1);
}

} // namespace
