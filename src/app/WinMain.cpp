#include "app/WinMain.h"

#include "app/App.h"
#include "core/DebugLog.h"
#include "core/EventLoop.h"
#include "core/FileCache.h"
#include "core/MathUtil.h"
#include "core/PathResolver.h"
#include "core/SaveFile.h"
#include "core/State.h"
#include "core/StringUtil.h"
#include "core/TextFile.h"
#include "core/ViewLayers.h"
#include "platform/AudioManager.h"
#include "platform/Display.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "sys/Clock.h"
#include "sys/Device.h"
#include "sys/InstanceLock.h"
#include "sys/SystemMemory.h"
#include "sys/Window.h"
#include "ui/Interface.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

namespace {

constexpr uint32_t kIdleSleepMs = 20;
// Windowed mode needs a desktop larger than this in both directions.
constexpr int kSmallDesktopWidth = 1024;
constexpr int kSmallDesktopHeight = 768;
constexpr char kInterfaceTable[] = "text\\interface.txt";

float ClockSeconds() {
    return static_cast<float>(GetMilliseconds() * 0.001);
}

bool FullscreenOption() {
    return g_pState && g_pState->m_options.fullScreen != 0;
}

// Takes the window position of the pointer into the virtual screen: the visible rectangle is
// scaled over the whole client area, in either mode. The result is whole and on the screen, since
// the handlers take it as unsigned 16-bit values and a captured pointer may lie outside.
void MapPointer(int x, int y) {
    sys::Size client = g_hWnd ? g_hWnd->ClientSize() : sys::Size{};
    if (client.width <= 0 || client.height <= 0)
        return;
    float mappedX =
        MapRange(0.0f, float(x), float(client.width), float(g_rcVisible.left), float(g_rcVisible.right));
    float mappedY =
        MapRange(0.0f, float(y), float(client.height), float(g_rcVisible.top), float(g_rcVisible.bottom));
    g_MouseX = float(std::clamp(int(mappedX), 0, sys::Device::kWidth - 1));
    g_MouseY = float(std::clamp(int(mappedY), 0, sys::Device::kHeight - 1));
    UpdateMouseLayers();
}

uint16_t MouseX() {
    return uint16_t(g_MouseX);
}

uint16_t MouseY() {
    return uint16_t(g_MouseY);
}

void OnActivate() {
    g_bActive = 1;
    if (FullscreenOption() || !g_bPaused) {
        AppResume();
        UpdateCursorClip();
    }
    AppResetTimer();
    UpdateCursor();
}

// A press on the window of an inactive game: the activation it brought about comes first. Under X11 the
// focus arrives after the press that gave it, and the press would otherwise find the game inactive.
void ActivateForPress() {
    if (!g_bActive)
        OnActivate();
}

void OnDeactivate() {
    g_bActive = 0;
    AppPause();
    if (g_hWnd && !g_hWnd->IsMinimized() && !FullscreenOption()) {
        g_bPaused = 1;
        // The paused picture (with its overlay) replaces the last frame at once.
        RenderFrame();
    }
    if (g_hWnd)
        g_hWnd->ConfineCursor(nullptr);
}

void OnExpose() {
    if (g_pD3DDevice && !g_bActive && !FullscreenOption())
        RenderFrame();
}

void OnAltEnter() {
    bool desktopLargeEnough = g_nDesktopWidth > kSmallDesktopWidth && g_nDesktopHeight > kSmallDesktopHeight;
    if (!FullscreenOption() || desktopLargeEnough)
        AppToggleFullscreen();
    else
        AppShowMessage("resolution1");
}

void OnMouseMove(const sys::Event& event) {
    MapPointer(event.x, event.y);
    UpdateCursor();
    if (g_pInterface && g_bActive && g_bDragging)
        g_pInterface->OnDragMove(MouseX(), MouseY());
}

void OnLButtonDown(const sys::Event& event) {
    MapPointer(event.x, event.y);
    if (g_bActive && g_bPaused) {
        // Only resumes: the clocks keep the paused time, and the press goes nowhere.
        AppResume();
        UpdateCursorClip();
        return;
    }
    if (!g_pInterface || !g_bActive)
        return;
    if (!g_bDragging) {
        g_bDragging = g_pInterface->OnLButtonDown(MouseX(), MouseY());
        if (g_bDragging)
            return;
    } else if (g_pInterface->OnDrop(MouseX(), MouseY())) {
        g_bDragging = false;
        return;
    }
    g_pInterface->OnClick(MouseX(), MouseY());
}

void OnButton(const sys::Event& event) {
    MapPointer(event.x, event.y);
    if (!g_pInterface)
        return;
    switch (event.type) {
        case sys::EventType::LButtonUp:
            if (g_bActive)
                g_pInterface->OnLButtonUp(MouseX(), MouseY());
            break;
        case sys::EventType::RButtonDown:
            g_pInterface->OnRButtonDown(MouseX(), MouseY());
            break;
        case sys::EventType::RButtonUp:
            g_pInterface->OnRButtonUp(MouseX(), MouseY());
            break;
        default:
            break;
    }
}

// One pass of the game: update unless paused, then the loss check and the frame.
void RunFrame() {
    if (!g_bPaused) {
        g_fCurrentTime = ClockSeconds();
        AppUpdate(g_fCurrentTime - g_fLastFrameTime);
        g_fLastFrameTime = g_fCurrentTime;
    }
    // The update may have closed the window (the script's quit, or a failure the game cannot go on from):
    // there is nothing left to draw into, and the loop ends at its next pass.
    if (!g_hWnd)
        return;
    if (g_bDeviceLost)
        CheckLostDevice();
    RenderFrame();
}

void RunLoop() {
    while (g_bRunning) {
        if (MainWindowDestroyed() || !g_hWnd) {
            g_bRunning = 0;
            break;
        }
        sys::Event event;
        bool taken = g_bActive ? g_hWnd->PollEvent(event) : g_hWnd->WaitEvent(event, -1);
        if (taken) {
            HandleWindowEvent(event);
            if (!g_bActive || g_bPaused)
                sys::SleepMilliseconds(kIdleSleepMs);
        } else if (g_bActive && g_bRunning && g_hWnd) {
            RunFrame();
        }
    }
}

bool InterfaceTableExists() {
    FileStream* table = OpenTextFile(kInterfaceTable);
    if (!table)
        return false;
    FileClose(table);
    return true;
}

// The title names the window, the save folder and the lock file. A title longer than the game keeps is cut
// between two characters, so that no name ends in half of one.
void ReadGameTitle() {
    char title[1024] = {};
    AppGetWindowTitle(title, sizeof title);
    const size_t length = sys::InstanceLock::CharacterPrefix(title, sizeof g_szGameTitle - 1);
    std::memcpy(g_szGameTitle, title, length);
    g_szGameTitle[length] = 0;
}

enum class LockTaken { Yes, HeldElsewhere, NotMade };

// The lock file lives in the save folder. A lock that could not be made is no sign that no other copy runs;
// `why` then says what kept it from being made.
LockTaken TakeLock(sys::InstanceLock& lock, std::string& why) {
    const std::string folder = CState::GetSaveFolder();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    if (lock.Acquire(folder, g_szGameTitle))
        return LockTaken::Yes;
    if (lock.HeldElsewhere())
        return LockTaken::HeldElsewhere;
    const std::string path = folder + "/" + sys::InstanceLock::FileNameFor(g_szGameTitle);
    const std::string other = DescribeNonFile(path);
    why = path + " (" + (other.empty() ? std::strerror(lock.FailureError()) : other + " stands there") + ")";
    return LockTaken::NotMade;
}

// A save folder that takes no file (read-only, or not a folder at all) would lose every save without a
// word: the player is told once, and the game runs without saving. Nor does it save without its lock, since
// another copy may be saving to the same files: that copy would lose what this one saves, or the other way
// round. In a folder that takes no file nothing can be saved anyway, and the one message says so.
void CheckSaveFolder(const std::string& lockNotMade) {
    const std::string folder = CState::GetSaveFolder();
    if (!FolderAcceptsFiles(folder)) {
        LogFailure("save - the folder %s cannot be written: nothing will be saved", folder.c_str());
        g_pState->SetSavingEnabled(false);
        PlayerMessageBox("The save folder " + folder + " cannot be written: the game runs without saving.");
        return;
    }
    if (lockNotMade.empty())
        return;
    LogFailure("save - no lock %s: nothing will be saved", lockNotMade.c_str());
    g_pState->SetSavingEnabled(false);
    PlayerMessageBox("The game cannot take its lock " + lockNotMade +
                     ", so it cannot tell whether another copy uses the same saves: it runs without saving.");
}

bool MemoryReported() {
    sys::MemoryStatus status;
    return sys::QueryMemoryStatus(status) && sys::IsMemoryReported(status);
}

void CheckDesktop(sys::Size desktop) {
    g_nDesktopWidth = desktop.width;
    g_nDesktopHeight = desktop.height;
    OptionsBlock& options = g_pState->m_options;
    if (desktop.width < desktop.height) {
        options.fullScreen = 0;
        g_pState->SaveOptions();
    }
    if (!options.fullScreen &&
        (desktop.width <= kSmallDesktopWidth || desktop.height <= kSmallDesktopHeight)) {
        ErrorMessageBox("error1", "resolution2");
        options.fullScreen = 1;
        g_pState->SaveOptions();
    }
}

bool OpenGameWindow(sys::Window& window) {
    bool fullscreen = FullscreenOption();
    sys::Size client = BackBufferSize(window.DesktopSize(), fullscreen);
    sys::WindowSettings settings;
    settings.title = g_szGameTitle;
    settings.clientWidth = client.width;
    settings.clientHeight = client.height;
    settings.fullscreen = fullscreen;
    if (!window.Open(settings))
        return false;
    g_hWnd = &window;
    return true;
}

// Deletes whatever start-up made when the game cannot run.
int EndStartUp(sys::InstanceLock& lock) {
    lock.Release();
    AppShutDown();
    if (g_hWnd)
        DestroyMainWindow();
    SetStartUpWindow(nullptr);
    return 1;
}

} // namespace

