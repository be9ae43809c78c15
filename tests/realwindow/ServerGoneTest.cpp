#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "XSession.h"

#include "app/App.h"
#include "core/State.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <sys/wait.h>

namespace {

// What is up when the X server goes.
struct Gone {
    const char* name;
    bool box; // a box at start-up (the desktop is too small for the window the options ask for), which the
              // game waits for; else the game's window
};

std::ostream& operator<<(std::ostream& out, const Gone& gone) {
    return out << gone.name;
}

class ServerGone : public ::testing::TestWithParam<Gone> {
protected:
    // A player saved in the first slot, and windowed options.
    void SavePlayer() {
        ScopedEnv dataHome{"XDG_DATA_HOME", home.Str() + "/data"};
        std::snprintf(g_szGameTitle, sizeof g_szGameTitle, "%s", "Tavrinel 2");
        CState state;
        state.m_options.fullScreen = 0;
        ProfileRecord& profile = state.GetCurrentProfile();
        profile.Clear();
        std::snprintf(profile.name, sizeof profile.name, "%s", "Ann");
        state.SaveProfile();
        state.SaveOptions();
    }
    std::string SavedPlayer() {
        ScopedEnv dataHome{"XDG_DATA_HOME", home.Str() + "/data"};
        std::snprintf(g_szGameTitle, sizeof g_szGameTitle, "%s", "Tavrinel 2");
        CState state;
        state.LoadOptions();
        state.LoadProfile();
        return state.GetCurrentProfile().name;
    }

    TempDir home;
};

// The X server goes (it crashed, or the desktop's session ended) while the game runs: Xlib tells the lost
// connection and ends the game at once, with a failure status, rather than leave it waiting; the box's
// process goes too. What the game had saved stays whole.
TEST_P(ServerGone, TheGameEndsAndWhatItSavedStays) {
    const Gone gone = GetParam();
    SavePlayer();
    XSession session;
    std::string error;
    ASSERT_TRUE(session.StartServer(gone.box ? 1024 : 1920, gone.box ? 768 : 1080, error)) << error;
    ASSERT_TRUE(session.StartGame(SAMPLE_GAME_DIR, SAMPLE_GAME_DIR "/game", home.Str(), error)) << error;
    XSession::WindowArea box;
    int x = 0, y = 0;
    if (gone.box) {
        ASSERT_TRUE(session.FindBox("Tavrinel 2", box, 30)) << "no box: " << session.DescribeScreen();
    } else {
        ASSERT_TRUE(session.FindWindow("Tavrinel 2", x, y, 30)) << "no window: " << session.DescribeScreen();
    }
    session.EndServer();
    int status = 0;
    ASSERT_TRUE(session.WaitForGameEnd(5, status)) << "the game still runs without its X server";
    ASSERT_TRUE(WIFEXITED(status)) << "the game was killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(SavedPlayer(), "Ann");
}

INSTANTIATE_TEST_SUITE_P(RealWindow, ServerGone, ::testing::Values(Gone{"Window", false}, Gone{"Box", true}),
                         [](const ::testing::TestParamInfo<Gone>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
