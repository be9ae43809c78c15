#pragma once
#include <array>
#include <cstdint>

#include "core/Rect.h"
#include "sys/Event.h"
#include "sys/Geometry.h"

struct Vec3;

namespace sys {
class Device;
class Window;
} // namespace sys

// The drawing device and the presentation of its 1366 by 768 picture in the window: the part of
// the picture that is shown, device loss and reset, the switch between windowed and full-screen
// output, gamma, the system cursor and the fade quad.

// The device every drawing part uses; null before CreateD3D and after ReleaseD3D.
extern sys::Device* g_pD3DDevice;
// The part of the virtual screen that is shown, scaled to the whole output.
extern RECT g_rcVisible;
// (0, 0, back-buffer width, back-buffer height).
extern RECT g_rcDisplay;
// How much the presenting quad is widened: 1366 over the back buffer's width when that is narrower.
extern float g_fCropScale;
// The last present reported a lost device; CheckLostDevice runs each frame while it is set.
extern uint8_t g_bDeviceLost;
// The system cursor shape in use, applied by UpdateCursor.
extern sys::CursorShape g_hCursor;

// The back buffer for a desktop: windowed 1024 by 768, or 1366 by 768 on a desktop wider than
// 1366; full-screen the desktop itself, or 1024 by 768 (scaled to the display) on a desktop
// narrower than 1024 or lower than 768.
sys::Size BackBufferSize(sys::Size desktop, bool fullscreen);
// g_rcVisible, g_rcDisplay and g_fCropScale for a back buffer (viewport) of that size.
void FitView(sys::Size viewport);

// Makes the device for the window (sized for the mode the options ask for), installs the game's
// drawing device on it and applies the gamma level. False when the window cannot show pictures.
bool CreateD3D(sys::Window& window);
void ReleaseD3D();
// Draws the frame (AppRender) into the virtual screen and presents its visible part.
void RenderFrame();
// Resets a lost device once it can be reset, with the release and restore passes around it.
void CheckLostDevice();
// Switches between windowed and full-screen output and flips the full-screen option.
void ToggleFullscreen();
void ReleaseRenderTarget();
void RestoreRenderTarget();
void FitFullscreenView();

// The ramp of a gamma level 0..11 (clamped); level 5 is the identity.
std::array<uint16_t, 256> GammaRamp(int level);
void SetGammaLevel(int level);
// Applies a gamma level 0..10 to the device, only in full screen.
void AppApplyGamma(int level);
// Flips full screen, applies the gamma level and saves the options (Alt+Enter and the options dialog).
void AppToggleFullscreen();

// The system cursor for an interface cursor kind: 1, 2, 9 and 10 the hand; 3 to 8, 11 and 12 the
// four-way arrow; any other the arrow. Applied by the next UpdateCursor.
sys::CursorShape SetCursorShape(int kind);
// Shows the cursor in use (or none when the game draws its own) while the pointer is over the
// picture of an active, unpaused game; false otherwise, the system's arrow then being shown.
bool UpdateCursor();
// Full-screen: keeps the pointer 2 pixels inside the display; windowed: frees it.
void UpdateCursorClip();

// A flat quad over the rectangle (null: the whole screen), black or white, alpha 0..255 (clamped),
// alpha-blended.
void DrawFade(int alpha, const RECT* rect, bool white);

// The heading of a vector in its x-z plane, in radians.
float VectorHeading(const Vec3& v);