void AppShowMessage(const char* key) {
    if (!g_pCurrentScene || !g_pEventLoop)
        return;
    if (g_pCurrentScene->GetPuzzle() && EqualNoCase(g_pCurrentScene->GetArgument(), key))
        return;
    const std::string line = std::string("scene open ui_ok ") + key;
    g_pEventLoop->RunScript(line.c_str(), nullptr);
}

void HandleWindowEvent(const sys::Event& event) {
    switch (event.type) {
        case sys::EventType::FocusGained:
            OnActivate();
            break;
        case sys::EventType::FocusLost:
            OnDeactivate();
            break;
        case sys::EventType::Expose:
            OnExpose();
            break;
        case sys::EventType::Close:
            DestroyMainWindow();
            break;
        case sys::EventType::KeyUp:
            if (g_pInterface)
                g_pInterface->OnKeyUp(event.key);
            break;
        case sys::EventType::Char:
            if (g_pInterface)
                g_pInterface->OnChar(event.key);
            break;
        case sys::EventType::AltEnter:
            OnAltEnter();
            break;
        case sys::EventType::MouseMove:
            OnMouseMove(event);
            break;
        case sys::EventType::LButtonDown:
            ActivateForPress();
            OnLButtonDown(event);
            break;
        case sys::EventType::RButtonDown:
            ActivateForPress();
            OnButton(event);
            break;
        case sys::EventType::LButtonUp:
        case sys::EventType::RButtonUp:
            OnButton(event);
            break;
        case sys::EventType::Minimized:
        case sys::EventType::Restored:
            break;
    }
}

