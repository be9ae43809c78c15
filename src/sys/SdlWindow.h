#pragma once
#include "sys/KeyTranslator.h"
#include "sys/Window.h"
#include "sys/X11WindowSize.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <set>

struct SDL_Window;
struct SDL_Cursor;
union SDL_Event;

namespace sys {

class SdlPresenter;

class SdlWindow : public Window {
public:
    SdlWindow();
    ~SdlWindow() override;

    // False when SDL's video system does not start.
    bool Initialized() const { return m_initialized; }

    Size DesktopSize() const override;
    bool Open(const WindowSettings& settings) override;
    void Close() override;
    bool IsOpen() const override { return m_window != nullptr; }
    bool SetFullscreen(bool fullscreen, int clientWidth, int clientHeight) override;
    bool IsFullscreen() const override;
    bool IsMinimized() const override;
    Size ClientSize() const override;
    bool PollEvent(Event& event) override;
    bool WaitEvent(Event& event, int timeoutMs) override;
    Point MousePosition() const override;
    void SetCursorShape(CursorShape shape) override;
    void ShowCursor(bool visible) override;
    void ConfineCursor(const Rect* area) override;
    void CaptureMouse(bool capture) override;
    void ShowMessageBox(const std::string& caption, const std::string& text) override;
    std::unique_ptr<Presenter> CreatePresenter() override;

    // Called by the presenter this window made when it is destroyed first.
    void PresenterGone(const SdlPresenter* presenter);
    // The part of an output (a surface or a renderer's output, in pixels) that the window shows: the whole of
    // it, unless the window system gave the window a smaller size than SDL sized the output for.
    Size ShownPart(Size output) const;

private:
    void Translate(const SDL_Event& e);
    bool TakeQueued(Event& event);
    void TakeHangUps();
    // Takes out of SDL's queue the presses, key presses and typed text that arrived after `since` (SDL's
    // ticks), noting the buttons and keys so pressed, and the releases of what was pressed so before.
    void DropInputSince(uint32_t since);
    // Whether an event is the release, or a key's repeat, of a button or key pressed while a box was up; the
    // release ends that press.
    bool EndsDroppedPress(const SDL_Event& e);

    bool m_initialized = false;
    SDL_Window* m_window = nullptr;
    std::unique_ptr<X11WindowSize> m_serverSize; // while the window is open
    SdlPresenter* m_presenter = nullptr; // the one presenter that shows this window, told when it closes
    SDL_Cursor* m_cursors[3] = {};
    std::deque<Event> m_queue;
    KeyTranslator m_keys;
    Point m_pointer{-1, -1};      // the window-relative pointer of the last mouse event
    bool m_pointerInside = false; // between the window's enter and leave events
    unsigned m_repaints = 0;      // exposures and mode changes: the presenter must send its picture again
    bool m_takesHangUps = false;  // this window's handler answers SIGHUP, until it goes
    // Buttons (SDL's numbers) and keys (scancodes) pressed while a message box was up, until their release.
    std::set<int> m_buttonsPressedInBox;
    std::set<int> m_keysPressedInBox;
};

} // namespace sys
