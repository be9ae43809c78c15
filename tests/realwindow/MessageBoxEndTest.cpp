#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "XSession.h"

#include "app/App.h"
#include "core/State.h"
#include "support/SampleGameCopy.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// A message box the game shows goes with the game: a terminate signal or a hang-up while it is up ends the
// game at once, through its own shutdown, and the box with it; a game that is killed takes its box along.
namespace {

namespace fs = std::filesystem;

void Sleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The living processes below this one whose program is one of `programs`.
std::set<pid_t> ProcessesOf(const std::set<fs::path>& programs) {
    std::map<pid_t, pid_t> parents;
    std::set<pid_t> living;
    for (const ProcessEntry& process : ListProcesses()) {
        parents[process.pid] = process.parent;
        if (process.state != 'Z')
            living.insert(process.pid);
    }
    std::set<pid_t> found;
    for (pid_t pid : living) {
        bool below = false;
        for (pid_t up = parents[pid], steps = 0; up > 1 && steps < 64 && !below; up = parents[up], ++steps)
            below = up == getpid();
        std::error_code unreadable;
        const fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", unreadable);
        if (below && !unreadable && programs.count(exe))
            found.insert(pid);
    }
    return found;
}

// While it lives this process adopts whatever its descendants leave behind, so that a box that outlived its
// game is still found below it; when it goes it kills what is left of the programs it watched, and reaps.
class Adopter {
public:
    Adopter() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~Adopter() {
        for (int tries = 0; tries < 50; ++tries) {
            const std::set<pid_t> left = Running();
            for (pid_t pid : left)
                kill(pid, SIGKILL);
            while (waitpid(-1, nullptr, WNOHANG) > 0) {
            }
            if (left.empty())
                break;
            Sleep(100);
        }
        prctl(PR_SET_CHILD_SUBREAPER, 0);
    }
    Adopter(const Adopter&) = delete;
    Adopter& operator=(const Adopter&) = delete;

    void Watch(const std::string& program) { m_programs.insert(fs::canonical(program)); }
    // The running processes of the watched programs, less those of `before`.
    std::set<pid_t> Running(const std::set<pid_t>& before = {}) const {
        std::set<pid_t> running;
        for (pid_t pid : ProcessesOf(m_programs))
            if (!before.count(pid))
                running.insert(pid);
        return running;
    }

private:
    std::set<fs::path> m_programs;
};

// The box: a window of its own, much smaller than the game's, under the caption of the error boxes.
bool BoxShown(XSession& session) {
    for (const XSession::WindowArea& area : session.VisibleWindows("Tavrinel 2"))
        if (area.width < 1000)
            return true;
    return false;
}

// Where the box comes from.
enum class Situation {
    AlreadyRunning, // another copy of the game runs: the box at start-up, before any window
    DamagedData,    // the start scene cannot be read: the box over the game's window, the game running
    SmallDesktop,   // the desktop is too small for the window the options ask for: the box at start-up, after
                    // which the game goes on in full screen and saves that in its options
};

struct Case {
    const char* name;
    Situation situation;
    int signal;
    int exitStatus; // of a game that ends itself on the signal: what the box's OK would have led to, or
                    // a normal quit
};

// The options of the game in `home`: written before it starts, read after it has ended.
void SaveWindowedOptions(const std::string& home) {
    ScopedEnv dataHome{"XDG_DATA_HOME", home + "/data"};
    std::snprintf(g_szGameTitle, sizeof g_szGameTitle, "%s", "Tavrinel 2");
    CState state;
    state.m_options.fullScreen = 0;
    state.SaveOptions();
}

bool SavedFullscreen(const std::string& home) {
    ScopedEnv dataHome{"XDG_DATA_HOME", home + "/data"};
    std::snprintf(g_szGameTitle, sizeof g_szGameTitle, "%s", "Tavrinel 2");
    CState state;
    state.LoadOptions();
    return state.m_options.fullScreen != 0;
}

std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.name;
}

class MessageBoxEnd : public ::testing::TestWithParam<Case> {
protected:
    TempDir home;
    std::unique_ptr<SampleGameCopy> damaged;
    Adopter adopter;
    // The copy that already runs, on a screen of its own, and the one that shows the box.
    XSession first;
    XSession session;
};

TEST_P(MessageBoxEnd, GoesWithTheGame) {
    const Case& c = GetParam();
    std::string folder = SAMPLE_GAME_DIR;
    std::string error;
    if (c.situation == Situation::AlreadyRunning) {
        ASSERT_TRUE(first.StartServer(1920, 1080, error)) << error;
        ASSERT_TRUE(first.StartGame(folder, folder + "/game", home.Str(), error)) << error;
        int x = 0, y = 0;
        ASSERT_TRUE(first.FindWindow("Tavrinel 2", x, y, 30)) << "the first copy has no window";
    } else if (c.situation == Situation::DamagedData) {
        damaged = std::make_unique<SampleGameCopy>(SAMPLE_GAME_DIR);
        damaged->RemovePack("scenes.pak");
        folder = damaged->Str();
    } else {
        SaveWindowedOptions(home.Str());
    }
    adopter.Watch(folder + "/game");
    const std::set<pid_t> before = adopter.Running();

    const bool small = c.situation == Situation::SmallDesktop;
    ASSERT_TRUE(session.StartServer(small ? 1024 : 1920, small ? 768 : 1080, error)) << error;
    ASSERT_TRUE(session.StartGame(folder, folder + "/game", home.Str(), error)) << error;
    bool shown = false;
    for (int tries = 0; tries < 60 * kPatience * 4 && !shown; ++tries) {
        shown = BoxShown(session);
        if (!shown)
            Sleep(250);
    }
    ASSERT_TRUE(shown) << "no message box: " << session.DescribeScreen();

    session.SignalGame(c.signal);
    int status = 0;
    ASSERT_TRUE(session.WaitForGameEnd(3, status))
        << "the game still runs " << 3 * kPatience << " s after the signal, its box up";
    if (c.signal == SIGKILL) {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    } else {
        // Ended through its own shutdown, not by the signal.
        ASSERT_TRUE(WIFEXITED(status)) << "the game was killed by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), c.exitStatus);
    }
    std::set<pid_t> left = adopter.Running(before);
    for (int tries = 0; tries < 3 * kPatience * 10 && (!left.empty() || BoxShown(session)); ++tries) {
        Sleep(100);
        left = adopter.Running(before);
    }
    EXPECT_TRUE(left.empty()) << left.size() << " process(es) of the game's program outlived it";
    EXPECT_FALSE(BoxShown(session)) << "the box outlived the game: " << session.DescribeScreen();
    if (c.situation == Situation::SmallDesktop) {
        EXPECT_TRUE(SavedFullscreen(home.Str())) << "the switch to full screen was not saved";
    }
}

INSTANTIATE_TEST_SUITE_P(
    RealWindow, MessageBoxEnd,
    ::testing::Values(Case{"AlreadyRunningTerminate", Situation::AlreadyRunning, SIGTERM, 1},
                      Case{"AlreadyRunningHangUp", Situation::AlreadyRunning, SIGHUP, 1},
                      Case{"AlreadyRunningKill", Situation::AlreadyRunning, SIGKILL, 0},
                      Case{"DamagedDataTerminate", Situation::DamagedData, SIGTERM, 1},
                      Case{"DamagedDataKill", Situation::DamagedData, SIGKILL, 0},
                      Case{"SmallDesktopTerminate", Situation::SmallDesktop, SIGTERM, 0},
                      Case{"SmallDesktopHangUp", Situation::SmallDesktop, SIGHUP, 0}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
