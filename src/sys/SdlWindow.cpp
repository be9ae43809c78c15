#include "sys/SdlWindow.h"

#include "sys/MessageBoxFont.h"
#include "sys/MessageBoxProcess.h"
#include "sys/SdlPresenter.h"
#include "sys/Win1252.h"
#include "sys/X11Errors.h"
#include "sys/X11MapWatchdog.h"
#include "sys/X11Server.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

namespace sys {
namespace {

// SDL turns a terminate signal into a quit event, which the game answers as the player's close of the
// window: it saves and ends. A hang-up (the terminal that started the game was closed) goes the same way.
// raise is safe in a signal handler, and SDL's own handler only notes the signal for its next pump.
void HangUpAsTerminate(int) {
    const int savedErrno = errno;
    std::raise(SIGTERM);
    errno = savedErrno;
}

} // namespace

std::unique_ptr<Window> Window::CreateDesktop() {
    auto window = std::make_unique<SdlWindow>();
    if (!window->Initialized())
        return nullptr;
    return window;
}

SdlWindow::SdlWindow() {
    // The click that gives the window the focus is the player's first click in the game: SDL would drop it
    // under X11 when it comes within a moment of the focus.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    m_initialized = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (m_initialized) {
        TakeHangUps();
        // After SDL's video start-up, whose X error handler would end the game on a refused request.
        TellX11ErrorsAndGoOn();
    }
}

