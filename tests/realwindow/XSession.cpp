/*
 * Runs a private Xvfb display for the real-window tests and starts the window managers, the game
 * and small xmessage windows on it. LaunchServer learns the display number from Xvfb through a
 * pipe, and every later child or tool (xdotool, xwininfo, xprop, import) gets it as DISPLAY, so
 * the server must be started first. Each child's pid lives in a member and becomes -1 once it is
 * reaped, by Stop, by Kill, or by a WNOHANG waitpid that finds it ended. Window state comes from
 * parsing the text these command-line tools print. Waits poll in steps of 100 or 250 ms, scaled by
 * kPatience.
 */
#include "XSession.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Blocks only the calling thread; every polling loop below sleeps through it between checks.
void Sleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Reads the whole file as bytes. A file that cannot be opened gives an empty vector, which callers
// treat as nothing read.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// Ends the children with the server last, so the other processes are asked to end while their
// display still exists. The suppressions file is removed only after the game is gone.
XSession::~XSession() {
    Stop(m_otherProgram);
    Stop(m_game);
    Stop(m_windowManager);
    Stop(m_server);
    if (!m_leakSuppressions.empty())
        std::remove(m_leakSuppressions.c_str());
}

// Sends SIGTERM, then checks every 100 ms for 50 tries (five seconds in all). Either way the
// process is reaped and the pid set to -1, so a second call returns at once. A pid of 0 or below
// means nothing runs.
void XSession::Stop(pid_t& pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        Sleep(100);
    }
    // Still running after five seconds. SIGKILL cannot be caught, so the blocking waitpid that
    // follows returns.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

bool XSession::StartServer(int width, int height, std::string& error) {
    return LaunchServer(width, height, {}, error);
}

bool XSession::StartServerWithout(const std::string& extension, int width, int height, std::string& error) {
    return LaunchServer(width, height, {"-extension", extension}, error);
}

// Forks Xvfb with -displayfd naming the pipe's write end, then reads the display number one
// character at a time until a newline, end of file or a read error.
bool XSession::LaunchServer(int width, int height, const std::vector<std::string>& options,
                            std::string& error) {
    // Xvfb writes the display number it chose to the descriptor it is given, once it accepts clients.
    int fds[2];
    if (pipe(fds) != 0) {
        error = "no pipe";
        return false;
    }
    // The depth is always 24 bits: 1920 and 1080 give "1920x1080x24".
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // The write end is passed by number. pipe() does not set close-on-exec, so the descriptor
    // survives into Xvfb.
    const std::string fd = std::to_string(fds[1]);
    m_server = fork();
    if (m_server == 0) {
        // Only the parent reads, so the child closes its copy of the read end.
        close(fds[0]);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        // Without -noreset the server starts afresh whenever its last client leaves, and hangs up on whoever
        // connects meanwhile: a probe of the root window that ends just before openbox connects would make
        // openbox fail to open the display, which a busy machine makes likely.
        std::vector<const char*> arguments = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                                              screen.c_str(), "-nolisten",  "tcp",      "-noreset"};
        for (const std::string& option : options)
            arguments.push_back(option.c_str());
        arguments.push_back(nullptr);
        // execvp searches PATH. If it fails, the child exits with 127 without writing, and the
        // parent sees a closed pipe with no number.
        execvp("Xvfb", const_cast<char* const*>(arguments.data()));
        _exit(127);
    }
    // Closed before the fork check, so it is released even when fork failed. Once Xvfb exits, no
    // writer is left and read returns 0 instead of blocking.
    close(fds[1]);
    if (m_server < 0) {
        close(fds[0]);
        error = "cannot fork";
        return false;
    }
    std::string number;
    pollfd waitFor{fds[0], POLLIN, 0};
    // Each character gets its own wait of 20000 × kPatience ms (80 seconds at 4). A timeout or a
    // poll error ends the loop with whatever digits have arrived.
    while (poll(&waitFor, 1, 20000 * kPatience) > 0) {
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        error = "Xvfb did not start (is it installed? scripts/deps.sh installs it)";
        return false;
    }
    // The digits "12" give ":12".
    m_display = ":" + number;
    return true;
}

