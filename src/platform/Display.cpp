#include "platform/Display.h"

#include "core/AppGlobals.h"
#include "core/DebugLog.h"
#include "core/State.h"
#include "core/Vec3.h"
#include "platform/DeviceRenderer.h"
#include "platform/FramePasses.h"
#include "platform/GameWindow.h"
#include "sys/Device.h"
#include "sys/Window.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

sys::Device* g_pD3DDevice = nullptr;
RECT g_rcVisible{0, 0, sys::Device::kWidth, sys::Device::kHeight};
RECT g_rcDisplay{0, 0, sys::Device::kWidth, sys::Device::kHeight};
float g_fCropScale = 1.0f;
uint8_t g_bDeviceLost = 0;
sys::CursorShape g_hCursor = sys::CursorShape::Arrow;

namespace {

constexpr int kScreenWidth = sys::Device::kWidth;
constexpr int kScreenHeight = sys::Device::kHeight;
// The smallest display the game's art is laid out for; smaller desktops are scaled down to it.
constexpr int kMinModeWidth = 1024;
constexpr int kMinModeHeight = 768;
constexpr int kCursorClipInset = 2;
constexpr int kMaxGammaLevel = 11;

std::unique_ptr<sys::Device> s_device;
std::unique_ptr<CDeviceRenderer> s_renderer;
sys::Size s_backBuffer{kScreenWidth, kScreenHeight};

bool FullscreenOption() {
    return g_pState && g_pState->m_options.fullScreen != 0;
}

bool DesktopIsPortrait() {
    return g_nDesktopWidth < g_nDesktopHeight;
}

sys::Rect ToSysRect(const RECT& rect) {
    return sys::Rect{rect.left, rect.top, rect.right, rect.bottom};
}

// Asks the window for the mode, and sizes the back buffer for the mode the window then has: the one it
// had when the window system refused the switch (no window manager to make a window full screen).
bool SizeWindowForMode(bool fullscreen) {
    sys::Size desktop = g_hWnd ? g_hWnd->DesktopSize() : sys::Size{g_nDesktopWidth, g_nDesktopHeight};
    sys::Size windowed = BackBufferSize(desktop, false);
    bool mode = fullscreen;
    if (g_hWnd && !g_hWnd->SetFullscreen(fullscreen, windowed.width, windowed.height))
        mode = g_hWnd->IsFullscreen();
    s_backBuffer = BackBufferSize(desktop, mode);
    return mode;
}

// The release pass, the reset and the restore pass of a mode switch. False when the reset failed
// (the release pass has run; the device waits for another reset).
bool ResetForMode(bool fullscreen) {
    AppOnLostDevice();
    ReleaseRenderTarget();
    if (!g_pD3DDevice->Reset())
        return false;
    AppOnResetDevice();
    RestoreRenderTarget();
    g_bDeviceLost = 0;
    if (fullscreen)
        FitFullscreenView();
    UpdateCursorClip();
    return true;
}

} // namespace

sys::Size BackBufferSize(sys::Size desktop, bool fullscreen) {
    if (fullscreen) {
        if (desktop.width < kMinModeWidth || desktop.height < kMinModeHeight)
            return sys::Size{kMinModeWidth, kMinModeHeight};
        return desktop;
    }
    return sys::Size{desktop.width > kScreenWidth ? kScreenWidth : kMinModeWidth, kScreenHeight};
}

void FitView(sys::Size viewport) {
    g_rcVisible = RECT{0, 0, kScreenWidth, kScreenHeight};
    g_rcDisplay = RECT{0, 0, viewport.width, viewport.height};
    g_fCropScale = 1.0f;
    if (viewport.width > 0 && viewport.width < kScreenWidth) {
        g_fCropScale = float(kScreenWidth) / float(viewport.width);
        int inset = (kScreenWidth - viewport.width) / 2;
        g_rcVisible = RECT{inset, 0, kScreenWidth - inset, kScreenHeight};
    }
}

bool CreateD3D(sys::Window& window) {
    bool fullscreen = FullscreenOption();
    s_backBuffer = BackBufferSize(window.DesktopSize(), fullscreen);
    if (!fullscreen)
        window.SetFullscreen(false, s_backBuffer.width, s_backBuffer.height);
    s_device = sys::Device::Create(window);
    if (!s_device)
        return false;
    g_pD3DDevice = s_device.get();
    g_bDeviceLost = 0;
    FitView(s_backBuffer);
    RestoreRenderTarget();
    if (g_pState)
        AppApplyGamma(g_pState->m_options.gammaLevel);
    DebugLog("CreateD3D - Device Created");
    return true;
}

void ReleaseD3D() {
    ReleaseRenderTarget();
    g_pD3DDevice = nullptr;
    s_device.reset();
}

void ReleaseRenderTarget() {
    s_renderer.reset();
}

void RestoreRenderTarget() {
    if (!g_pD3DDevice || s_renderer)
        return;
    g_pD3DDevice->ResetClipRect();
    s_renderer = std::make_unique<CDeviceRenderer>(*g_pD3DDevice);
}

void FitFullscreenView() {
    if (FullscreenOption())
        FitView(s_backBuffer);
}

void RenderFrame() {
    if (!g_pD3DDevice)
        return;
    // Composed at the end, and only when it draws something else than the frame before.
    g_pD3DDevice->BeginFrame(0xFF000000);
    AppRender();
    g_pD3DDevice->EndFrame();
    if (!g_pD3DDevice->Present(ToSysRect(g_rcVisible)))
        g_bDeviceLost = 1;
}

