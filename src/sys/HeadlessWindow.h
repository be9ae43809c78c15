#pragma once
#include "sys/Window.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace sys {

// A window for tests: no desktop, events from a script, and a record of everything asked of it.
class HeadlessWindow : public Window {
public:
    struct MessageBox {
        std::string caption;
        std::string text;
    };
    struct PresentRecord {
        Rect visible;
        bool gammaApplied = false;
        uint32_t centrePixel = 0; // the visible rectangle's middle pixel, as shown
        bool changed = true;      // the picture differs from the one presented before
        Rect changedArea;         // where it may differ, in the device's picture
    };

    explicit HeadlessWindow(Size desktop = Size{1920, 1080});

    // Events handed out in order by PollEvent and WaitEvent. Mouse events move the pointer and
    // minimise/restore events change the minimised state when they are taken, as on a desktop.
    void Script(std::vector<Event> events);
    void Push(const Event& event) { m_script.push_back(event); }
    size_t PendingEvents() const { return m_script.size(); }

    void SetDesktopSize(Size size) { m_desktop = size; }
    void SetMinimized(bool minimized) { m_minimized = minimized; }
    // The window system cannot make the window full screen (as without a window manager): SetFullscreen
    // (true) fails and changes nothing.
    void RefuseFullscreen(bool refuse) { m_refuseFullscreen = refuse; }

    const std::vector<MessageBox>& MessageBoxes() const { return m_messageBoxes; }
    const std::vector<PresentRecord>& Presents() const { return m_presents; }
    // Presents asked of this window's presenter while the window was closed: a desktop window's presenter
    // goes with the window, so each one is a fault of the caller (none is recorded in Presents).
    int PresentsWhileClosed() const { return m_presentsWhileClosed; }
    const std::string& Title() const { return m_title; }
    CursorShape Cursor() const { return m_cursor; }
    bool CursorVisible() const { return m_cursorVisible; }
    const std::optional<Rect>& CursorConfinement() const { return m_confine; }
    bool MouseCaptured() const { return m_captured; }

    Size DesktopSize() const override { return m_desktop; }
    bool Open(const WindowSettings& settings) override;
    void Close() override { m_open = false; }
    bool IsOpen() const override { return m_open; }
    bool SetFullscreen(bool fullscreen, int clientWidth, int clientHeight) override;
    bool IsFullscreen() const override { return m_fullscreen; }
    bool IsMinimized() const override { return m_minimized; }
    Size ClientSize() const override;
    bool PollEvent(Event& event) override;
    bool WaitEvent(Event& event, int timeoutMs) override;
    Point MousePosition() const override { return m_mouse; }
    void SetCursorShape(CursorShape shape) override { m_cursor = shape; }
    void ShowCursor(bool visible) override { m_cursorVisible = visible; }
    void ConfineCursor(const Rect* area) override;
    void CaptureMouse(bool capture) override { m_captured = capture; }
    void ShowMessageBox(const std::string& caption, const std::string& text) override;
    std::unique_ptr<Presenter> CreatePresenter() override;

    // Called by the presenter this window made.
    void RecordPresent(const PresentRecord& record) { m_presents.push_back(record); }
    void RecordPresentWhileClosed() { ++m_presentsWhileClosed; }

private:
    Size m_desktop;
    std::deque<Event> m_script;
    std::vector<MessageBox> m_messageBoxes;
    std::vector<PresentRecord> m_presents;
    int m_presentsWhileClosed = 0;
    std::string m_title;
    Size m_client{1366, 768};
    bool m_open = false;
    bool m_fullscreen = false;
    bool m_refuseFullscreen = false;
    bool m_minimized = false;
    Point m_mouse;
    CursorShape m_cursor = CursorShape::Arrow;
    bool m_cursorVisible = true;
    std::optional<Rect> m_confine;
    bool m_captured = false;
};

} // namespace sys
