#include "sys/MessageBoxProcess.h"

#include "sys/MessageBoxFont.h"
#include "sys/X11Errors.h"
#include "sys/X11MapWatchdog.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <linux/close_range.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sys {
namespace {

// argv[1] of the box's process; then the caption, the text and the owner's X11 window (0 for none).
constexpr char kBoxArgument[] = "--message-box";
constexpr int kBoxArguments = 5;
// The box's process ends so when it could not become the box (the program could not be run again); a
// box that was shown, or could not be, ends with 0 or 1.
constexpr int kNotStarted = 127;
// How often the game asks whether it should end while its box is up.
constexpr int kQuitCheckMs = 50;

bool s_servesBoxes = false;

// In the box's process, on the game's end (the parent-death signal), a terminate signal or a hang-up. SDL
// shows its X11 box in a process it forks itself, which this process's group holds too: the whole group
// goes, so no box is left on the screen without its game. kill is safe in a signal handler.
void EndBoxGroup(int) {
    kill(0, SIGKILL);
}

unsigned long X11WindowOf(SDL_Window* window) {
    if (!window)
        return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return static_cast<unsigned long>(info.info.x11.window);
}

// SDL's box, asked for again should the window manager drop the request to map it: it would never show, and
// the game would wait for it for good.
int ShowSdlBox(const char* caption, const std::string& lines, SDL_Window* owner) {
    X11MapWatchdog watchdog(caption);
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, lines.c_str(), owner);
}

int ShowRequestedBox(const char* caption, const char* text, unsigned long ownerId) {
    // Only a group of its own may be taken down whole; the child set it up before it ran this program.
    if (getpgrp() == getpid()) {
        struct sigaction action {};
        action.sa_handler = EndBoxGroup;
        sigemptyset(&action.sa_mask);
        for (int signal : {SIGTERM, SIGHUP, SIGINT})
            sigaction(signal, &action, nullptr);
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Before anything here speaks to the X server: the box's font, SDL's video start-up (whose handler hands
    // every error on to this one) and the process SDL forks to show the box, which inherits it.
    TellX11ErrorsAndGoOn();
    // SDL's box is as wide as the text's longest line, and draws what its font lacks as something else.
    const std::string lines = TextForMessageBox(text);
    // The owner is the game's window, made by another process: SDL wraps it, so that the box stands over it
    // and in its middle.
    SDL_Window* owner = nullptr;
    if (ownerId != 0 && SDL_Init(SDL_INIT_VIDEO) == 0)
        owner = SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<uintptr_t>(ownerId)));
    int shown = ShowSdlBox(caption, lines, owner);
    if (shown != 0 && owner)
        shown = ShowSdlBox(caption, lines, nullptr);
    if (shown != 0)
        std::fprintf(stderr, "%s: %s\n", caption, text); // the message is not lost without a box
    if (owner)
        SDL_DestroyWindow(owner); // a window SDL did not make stays on the screen
    SDL_Quit();
    return shown == 0 ? 0 : 1;
}

// Between fork and exec in a process that has other threads (the drawing pool, SDL's audio): only calls
// that are safe in a signal handler, on what the parent made ready.
[[noreturn]] void BecomeBox(char* const* arguments, pid_t game) {
    struct sigaction deflt {};
    deflt.sa_handler = SIG_DFL;
    sigemptyset(&deflt.sa_mask);
    // The game's handlers for the parent-death signal would only note it; an ignored one would not end us.
    sigaction(SIGTERM, &deflt, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // A group of its own, so that the box's process and the one SDL forks for the box can be ended together,
    // and a terminal's signals for the game's group do not reach it.
    setpgid(0, 0);
    // Sent when the thread that forked ends: the game's boxes are shown from its main thread, which ends
    // only with the game. It stays set across the exec.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != game) // the game ended before the signal was set
        _exit(kNotStarted);
    // Whatever SDL may write from a process outside the terminal's foreground group is not stopped.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGTTOU, &ignore, nullptr);
    // Files the game holds open (its single-instance lock among them) do not go with the box.
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    execve("/proc/self/exe", arguments, environ);
    _exit(kNotStarted);
}

// Ends the box's process and the one SDL forked for the box, and reaps the first.
void EndBox(pid_t box) {
    if (kill(-box, SIGKILL) != 0)
        kill(box, SIGKILL);
    while (waitpid(box, nullptr, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

bool ServeMessageBoxRequest(int argc, char** argv, int& exitStatus) {
    if (argc != kBoxArguments || std::strcmp(argv[1], kBoxArgument) != 0) {
        s_servesBoxes = true;
        return false;
    }
    exitStatus = ShowRequestedBox(argv[2], argv[3], std::strtoul(argv[4], nullptr, 10));
    return true;
}

bool ShowBoxInOwnProcess(const std::string& caption, const std::string& text, SDL_Window* owner,
                         const std::function<bool()>& quitAsked) {
    if (!s_servesBoxes)
        return false;
    // Everything the child needs is made before the fork.
    std::string program = "game";
    std::string argument = kBoxArgument;
    std::string captionArgument = caption;
    std::string textArgument = text;
    std::string ownerArgument = std::to_string(X11WindowOf(owner));
    char* arguments[] = {program.data(),      argument.data(),      captionArgument.data(),
                         textArgument.data(), ownerArgument.data(), nullptr};
    const pid_t game = getpid();
    const pid_t box = fork();
    if (box < 0)
        return false;
    if (box == 0)
        BecomeBox(arguments, game);
    // Either side may set the group first; the game must not signal it before it exists.
    setpgid(box, box);
    // Readable once the box's process ends. (The C library's declaration of pidfd_open lacks C linkage.)
    const int boxEnded = static_cast<int>(syscall(SYS_pidfd_open, box, 0));
    int status = 0;
    bool quit = false;
    for (;;) {
        const pid_t reaped = waitpid(box, &status, WNOHANG);
        if (reaped == box || (reaped < 0 && errno != EINTR))
            break;
        if (quitAsked()) {
            EndBox(box);
            quit = true;
            break;
        }
        pollfd wait{boxEnded, POLLIN, 0};
        poll(&wait, boxEnded >= 0 ? 1 : 0, kQuitCheckMs);
    }
    if (boxEnded >= 0)
        close(boxEnded);
    return quit || !WIFEXITED(status) || WEXITSTATUS(status) != kNotStarted;
}

} // namespace sys
