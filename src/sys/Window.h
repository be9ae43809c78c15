#pragma once
#include "sys/Event.h"
#include "sys/Geometry.h"
#include "sys/Presenter.h"

#include <memory>
#include <string>

namespace sys {

struct WindowSettings {
    std::string title; // Windows-1252
    int clientWidth = 1366;
    int clientHeight = 768;
    bool fullscreen = false; // full-screen on the desktop, at the desktop's size
};

// The game's one window and the desktop around it. Made before the window is opened, so that the
// desktop size and message boxes serve the start-up checks. Texts are Windows-1252.
class Window {
public:
    virtual ~Window() = default;

    // The real window on the desktop; null when no video system can be started.
    static std::unique_ptr<Window> CreateDesktop();

    virtual Size DesktopSize() const = 0;

    // A windowed window is centred on the desktop with the client size asked for; a full-screen one
    // covers the desktop. Either asks for the display's full pixel density.
    virtual bool Open(const WindowSettings& settings) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    // Switches between windowed (the client size given, centred) and full-screen on the desktop. False
    // when the window system cannot (without a window manager nothing makes a window full screen); the
    // window then keeps the mode IsFullscreen tells.
    virtual bool SetFullscreen(bool fullscreen, int clientWidth, int clientHeight) = 0;
    virtual bool IsFullscreen() const = 0;
    virtual bool IsMinimized() const = 0;
    // The client area in window units: the units of mouse positions. The part of it the picture is shown in,
    // should the window system have given the window another size than the picture was sized for.
    virtual Size ClientSize() const = 0;

    // The next event, false when none is waiting. WaitEvent blocks up to timeoutMs (-1: no limit).
    virtual bool PollEvent(Event& event) = 0;
    virtual bool WaitEvent(Event& event, int timeoutMs) = 0;

    // The pointer in client coordinates (may lie outside the client area).
    virtual Point MousePosition() const = 0;
    virtual void SetCursorShape(CursorShape shape) = 0;
    virtual void ShowCursor(bool visible) = 0;
    // Keeps the pointer inside `area` (client coordinates); null frees it.
    virtual void ConfineCursor(const Rect* area) = 0;
    // While captured, button releases outside the window still arrive.
    virtual void CaptureMouse(bool capture) = 0;

    // A modal box with an OK button, owned by the window when it is open. Its caption and text are valid
    // UTF-8, unlike the window's title.
    virtual void ShowMessageBox(const std::string& caption, const std::string& text) = 0;

    // The presenter for the drawing device; null when the window is not open or cannot present.
    virtual std::unique_ptr<Presenter> CreatePresenter() = 0;
};

} // namespace sys