int WinMain() {
    std::unique_ptr<sys::Window> window = sys::Window::CreateDesktop();
    if (!window) {
        std::fprintf(stderr, "The game cannot open a window: no display could be reached.\n");
        return 1;
    }
    return WinMain(*window);
}

int WinMain(sys::Window& window) {
    DebugLog("Startup - Enter WinMain");
    SetStartUpWindow(&window);
    g_bRunning = 1;
    g_bActive = 0;
    g_bPaused = 0;
    sys::InstanceLock lock;

    new (std::nothrow) CFileCache();
    if (g_pFileCache)
        g_pFileCache->LoadPacks();
    if (!InterfaceTableExists()) {
        ShowMessageBox("Error", DescribeUnreadableData(kInterfaceTable, "the interface table"));
        return EndStartUp(lock);
    }
    ReadGameTitle();
    new (std::nothrow) CState();
    if (!g_pState)
        return EndStartUp(lock);
    g_pState->LoadOptions();

    std::string lockNotMade;
    if (TakeLock(lock, lockNotMade) == LockTaken::HeldElsewhere) {
        ErrorMessageBox("error1", "error2");
        return EndStartUp(lock);
    }
    CheckSaveFolder(lockNotMade);
    g_pState->MendOptionsFile();
    if (!MemoryReported()) {
        ErrorMessageBox("error1", "error5");
        return EndStartUp(lock);
    }
    CheckDesktop(window.DesktopSize());

    if (!OpenGameWindow(window))
        return EndStartUp(lock);
    if (!CreateD3D(window)) {
        ErrorMessageBox("error1", "error6");
        return EndStartUp(lock);
    }
    if (!AppStartUp()) {
        ReleaseD3D();
        return EndStartUp(lock);
    }
    UpdateCursor();
    UpdateCursorClip();
    g_fLastFrameTime = ClockSeconds();

    RunLoop();

    if (g_hWnd)
        g_hWnd->ConfineCursor(nullptr);
    lock.Release();
    AppShutDown();
    ReleaseD3D();
    DestroyMainWindow();
    SetStartUpWindow(nullptr);
    return GameExitStatus();
}