SdlWindow::~SdlWindow() {
    Close();
    for (SDL_Cursor*& cursor : m_cursors) {
        if (cursor)
            SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
    if (m_initialized)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The hang-up goes back to its default, unless something else has taken it since.
    struct sigaction current {};
    if (m_takesHangUps && sigaction(SIGHUP, nullptr, &current) == 0 &&
        current.sa_handler == HangUpAsTerminate)
        std::signal(SIGHUP, SIG_DFL);
}

void SdlWindow::TakeHangUps() {
    // A hang-up that is ignored (the game started under nohup) or already answered stays as it is.
    struct sigaction current {};
    if (sigaction(SIGHUP, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
        current.sa_handler != SIG_DFL)
        return;
    struct sigaction action {};
    action.sa_handler = HangUpAsTerminate;
    sigemptyset(&action.sa_mask);
    m_takesHangUps = sigaction(SIGHUP, &action, nullptr) == 0;
}

Size SdlWindow::DesktopSize() const {
    SDL_DisplayMode mode{};
    int display = m_window ? SDL_GetWindowDisplayIndex(m_window) : 0;
    if (!m_initialized || SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) != 0)
        return Size{};
    return Size{mode.w, mode.h};
}

bool SdlWindow::Open(const WindowSettings& settings) {
    if (!m_initialized || m_window)
        return false;
    // Made hidden, then shown once the watchdog watches: showing it, SDL waits for good until it is mapped.
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN |
                   (settings.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    m_window = SDL_CreateWindow(Win1252ToUtf8(settings.title).c_str(), SDL_WINDOWPOS_CENTERED,
                                SDL_WINDOWPOS_CENTERED, settings.clientWidth, settings.clientHeight, flags);
    if (!m_window)
        return false;
    m_serverSize = std::make_unique<X11WindowSize>(m_window);
    {
        X11MapWatchdog watchdog(m_window);
        SDL_ShowWindow(m_window);
    }
    SDL_StartTextInput();
    return true;
}

void SdlWindow::Close() {
    if (!m_window)
        return;
    // What the presenter made for the window goes with it, before it.
    if (m_presenter)
        m_presenter->WindowClosing();
    m_presenter = nullptr;
    SDL_StopTextInput();
    m_serverSize.reset();
    SDL_DestroyWindow(m_window);
    m_window = nullptr;
}

bool SdlWindow::SetFullscreen(bool fullscreen, int clientWidth, int clientHeight) {
    if (!m_window || (fullscreen && !X11MakesWindowsFullscreen(m_window)))
        return false;
    ++m_repaints;
    // The window manager gives the window its new size when it gets to it: until it has, the size SDL asked
    // for is the one to go by.
    m_serverSize->Forget();
    if (fullscreen)
        return SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    if (SDL_SetWindowFullscreen(m_window, 0) != 0)
        return false;
    SDL_SetWindowSize(m_window, clientWidth, clientHeight);
    SDL_SetWindowPosition(m_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    return true;
}

bool SdlWindow::IsFullscreen() const {
    return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool SdlWindow::IsMinimized() const {
    return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) != 0;
}

Size SdlWindow::ClientSize() const {
    Size size;
    if (m_window)
        SDL_GetWindowSize(m_window, &size.width, &size.height);
    // Where the picture is shown: SDL's surface for the window has SDL's idea of its size.
    return ShownPart(size);
}

Size SdlWindow::ShownPart(Size output) const {
    Size server;
    if (!m_window || !m_serverSize->Known(server))
        return output;
    return Size{std::min(output.width, server.width), std::min(output.height, server.height)};
}

bool SdlWindow::TakeQueued(Event& event) {
    if (m_queue.empty())
        return false;
    event = m_queue.front();
    m_queue.pop_front();
    return true;
}

bool SdlWindow::PollEvent(Event& event) {
    SDL_Event e;
    while (m_queue.empty() && SDL_PollEvent(&e))
        Translate(e);
    return TakeQueued(event);
}

bool SdlWindow::WaitEvent(Event& event, int timeoutMs) {
    SDL_Event e;
    Uint32 start = SDL_GetTicks();
    while (m_queue.empty()) {
        int left = -1;
        if (timeoutMs >= 0) {
            int spent = static_cast<int>(SDL_GetTicks() - start);
            if (spent >= timeoutMs)
                break;
            left = timeoutMs - spent;
        }
        if (!(left < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, left)))
            break;
        Translate(e);
    }
    return TakeQueued(event);
}

void SdlWindow::Translate(const SDL_Event& e) {
    if (EndsDroppedPress(e))
        return;
    switch (e.type) {
        case SDL_QUIT:
            m_queue.push_back(Event{EventType::Close});
            break;
        case SDL_MOUSEMOTION:
            m_pointer = Point{e.motion.x, e.motion.y};
            m_queue.push_back(Event{EventType::MouseMove, e.motion.x, e.motion.y});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            m_pointer = Point{e.button.x, e.button.y};
            if (e.button.button == SDL_BUTTON_LEFT)
                m_queue.push_back(
                    Event{down ? EventType::LButtonDown : EventType::LButtonUp, e.button.x, e.button.y});
            else if (e.button.button == SDL_BUTTON_RIGHT)
                m_queue.push_back(
                    Event{down ? EventType::RButtonDown : EventType::RButtonUp, e.button.x, e.button.y});
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            m_keys.OnKey(KeyInput{e.key.keysym.sym, e.type == SDL_KEYDOWN, e.key.repeat != 0,
                                  (e.key.keysym.mod & KMOD_LALT) != 0},
                         m_queue);
            break;
        case SDL_TEXTINPUT:
            if ((SDL_GetModState() & KMOD_LALT) == 0) // Alt+letter is a menu chord, not text
                m_keys.OnText(e.text.text, m_queue);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    m_queue.push_back(Event{EventType::FocusGained});
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    m_queue.push_back(Event{EventType::FocusLost});
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    m_queue.push_back(Event{EventType::Minimized});
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    m_queue.push_back(Event{EventType::Restored});
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    // What the window showed there is gone: the presenter sends its whole picture again.
                    ++m_repaints;
                    m_queue.push_back(Event{EventType::Expose});
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    ++m_repaints;
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    m_queue.push_back(Event{EventType::Close});
                    break;
                case SDL_WINDOWEVENT_ENTER:
                    m_pointerInside = true;
                    break;
                case SDL_WINDOWEVENT_LEAVE:
                    m_pointerInside = false;
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

Point SdlWindow::MousePosition() const {
    if (!m_window)
        return Point{};
    // Window-relative, as the events give it. The global pointer less the window's position is not:
    // under X11 the window position SDL reports need not be where the server placed the client area.
    if (SDL_GetMouseFocus() == m_window) {
        Point p;
        SDL_GetMouseState(&p.x, &p.y);
        return p;
    }
    // The pointer is elsewhere: the last position an event gave, which lies outside once the pointer left.
    return m_pointerInside ? m_pointer : Point{-1, -1};
}

void SdlWindow::SetCursorShape(CursorShape shape) {
    static constexpr SDL_SystemCursor kSystem[3] = {SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_HAND,
                                                    SDL_SYSTEM_CURSOR_SIZEALL};
    int index = static_cast<int>(shape);
    if (index < 0 || index > 2 || !m_initialized)
        return;
    if (!m_cursors[index])
        m_cursors[index] = SDL_CreateSystemCursor(kSystem[index]);
    if (m_cursors[index])
        SDL_SetCursor(m_cursors[index]);
}

void SdlWindow::ShowCursor(bool visible) {
    if (m_initialized)
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlWindow::ConfineCursor(const Rect* area) {
    if (!m_window)
        return;
    if (!area) {
        SDL_SetWindowMouseRect(m_window, nullptr);
        return;
    }
    SDL_Rect rect{area->left, area->top, area->Width(), area->Height()};
    SDL_SetWindowMouseRect(m_window, &rect);
}

void SdlWindow::CaptureMouse(bool capture) {
    if (m_initialized)
        SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

void SdlWindow::ShowMessageBox(const std::string& caption, const std::string& text) {
    // What SDL does around a box of its own: the pointer free and shown, no key left held down, and the
    // window raised again afterwards.
    SDL_Window* focus = SDL_GetKeyboardFocus();
    const bool captured = focus && (SDL_GetWindowFlags(focus) & SDL_WINDOW_MOUSE_CAPTURE) != 0;
    SDL_CaptureMouse(SDL_FALSE);
    const int cursorShown = SDL_ShowCursor(SDL_ENABLE);
    SDL_ResetKeyboard();
    // Input the server had before the box goes into SDL's queue now, stamped before the box; what SDL takes
    // from the server while the box is up is stamped later.
    SDL_PumpEvents();
    const uint32_t boxShown = SDL_GetTicks();
    // A quit asked for while the box is up (a terminate signal or a hang-up, which SDL turns into a quit
    // event, or the window's close) ends the box at once. The event stays queued, and the game answers it as
    // it answers any quit: it saves and ends.
    const bool shown = ShowBoxInOwnProcess(caption, text, m_window, [] {
        SDL_PumpEvents();
        return SDL_HasEvent(SDL_QUIT) == SDL_TRUE;
    });
    if (!shown)
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(), TextForMessageBox(text).c_str(),
                                 m_window);
    // Clicks and keys made while the box was up were meant for the box, or made while the game could not
    // answer: none is acted on once it has gone.
    SDL_PumpEvents();
    DropInputSince(boxShown);
    if (focus) {
        SDL_RaiseWindow(focus);
        if (captured)
            SDL_CaptureMouse(SDL_TRUE);
    }
    SDL_ShowCursor(cursorShown);
}

void SdlWindow::DropInputSince(uint32_t since) {
    struct Dropping {
        SdlWindow* window;
        uint32_t since;
    } dropping{this, since};
    // Releases and quits, focus, exposure and window events stay: a button or key pressed before the box is
    // released as the game expects, and the window's state is what it is.
    SDL_FilterEvents(
        [](void* context, SDL_Event* e) -> int {
            const Dropping& d = *static_cast<const Dropping*>(context);
            const bool inBox = SDL_TICKS_PASSED(e->common.timestamp, d.since + 1);
            switch (e->type) {
                case SDL_MOUSEBUTTONDOWN:
                    if (!inBox)
                        return 1;
                    d.window->m_buttonsPressedInBox.insert(e->button.button);
                    return 0;
                case SDL_KEYDOWN:
                    if (!inBox)
                        return 1;
                    d.window->m_keysPressedInBox.insert(e->key.keysym.scancode);
                    return 0;
                case SDL_TEXTINPUT:
                case SDL_TEXTEDITING:
                case SDL_MOUSEWHEEL:
                    return inBox ? 0 : 1;
                default:
                    return d.window->EndsDroppedPress(*e) ? 0 : 1;
            }
        },
        &dropping);
}

bool SdlWindow::EndsDroppedPress(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONUP:
            return m_buttonsPressedInBox.erase(e.button.button) != 0;
        case SDL_KEYUP:
            return m_keysPressedInBox.erase(e.key.keysym.scancode) != 0;
        case SDL_KEYDOWN:
            // Held since the box: its repeats go with it; a new press is the player's.
            if (e.key.repeat)
                return m_keysPressedInBox.count(e.key.keysym.scancode) != 0;
            m_keysPressedInBox.erase(e.key.keysym.scancode);
            return false;
        case SDL_MOUSEBUTTONDOWN:
            m_buttonsPressedInBox.erase(e.button.button);
            return false;
        default:
            return false;
    }
}

std::unique_ptr<Presenter> SdlWindow::CreatePresenter() {
    if (!m_window)
        return nullptr;
    auto presenter = std::make_unique<SdlPresenter>(*this, m_window, &m_repaints);
    if (!presenter->Ready())
        return nullptr;
    m_presenter = presenter.get();
    return presenter;
}

void SdlWindow::PresenterGone(const SdlPresenter* presenter) {
    if (m_presenter == presenter)
        m_presenter = nullptr;
}

} // namespace sys
