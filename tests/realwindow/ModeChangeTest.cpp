#include "RealWindowFixture.h"
#include "ScreenMode.h"

// The desktop's mode changes while the full-screen game is minimised: once restored, the game's picture fits
// its window as the window now is, and a click lands where the picture shows what it clicks.
namespace {

class ModeChange : public RealWindow {};

} // namespace

// Full screen on a screen of 1366 by 768, in the hall; the player minimises the game, the desktop changes to
// 1024 by 768, and the player brings the game back: the window covers the new screen with the whole picture,
// squeezed across to it, and the bar's Journal button, in the picture's right quarter, opens the journal.
TEST_F(ModeChange, WhileTheGameIsMinimisedThePictureFitsTheScreenOnceRestored) {
    SaveStartInTheHall(true);
    ASSERT_NO_FATAL_FAILURE(StartGameIn(SAMPLE_GAME_DIR, 1366, 768, true));
    ASSERT_TRUE(ReachMainMenu()) << "no main menu";
    Click(683, 328); // Play
    ASSERT_TRUE(WaitFor([&](const sys::Image& s) { return HallShown(s); }, 20)) << "no hall";

    const std::string game = session.Xdo("search --onlyvisible --name \"Tavrinel 2\"");
    ASSERT_FALSE(game.empty());
    session.Xdo("windowminimize --sync " + game);
    ScreenMode mode;
    std::string error;
    ASSERT_TRUE(mode.Set(session.DisplayName(), 1024, 768, error)) << error;
    Sleep(500); // the window manager fits the minimised window to the new screen
    session.Xdo("windowactivate --sync " + game);

    ASSERT_NO_FATAL_FAILURE(FindGameWindow());
    EXPECT_EQ(client.x, 0);
    EXPECT_EQ(client.y, 0);
    EXPECT_EQ(client.width, 1024);
    EXPECT_EQ(client.height, 768);
    window = GameWindow{0, 0, 1024.0 / 1366.0, 1.0};
    EXPECT_TRUE(WaitFor([&](const sys::Image& s) { return HallShown(s); }, 10, "mode-changed-restored.png"))
        << "the restored picture does not fit the screen";
    Click(1140, 695); // Journal
    EXPECT_TRUE(WaitFor([&](const sys::Image& s) { return JournalShown(s); }, 10, "mode-changed-journal.png"))
        << "a click on Journal after the restore did not open the journal";
}
