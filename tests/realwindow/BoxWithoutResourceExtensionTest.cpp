#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "MapDroppingManager.h"
#include "NamesakeWindow.h"
#include "XSession.h"

#include "support/SampleGameCopy.h"
#include "support/TempDir.h"

#include <sys/wait.h>

namespace {

// An X server that offers no resource extension, which would tell the process that made a window, and a
// window manager that drops the first requests to map each window. The box the game shows at start-up (its
// data folder is missing) is still found, asked for again until it is mapped, and its OK ends the game with
// its failure status; another program's window of the box's title, left unmapped, stays so.
TEST(BoxWithoutResourceExtension, IsAskedForAgainUntilItIsMapped) {
    SampleGameCopy game(SAMPLE_GAME_DIR);
    std::filesystem::remove_all(game.Str() + "/data");
    TempDir home;
    XSession session;
    std::string error;
    ASSERT_TRUE(session.StartServerWithout("X-Resource", 1920, 1080, error)) << error;
    MapDroppingManager manager;
    ASSERT_TRUE(manager.Start(session.DisplayName(), error)) << error;
    // Without its data the game has no caption of its own for the box.
    const std::string caption = "Error";
    NamesakeWindow namesake;
    ASSERT_TRUE(namesake.Create(session.DisplayName(), caption, error)) << error;
    for (int drop = 0; drop < MapDroppingManager::kDrops; ++drop)
        namesake.AskToMap();
    ASSERT_TRUE(session.StartGame(game.Str(), game.Str() + "/game", home.Str(), error)) << error;
    // Asked every two seconds, the box's third request is granted: an idle machine shows it within five.
    XSession::WindowArea box;
    ASSERT_TRUE(session.FindBox(caption, box, 15)) << "no message box: " << session.DescribeScreen();
    // The other program's window's drops, then the box's.
    EXPECT_EQ(manager.Dropped()[caption], 2 * MapDroppingManager::kDrops);
    EXPECT_FALSE(namesake.Mapped()) << "another program's window of the box's title was mapped";
    session.PressBoxOk(box);
    int status = 0;
    ASSERT_TRUE(session.WaitForGameEnd(20, status)) << "the game still runs after the OK";
    ASSERT_TRUE(WIFEXITED(status)) << "the game was killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

} // namespace
