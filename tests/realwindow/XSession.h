#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

#include "sys/Image.h"

// Every wait of the real-window test names the seconds an idle machine needs, and is given this many times
// as many: starting X, the window manager and the game, and each picture of the game, take several times as
// long while other work keeps every core busy. A wait ends as soon as what it waits for is there, so the room
// costs a run that passes nothing.
constexpr int kPatience = 4;

// A process as /proc tells of it: its id, its state letter ('Z' for one that has ended and is not reaped)
// and its parent's id.
struct ProcessEntry {
    pid_t pid = 0;
    char state = 0;
    pid_t parent = 0;
};
// The processes /proc lists now.
std::vector<ProcessEntry> ListProcesses();

// A private X server (Xvfb) for the real-window test, with the game started in it as a child process and
// driven by real X input (xdotool), and screenshots of the whole screen (ImageMagick's import).
class XSession {
public:
    XSession() = default;
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Starts Xvfb on a display number it picks itself, with a screen of the given size. False with a reason.
    bool StartServer(int width, int height, std::string& error);
    // The same, on a server that offers clients no such extension (its name as the server knows it, such as
    // "X-Resource").
    bool StartServerWithout(const std::string& extension, int width, int height, std::string& error);
    // Ends the server as a crash does: every client's connection is lost at once.
    void EndServer();
    // The server's display name (":12"), once it runs.
    const std::string& DisplayName() const { return m_display; }
    // Starts a reparenting window manager (openbox) on the server, as a desktop has one: the game's window
    // then sits in a decorated frame, and the pointer's window-relative position differs from what the
    // window's own origin suggests. Returns once the manager frames and maps windows. False with a reason.
    bool StartWindowManager(std::string& error);
    // Starts fluxbox, a reparenting window manager that makes windows full screen too, and returns at once,
    // as a desktop starts its manager and its programs together. It keeps its settings in `home`. False with
    // a reason.
    bool StartFluxbox(const std::string& home, std::string& error);
    // Waits up to `seconds` for the window manager to announce itself. False with a reason.
    bool AwaitWindowManager(int seconds, std::string& error);
    // Ends the window manager as a crash does: its announcement stays on the root window, naming a window
    // that went with it.
    void EndWindowManager();
    // The root window announces a window manager (_NET_SUPPORTING_WM_CHECK) that makes windows full screen
    // (_NET_WM_STATE_FULLSCREEN among _NET_SUPPORTED), whether or not one still runs.
    bool WindowManagerAnnounced();
    // Starts a program in `folder` with the display set, SDL's video and audio drivers left to the desktop's
    // (X11) and to a silent one, and HOME and XDG_DATA_HOME in `home`.
    bool StartGame(const std::string& folder, const std::string& program, const std::string& home,
                   std::string& error);
    // The games started from now on may write files of at most `bytes` bytes, as on a full disk: a write
    // beyond fails rather than ending the game (SIGXFSZ is ignored). This process's own files are not held.
    void LimitGameFileSize(long bytes) { m_gameFileSizeLimit = bytes; }
    bool GameRunning();
    // What the games started from now on write to standard error goes to that file, rather than to the
    // test's.
    void KeepGameErrorsIn(const std::string& path) { m_gameErrors = path; }
    // Sends the running game a signal.
    void SignalGame(int signal);
    // The process that shows the game's message box (the game's program run again to show one box), 0 while
    // none runs.
    pid_t MessageBoxProcess();
    // Waits up to `seconds` for the game to end; its wait status (see waitpid), false while it still runs.
    bool WaitForGameEnd(int seconds, int& waitStatus);
    // Opens a small window of another program in the screen's top-left corner and gives it the focus, as a
    // player does who turns to something else. False with a reason.
    bool FocusAnotherProgram(std::string& error);
    // Opens that small window with its top-left corner at a point of the screen, over whatever is there,
    // leaving the focus where it is; CloseAnotherProgram ends it, and what it covered is shown again.
    bool CoverWithAnotherProgram(int x, int y, std::string& error);
    void CloseAnotherProgram() { Stop(m_otherProgram); }

    // Runs an xdotool command line on the display; its standard output.
    std::string Xdo(const std::string& arguments);
    // The top-left corner of the game's window on the screen, once it is mapped (false after the timeout).
    bool FindWindow(const std::string& title, int& x, int& y, int timeoutSeconds);
    // Whether the game still runs (or how it ended) and the windows on the screen: what a failed wait for a
    // window reports.
    std::string DescribeScreen();
    // The client area of a window on the screen.
    struct WindowArea {
        int x = 0, y = 0, width = 0, height = 0;
    };
    // The visible windows of that title, as they are now.
    std::vector<WindowArea> VisibleWindows(const std::string& title);
    // A message box of the game's under that caption, shown on the screen: a visible window of that title
    // narrower than the game's. False after the timeout.
    bool FindBox(const std::string& caption, WindowArea& box, int timeoutSeconds);
    // Presses the one button of a message box, OK, in the middle of its bottom row.
    void PressBoxOk(const WindowArea& box);

    // A screenshot of the whole screen.
    bool Screenshot(sys::Image& image, const std::string& keepAs = "");

private:
    std::string RunOutput(const std::string& command);
    bool LaunchServer(int width, int height, const std::vector<std::string>& options, std::string& error);
    // Once the window manager has announced itself: waits until it frames and maps windows. False with a
    // reason.
    bool WaitUntilWindowsAreManaged(std::string& error);
    // The window (an id xdotool gives) is mapped, and in a frame of the window manager's.
    bool Framed(const std::string& window);
    // Starts the other program's window at a point of the screen; its window id once it is mapped.
    bool OpenAnotherProgram(int x, int y, std::string& window, std::string& error);
    void Stop(pid_t& pid);
    // Ends a process at once, as a crash does, and reaps it.
    void Kill(pid_t& pid);

    pid_t m_server = -1;
    pid_t m_windowManager = -1;
    pid_t m_game = -1;
    int m_gameStatus = 0; // once the game has ended
    pid_t m_otherProgram = -1;
    std::string m_leakSuppressions; // the sanitizers' suppressions for the game, a file of its own
    std::string m_display;
    long m_gameFileSizeLimit = -1; // none
    std::string m_gameErrors;      // empty: the test's own standard error
};