// Forks openbox with its output sent to a temporary file. Then it polls every 100 ms, for up to
// 300 × kPatience tries (120 seconds at 4), until the root window shows an announcement. If
// openbox exits first, its exit status and what it printed become the error.
bool XSession::StartWindowManager(std::string& error) {
    // What openbox says goes to a file, for the reason when it does not start.
    char said[] = "/tmp/realwindow-openbox-XXXXXX";
    const int saidFd = mkstemp(said);
    m_windowManager = fork();
    if (m_windowManager == 0) {
        setenv("DISPLAY", m_display.c_str(), 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(saidFd >= 0 ? saidFd : null, STDOUT_FILENO);
        dup2(saidFd >= 0 ? saidFd : null, STDERR_FILENO);
        execlp("openbox", "openbox", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent needs only the path; the child holds its own copy of the descriptor.
    if (saidFd >= 0)
        close(saidFd);
    // Removes the file on every return below, after the failure path has read it into the error.
    struct RemoveOnReturn {
        const char* path;
        ~RemoveOnReturn() { std::remove(path); }
    } removeSaid{said};
    if (m_windowManager < 0) {
        error = "cannot fork";
        return false;
    }
    // The manager announces itself on the root window once it manages the screen.
    for (int tries = 0; tries < 300 * kPatience; ++tries) {
        int status = 0;
        // Reaping here records whether openbox exited or was killed, which the error text tells
        // apart with WIFEXITED.
        if (waitpid(m_windowManager, &status, WNOHANG) == m_windowManager) {
            m_windowManager = -1;
            const std::vector<uint8_t> words = ReadAll(said);
            error = "openbox did not start (is it installed? scripts/deps.sh installs it); it " +
                    (WIFEXITED(status) ? "exited with " + std::to_string(WEXITSTATUS(status))
                                       : "was killed by signal " + std::to_string(WTERMSIG(status))) +
                    ", saying: " + std::string(words.begin(), words.end());
            return false;
        }
        // The announcement can come before framing works, so success also waits for a probe window
        // to be framed.
        if (WindowManagerAnnounced())
            return WaitUntilWindowsAreManaged(error);
        Sleep(100);
    }
    error = "openbox did not take the screen";
    return false;
}

// Up to eight times, opens an xmessage titled "Probe" at the screen's top-left corner. It checks
// every 100 ms, for up to 3 × kPatience seconds (12 at 4), whether the window is framed. Each
// probe is ended before the next starts; the first framed probe ends the wait with success.
bool XSession::WaitUntilWindowsAreManaged(std::string& error) {
    // Openbox announces itself before it has finished starting, and a window mapped in that moment may never
    // be mapped at all. The game asks again, a few seconds on, but the other programs the tests open do not.
    // So windows count as managed once one of the test's own has been framed and mapped; a window the manager
    // missed is closed and another opened.
    for (int probes = 0; probes < 8; ++probes) {
        pid_t probe = fork();
        if (probe == 0) {
            setenv("DISPLAY", m_display.c_str(), 1);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            execlp("xmessage", "xmessage", "-geometry", "+0+0", "-title", "Probe", "Probe",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        if (probe < 0) {
            error = "cannot fork";
            return false;
        }
        // An idle machine frames it within a fraction of a second.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(3 * kPatience);
        bool managed = false;
        while (!managed && std::chrono::steady_clock::now() < giveUp) {
            // The anchored pattern matches the title "Probe" exactly. Only the first id xdotool
            // prints is checked.
            const std::string found = Xdo("search --name '^Probe$'");
            managed = !found.empty() && Framed(found.substr(0, found.find('\n')));
            if (!managed)
                Sleep(100);
        }
        int status = 0;
        // A probe that already exited is reaped here and its pid set to -1, so Stop does nothing
        // for it; a probe still running is terminated by Stop.
        const bool probeEnded = waitpid(probe, &status, WNOHANG) == probe;
        if (probeEnded)
            probe = -1;
        Stop(probe);
        if (managed)
            return true;
        // 127 is the child's own code for a failed exec, so xmessage is missing rather than left
        // unframed.
        if (probeEnded && WIFEXITED(status) && WEXITSTATUS(status) == 127) {
            error = "xmessage does not start (x11-utils holds it; scripts/deps.sh installs it)";
            return false;
        }
        // A manager that has ended cannot frame a later probe, so the loop stops here instead of
        // trying again.
        if (m_windowManager <= 0 || waitpid(m_windowManager, nullptr, WNOHANG) == m_windowManager) {
            m_windowManager = -1;
            error = "openbox ended while it started";
            return false;
        }
    }
    // The error lists every line of the window tree that holds a window id.
    error = "openbox announced itself but framed no window; the screen's windows:\n" +
            RunOutput("DISPLAY=" + m_display + " xwininfo -root -tree 2>&1 | grep '0x'");
    return false;
}

// Reads the window's root id, parent id and map state from xwininfo. "Framed" means viewable, with
// a parent that is not the root. An id xwininfo does not know prints nothing, which gives false.
bool XSession::Framed(const std::string& window) {
    // A reparenting manager puts the window into a frame of its own: its parent is no longer the root.
    std::istringstream lines(
        RunOutput("DISPLAY=" + m_display + " xwininfo -id " + window + " -tree -stats 2>/dev/null"));
    std::string line, root, parent;
    bool viewable = false;
    // Takes the text between the line's first ':' and first '(', spaces included. Root and parent
    // are cut the same way, so their comparison matches like with like.
    auto id = [&line] { return line.substr(line.find(':') + 1, line.find('(') - line.find(':') - 1); };
    while (std::getline(lines, line)) {
        if (line.find("Root window id:") != std::string::npos)
            root = id();
        else if (line.find("Parent window id:") != std::string::npos)
            parent = id();
        else if (line.find("Map State: IsViewable") != std::string::npos)
            viewable = true;
    }
    return viewable && !parent.empty() && parent != root;
}

void XSession::EndServer() {
    Kill(m_server);
}

// SIGKILL cannot be caught or ignored, so the blocking waitpid returns once the process dies. The
// pid becomes -1, so a later Stop or Kill does nothing.
void XSession::Kill(pid_t& pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

// Writes the overlay under `home` before the fork, so fluxbox finds it when it starts. It then
// starts fluxbox with HOME set there and returns without waiting; AwaitWindowManager does the
// waiting.
bool XSession::StartFluxbox(const std::string& home, std::string& error) {
    // Told to set the wallpaper its style names, fluxbox finds no program to set it with on this machine and
    // says so in a window of its own, which takes the focus from the game.
    std::error_code ignored;
    // A failure here is not reported; the overlay write below then fails without a word too.
    std::filesystem::create_directories(home + "/.fluxbox", ignored);
    std::ofstream(home + "/.fluxbox/overlay") << "background: none\n";
    m_windowManager = fork();
    if (m_windowManager == 0) {
        setenv("DISPLAY", m_display.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execlp("fluxbox", "fluxbox", static_cast<char*>(nullptr));
        _exit(127);
    }
    if (m_windowManager < 0) {
        error = "cannot fork";
        return false;
    }
    return true;
}

// Checks ten times a second, for seconds × kPatience × 10 tries: 10 seconds gives 400 tries, 40
// seconds at 4. The announcement is checked before the process, so a manager that announced itself
// and then ended still counts.
bool XSession::AwaitWindowManager(int seconds, std::string& error) {
    for (int tries = 0; tries < seconds * kPatience * 10; ++tries) {
        if (WindowManagerAnnounced())
            return true;
        // A pid of 0 or below means no manager was started, or it was already reaped.
        if (m_windowManager <= 0 || waitpid(m_windowManager, nullptr, WNOHANG) == m_windowManager) {
            m_windowManager = -1;
            error = "the window manager ended before it announced itself (is it installed? scripts/deps.sh "
                    "installs it)";
            return false;
        }
        Sleep(100);
    }
    error = "the window manager did not announce itself";
    return false;
}

void XSession::EndWindowManager() {
    // Killed, as a crash ends it: openbox told to terminate takes back some of what it announced.
    Kill(m_windowManager);
}

// Reads two root-window properties with xprop. It requires both a "window id" in the output and
// the fullscreen atom in the supported list. The properties outlive a killed manager, so a stale
// announcement still passes.
bool XSession::WindowManagerAnnounced() {
    const std::string root = RunOutput("DISPLAY=" + m_display +
                                       " xprop -root _NET_SUPPORTING_WM_CHECK _NET_SUPPORTED 2>/dev/null");
    return root.find("window id") != std::string::npos &&
           root.find("_NET_WM_STATE_FULLSCREEN") != std::string::npos;
}

// Forks the game in `folder` with its own environment and returns as soon as the fork succeeds.
// GameRunning, WaitForGameEnd, SignalGame and MessageBoxProcess then follow it through m_game.
bool XSession::StartGame(const std::string& folder, const std::string& program, const std::string& home,
                         std::string& error) {
    // On a desktop SDL opens a session-bus connection whose libdbus memory is never freed: a sanitizer build
    // of the game would report it at exit and change the exit status the tests read. The file lives until
    // the game has ended.
    if (m_leakSuppressions.empty()) {
        // Made once per session and reused by every later game started with it; the destructor
        // removes it.
        char path[] = "/tmp/realwindow-leaks-XXXXXX";
        const int fd = mkstemp(path);
        if (fd >= 0) {
            close(fd);
            m_leakSuppressions = path;
            std::ofstream(m_leakSuppressions) << "leak:libdbus-1.so\n";
        }
    }
    const char* leakOptions = std::getenv("LSAN_OPTIONS");
    // Adds to the caller's LSAN_OPTIONS instead of replacing them: "verbosity=1" becomes
    // "verbosity=1:suppressions=" followed by the file's path.
    const std::string gameLeakOptions = (leakOptions && *leakOptions ? std::string(leakOptions) + ":" : "") +
                                        "suppressions=" + m_leakSuppressions;
    m_game = fork();
    if (m_game == 0) {
        // A folder that cannot be entered ends the child with 127, the same code as a failed exec.
        if (chdir(folder.c_str()) != 0)
            _exit(127);
        setenv("LSAN_OPTIONS", gameLeakOptions.c_str(), 1);
        setenv("DISPLAY", m_display.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Unset so SDL picks its video driver itself on this display.
        unsetenv("SDL_VIDEODRIVER");
        // Only the child's soft limit is set, so the test process itself writes without the limit.
        if (m_gameFileSizeLimit >= 0) {
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = rlim_t(m_gameFileSizeLimit);
            setrlimit(RLIMIT_FSIZE, &limit);
            signal(SIGXFSZ, SIG_IGN); // an ignored signal stays ignored across exec
        }
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        // Appended to, so games started with the same path add to one file. With no path, or a
        // file that cannot be opened, the game keeps the test's standard error.
        if (!m_gameErrors.empty()) {
            const int errors = open(m_gameErrors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (errors >= 0)
                dup2(errors, STDERR_FILENO);
        }
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (m_game < 0) {
        error = "cannot fork";
        return false;
    }
    return true;
}

// A WNOHANG waitpid that returns 0 means the game still runs. Any other result stores the status
// and clears m_game, so later calls return false without waiting again.
bool XSession::GameRunning() {
    if (m_game <= 0)
        return false;
    int status = 0;
    if (waitpid(m_game, &status, WNOHANG) == 0)
        return true;
    m_gameStatus = status;
    m_game = -1;
    return false;
}

void XSession::SignalGame(int signal) {
    if (m_game > 0)
        kill(m_game, signal);
}

// Walks /proc's numeric entries and reads each stat line. Processes that vanish between listing
// and reading are skipped, and an unreadable /proc gives an empty list.
std::vector<ProcessEntry> ListProcesses() {
    std::vector<ProcessEntry> processes;
    std::error_code error;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // pid (name) state parent: the name in brackets may hold spaces and brackets of its own.
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
            continue;
        // State and parent are read from after the last ')'. For "42 (a) b) S 7 …" the rest is " S
        // 7 …", giving state 'S' and parent 7.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        ProcessEntry process;
        process.pid = std::stoi(name);
        rest >> process.state >> process.parent;
        processes.push_back(process);
    }
    return processes;
}

// Looks for a direct child of the game whose first argument is "--message-box". cmdline separates
// arguments with NUL bytes, so the first getline takes the program and the second its first
// argument.
pid_t XSession::MessageBoxProcess() {
    if (m_game <= 0)
        return 0;
    for (const ProcessEntry& process : ListProcesses()) {
        if (process.parent != m_game)
            continue;
        std::ifstream commandLine("/proc/" + std::to_string(process.pid) + "/cmdline", std::ios::binary);
        std::string program, first;
        if (std::getline(commandLine, program, '\0') && std::getline(commandLine, first, '\0') &&
            first == "--message-box")
            return process.pid;
    }
    return 0;
}

// Polls every 100 ms for seconds × kPatience × 10 tries; 5 seconds gives 200 tries, 20 seconds.
// The last GameRunning call catches an end that came during the final sleep.
bool XSession::WaitForGameEnd(int seconds, int& waitStatus) {
    for (int tries = 0; tries < seconds * kPatience * 10 && GameRunning(); ++tries)
        Sleep(100);
    if (GameRunning())
        return false;
    waitStatus = m_gameStatus;
    return true;
}

// Starts xmessage titled "Elsewhere" and polls xdotool every 100 ms, for 100 × kPatience tries (40
// seconds at 4), until a visible window of that name appears. It returns the first id printed.
// Only one other program is tracked at a time.
bool XSession::OpenAnotherProgram(int x, int y, std::string& window, std::string& error) {
    // x 300 and y 200 give "+300+200".
    const std::string geometry = "+" + std::to_string(x) + "+" + std::to_string(y);
    m_otherProgram = fork();
    if (m_otherProgram == 0) {
        setenv("DISPLAY", m_display.c_str(), 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execlp("xmessage", "xmessage", "-geometry", geometry.c_str(), "-title", "Elsewhere", "Elsewhere",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    if (m_otherProgram < 0) {
        error = "cannot fork";
        return false;
    }
    for (int tries = 0; tries < 100 * kPatience; ++tries) {
        window = Xdo("search --onlyvisible --name Elsewhere");
        if (!window.empty()) {
            window = window.substr(0, window.find('\n'));
            return true;
        }
        Sleep(100);
    }
    error = "xmessage did not open its window (x11-utils holds it)";
    return false;
}

bool XSession::FocusAnotherProgram(std::string& error) {
    std::string window;
    if (!OpenAnotherProgram(0, 0, window, error))
        return false;
    // A window manager activates it; without one, the focus is only set.
    Xdo(std::string(m_windowManager > 0 ? "windowactivate" : "windowfocus") + " --sync " + window);
    return true;
}

bool XSession::CoverWithAnotherProgram(int x, int y, std::string& error) {
    std::string window;
    return OpenAnotherProgram(x, y, window, error);
}

// Runs the command through the shell and collects its standard output in pieces of up to 255
// characters. A failed popen gives an empty string, the same as a command that printed nothing.
std::string XSession::RunOutput(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    pclose(pipe);
    return output;
}

// Errors go to /dev/null, so a failed xdotool command reads as empty output.
std::string XSession::Xdo(const std::string& arguments) {
    return RunOutput("DISPLAY=" + m_display + " xdotool " + arguments + " 2>/dev/null");
}

// Polls four times a second for timeoutSeconds × kPatience seconds. It reports the first visible
// window of that title, in the order the window tree lists them.
bool XSession::FindWindow(const std::string& title, int& x, int& y, int timeoutSeconds) {
    for (int tries = 0; tries < timeoutSeconds * kPatience * 4; ++tries) {
        const std::vector<WindowArea> windows = VisibleWindows(title);
        if (!windows.empty()) {
            x = windows[0].x;
            y = windows[0].y;
            return true;
        }
        Sleep(250);
    }
    return false;
}

// GameRunning reaps a game that has ended, so m_gameStatus is current before it is decoded. With
// no game ever started, the status 0 reads as an exit with status 0.
std::string XSession::DescribeScreen() {
    std::string said;
    if (GameRunning())
        said = "the game runs";
    else if (WIFEXITED(m_gameStatus))
        said = "the game ended with status " + std::to_string(WEXITSTATUS(m_gameStatus));
    else
        said = "the game was ended by signal " + std::to_string(WTERMSIG(m_gameStatus));
    return said + "; the screen's windows:\n" +
           RunOutput("DISPLAY=" + m_display + " xwininfo -root -tree 2>&1 | grep '0x'");
}

// Keeps the tree lines whose title, in quotes and followed by a colon, is exactly `title`. Then it
// asks xwininfo for each such window's corner, size and map state. A window counts only when all
// five were seen: bits 1, 2, 4, 8 and 16 of `fields`, 31 together.
std::vector<XSession::WindowArea> XSession::VisibleWindows(const std::string& title) {
    std::vector<WindowArea> areas;
    // The window tree names each window by the title the program gave, in whichever property it gave it
    // (xdotool's search misses SDL's message boxes).
    std::istringstream tree(RunOutput("DISPLAY=" + m_display + " xwininfo -root -tree 2>/dev/null"));
    std::string entry;
    while (std::getline(tree, entry)) {
        // The id runs from "0x" up to the next space.
        const size_t id = entry.find("0x");
        if (id == std::string::npos || entry.find(" \"" + title + "\":") == std::string::npos)
            continue;
        // xwininfo's absolute corner is the client area's; xdotool's position counts a window manager's
        // frame offset twice.
        std::istringstream lines(RunOutput("DISPLAY=" + m_display + " xwininfo -id " +
                                           entry.substr(id, entry.find(' ', id) - id) + " 2>/dev/null"));
        std::string line;
        WindowArea area;
        int fields = 0;
        auto value = [&line] { return std::atoi(line.c_str() + line.find(':') + 1); };
        while (std::getline(lines, line)) {
            if (line.find("Absolute upper-left X:") != std::string::npos)
                area.x = value(), fields |= 1;
            else if (line.find("Absolute upper-left Y:") != std::string::npos)
                area.y = value(), fields |= 2;
            else if (line.find("  Width:") != std::string::npos)
                area.width = value(), fields |= 4;
            else if (line.find("  Height:") != std::string::npos)
                area.height = value(), fields |= 8;
            else if (line.find("Map State: IsViewable") != std::string::npos)
                fields |= 16;
        }
        if (fields == 31)
            areas.push_back(area);
    }
    return areas;
}

// Any visible window of the caption narrower than 1000 pixels counts as the box. GameWindowDrawn,
// for its part, takes only windows at least 1000 wide as the game's.
bool XSession::FindBox(const std::string& caption, WindowArea& box, int timeoutSeconds) {
    for (int tries = 0; tries < timeoutSeconds * kPatience * 4; ++tries) {
        for (const WindowArea& area : VisibleWindows(caption))
            if (area.width < 1000) {
                box = area;
                return true;
            }
        Sleep(250);
    }
    return false;
}

// Moves the pointer to the box's horizontal middle, 40 pixels above its bottom edge, waits 300 ms,
// then clicks button 1. A 320×120 box at 800,500 gives the point 960,580.
void XSession::PressBoxOk(const WindowArea& box) {
    Xdo("mousemove " + std::to_string(box.x + box.width / 2) + " " + std::to_string(box.y + box.height - 40));
    Sleep(300);
    Xdo("click 1");
}

// mkstemp only reserves a unique name. That file is removed and the name reused with ".png", so
// import writes a PNG. The bytes are saved to keepAs if it is given, the PNG file is removed, and
// the bytes are decoded. An import that wrote nothing gives false.
bool XSession::Screenshot(sys::Image& image, const std::string& keepAs) {
    char path[] = "/tmp/realwindow-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return false;
    close(fd);
    const std::string png = std::string(path) + ".png";
    std::remove(path);
    RunOutput("DISPLAY=" + m_display + " import -window root " + png + " 2>/dev/null");
    std::vector<uint8_t> bytes = ReadAll(png);
    if (!keepAs.empty() && !bytes.empty()) {
        std::ofstream out(keepAs, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::remove(png.c_str());
    return !bytes.empty() && sys::DecodeImage(bytes.data(), bytes.size(), image);
}