void CheckLostDevice() {
    if (!g_pD3DDevice)
        return;
    // A device that failed a reset without being lost answers Ok: it is reset like a lost one.
    if (g_pD3DDevice->TestCooperativeLevel() == sys::DeviceStatus::Lost)
        return;
    if (DesktopIsPortrait()) {
        ErrorMessageBox("error1", "resolution3");
        g_bRunning = 0;
        return;
    }
    AppOnLostDevice();
    ReleaseRenderTarget();
    FitFullscreenView();
    if (!g_pD3DDevice->Reset()) {
        DebugLog("Device Reset Failed");
        return;
    }
    AppOnResetDevice();
    RestoreRenderTarget();
    g_bDeviceLost = 0;
    DebugLog("Device Reset");
}

void ToggleFullscreen() {
    if (!g_pD3DDevice || !g_pState)
        return;
    if (DesktopIsPortrait()) {
        ErrorMessageBox("error1", "resolution3");
        return;
    }
    uint8_t& option = g_pState->m_options.fullScreen;
    const bool wanted = option == 0;
    if (SizeWindowForMode(wanted) != wanted) {
        // The window keeps its mode, and the game its picture and pointer; the player hears why.
        DebugLog("ToggleFullscreen - the window system refused the switch");
        if (wanted)
            AppShowMessage("nofullscreen");
        return;
    }
    option = wanted ? 1 : 0;
    if (ResetForMode(wanted))
        return;
    // The old mode comes back and the frame loop's loss handling retries the reset.
    DebugLog("Device Reset Failed");
    option = wanted ? 0 : 1;
    SizeWindowForMode(!wanted);
    g_bDeviceLost = 1;
}

std::array<uint16_t, 256> GammaRamp(int level) {
    level = std::clamp(level, 0, kMaxGammaLevel);
    unsigned k = 32u * unsigned(level) + 97u;
    std::array<uint16_t, 256> ramp{};
    for (unsigned i = 0; i < ramp.size(); ++i)
        ramp[i] = uint16_t(std::min(i * k, 65535u));
    return ramp;
}

void SetGammaLevel(int level) {
    if (g_pD3DDevice)
        g_pD3DDevice->SetGammaRamp(GammaRamp(level));
}

void AppApplyGamma(int level) {
    if (FullscreenOption())
        SetGammaLevel(level);
}

void AppToggleFullscreen() {
    ToggleFullscreen();
    if (!g_pState)
        return;
    AppApplyGamma(g_pState->m_options.gammaLevel);
    g_pState->SaveOptions();
}

sys::CursorShape SetCursorShape(int kind) {
    switch (kind) {
        case 1:
        case 2:
        case 9:
        case 10:
            g_hCursor = sys::CursorShape::Hand;
            break;
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 11:
        case 12:
            g_hCursor = sys::CursorShape::Move;
            break;
        default:
            g_hCursor = sys::CursorShape::Arrow;
            break;
    }
    return g_hCursor;
}

bool UpdateCursor() {
    if (!g_hWnd)
        return false;
    if (!g_bActive || g_bPaused || g_hWnd->IsMinimized()) {
        // What the window shows when the game does not answer: the system's arrow.
        g_hWnd->ShowCursor(true);
        g_hWnd->SetCursorShape(sys::CursorShape::Arrow);
        return false;
    }
    if (!FullscreenOption()) {
        sys::Point pointer = g_hWnd->MousePosition();
        sys::Size client = g_hWnd->ClientSize();
        if (pointer.x < 0 || pointer.y < 0 || pointer.x >= client.width || pointer.y >= client.height) {
            g_bMouseOutside = 1;
            return false;
        }
    }
    g_bMouseOutside = 0;
    bool drawnCursor = g_pState && g_pState->m_options.drawnCursor;
    g_hWnd->ShowCursor(!drawnCursor);
    if (!drawnCursor)
        g_hWnd->SetCursorShape(g_hCursor);
    return true;
}

void UpdateCursorClip() {
    if (!g_hWnd)
        return;
    if (!FullscreenOption()) {
        g_hWnd->ConfineCursor(nullptr);
        return;
    }
    // The window's own units: on a desktop smaller than the back buffer the display is scaled.
    sys::Size client = g_hWnd->ClientSize();
    sys::Rect area{kCursorClipInset, kCursorClipInset, client.width - kCursorClipInset,
                   client.height - kCursorClipInset};
    g_hWnd->ConfineCursor(&area);
}

void DrawFade(int alpha, const RECT* rect, bool white) {
    if (!g_pRenderDevice)
        return;
    // The whole-screen quad reaches one pixel beyond every edge.
    static constexpr RECT kWholeScreen{-1, -1, kScreenWidth + 1, kScreenHeight + 1};
    uint32_t colour = uint32_t(std::clamp(alpha, 0, 255)) << 24 | (white ? 0xFFFFFFu : 0u);
    g_pRenderDevice->FillRect(rect ? *rect : kWholeScreen, colour);
}

float VectorHeading(const Vec3& v) {
    constexpr double kHalfPi = std::numbers::pi / 2;
    if (v.x != 0.0f) {
        double angle = std::atan(double(v.z) / double(v.x));
        return float(v.x > 0 ? kHalfPi - angle : -angle - kHalfPi);
    }
    return v.z < 0 ? float(std::numbers::pi) : 0.0f;
}
