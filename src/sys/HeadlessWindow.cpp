/*
 * Keeps the state a desktop window would hold, changed only by calls and by scripted events as
 * they are taken, so tests can read what the game asked for. SetFullscreen and CreatePresenter
 * fail until Open succeeds, and Open fails while the window is already open.
 */
#include "sys/HeadlessWindow.h"

#include "sys/HeadlessPresenter.h"

namespace sys {

HeadlessWindow::HeadlessWindow(Size desktop) : m_desktop(desktop) {}

void HeadlessWindow::Script(std::vector<Event> events) {
    for (const Event& e : events)
        m_script.push_back(e);
}

bool HeadlessWindow::Open(const WindowSettings& settings) {
    if (m_open)
        return false;
    m_open = true;
    m_title = settings.title;
    m_client = Size{settings.clientWidth, settings.clientHeight};
    m_fullscreen = settings.fullscreen;
    return true;
}

// A refused request returns before changing anything. Leaving full screen takes the given client
// size; entering keeps the old one, which ClientSize hides while full screen.
bool HeadlessWindow::SetFullscreen(bool fullscreen, int clientWidth, int clientHeight) {
    if (!m_open || (fullscreen && m_refuseFullscreen))
        return false;
    m_fullscreen = fullscreen;
    if (!fullscreen)
        m_client = Size{clientWidth, clientHeight};
    return true;
}

Size HeadlessWindow::ClientSize() const {
    return m_fullscreen ? m_desktop : m_client;
}

// The event's effect on the pointer or the minimised state is applied only when it is taken, so
// state moves in step with the game's reading.
bool HeadlessWindow::PollEvent(Event& event) {
    if (m_script.empty())
        return false;
    event = m_script.front();
    m_script.pop_front();
    switch (event.type) {
        case EventType::MouseMove:
        case EventType::LButtonDown:
        case EventType::LButtonUp:
        case EventType::RButtonDown:
        case EventType::RButtonUp:
            m_mouse = Point{event.x, event.y};
            break;
        case EventType::Minimized:
            m_minimized = true;
            break;
        case EventType::Restored:
            m_minimized = false;
            break;
        default:
            break;
    }
    return true;
}

// The timeout is ignored: with the script empty it returns false at once instead of waiting.
bool HeadlessWindow::WaitEvent(Event& event, int) {
    return PollEvent(event);
}

void HeadlessWindow::ConfineCursor(const Rect* area) {
    if (area)
        m_confine = *area;
    else
        m_confine.reset();
}

void HeadlessWindow::ShowMessageBox(const std::string& caption, const std::string& text) {
    m_messageBoxes.push_back(MessageBox{caption, text});
}

std::unique_ptr<Presenter> HeadlessWindow::CreatePresenter() {
    if (!m_open)
        return nullptr;
    return std::make_unique<HeadlessPresenter>(*this);
}

} // namespace sys
