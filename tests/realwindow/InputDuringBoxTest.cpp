#include "RealWindowFixture.h"

#include "support/SampleGameCopy.h"

// A click or a key made on the game's window while one of its message boxes is up is not acted on once the
// box is closed: the player made it while the game could not answer, most likely to reach the box.
namespace {

class InputDuringBox : public RealWindow {
protected:
    // The pointer rests on the keeper in the hall, and the game draws its talk cursor (a white bubble) there.
    bool TalkCursorOnTheKeeper(const sys::Image& s) const {
        return HallShown(s) && Near(s, window, 833 + 18, 525 + 5, {248, 244, 232}, 30);
    }
    // The box: a window of its own under the game's title, much smaller than the game's.
    bool FindBox(XSession::WindowArea& box) {
        for (const XSession::WindowArea& area : session.VisibleWindows("Tavrinel 2"))
            if (area.width < 1000) {
                box = area;
                return true;
            }
        return false;
    }
    // A click on the desk, whose scene cannot be read, brings up the box that says so.
    void ClickTheDeskForTheBox(XSession::WindowArea& box) {
        Click(994, 518);
        for (int tries = 0; tries < 20 * kPatience * 4 && !FindBox(box); ++tries)
            Sleep(250);
        ASSERT_TRUE(FindBox(box)) << "no message box: " << session.DescribeScreen();
    }
    // The box's one button, OK, in the middle of its bottom row.
    void PressOk(const XSession::WindowArea& box) {
        session.Xdo("mousemove " + std::to_string(box.x + box.width / 2) + " " +
                    std::to_string(box.y + box.height - 40));
        Sleep(300);
        session.Xdo("click 1");
        XSession::WindowArea left;
        for (int tries = 0; tries < 10 * kPatience * 4 && FindBox(left); ++tries)
            Sleep(250);
        ASSERT_FALSE(FindBox(left)) << "the OK did not close the box";
    }
    // The screen once the game has answered the pointer's move onto the keeper, made after the OK: the hall
    // with its talk cursor there, unless what was done while the box was up opened the journal or the message
    // dialog over it by then.
    void AfterTheBox(sys::Image& screen, const std::string& keepAs) {
        PointAt(833, 525);
        ASSERT_TRUE(WaitFor(
            [&](const sys::Image& s) {
                return JournalShown(s) || MessageShown(s) || TalkCursorOnTheKeeper(s);
            },
            10, keepAs))
            << "the hall did not answer the pointer after the box";
        Sleep(1000); // what a late answer would open, opens
        ASSERT_TRUE(session.Screenshot(screen));
    }
};

} // namespace

// The desk's scene cannot be read: a click on the desk brings up the box that says so. No window manager
// runs, so the game's window keeps the keyboard while the box is up. A click on the bar's Journal made while
// the box is up, and then Alt+Enter made while another is up, are not acted on once the box's OK has closed
// it; a click on Journal made after a box opens the journal.
TEST_F(InputDuringBox, AClickOrAKeyMadeWhileTheBoxIsUpIsNotActedOnAfterItsOk) {
    SampleGameCopy game(SAMPLE_GAME_DIR);
    const std::vector<uint8_t> desk = game.Entry("scenes.pak", "scenes\\room\\room_desk.kvi");
    ASSERT_FALSE(desk.empty());
    game.ReplaceEntry("scenes.pak", "scenes\\room\\room_desk.kvi",
                      std::vector<uint8_t>(desk.begin(), desk.begin() + desk.size() / 2));
    SaveStartInTheHall(true);
    ASSERT_NO_FATAL_FAILURE(StartGameIn(game.Str(), 1366, 768, false));
    ASSERT_TRUE(ReachMainMenu()) << "no main menu";
    Click(683, 328); // Play
    ASSERT_TRUE(WaitFor([&](const sys::Image& s) { return HallShown(s); }, 20)) << "no hall";

    XSession::WindowArea box;
    ASSERT_NO_FATAL_FAILURE(ClickTheDeskForTheBox(box));
    Click(1140, 695); // Journal, on the game's window beside the box
    ASSERT_NO_FATAL_FAILURE(PressOk(box));
    sys::Image screen;
    ASSERT_NO_FATAL_FAILURE(AfterTheBox(screen, "box-after-click.png"));
    ASSERT_FALSE(JournalShown(screen)) << "the click on Journal made while the box was up opened the journal";

    ASSERT_NO_FATAL_FAILURE(ClickTheDeskForTheBox(box));
    Keys("alt+Return"); // the switch to a window, which a screen of 768 lines refuses with a message
    ASSERT_NO_FATAL_FAILURE(PressOk(box));
    ASSERT_NO_FATAL_FAILURE(AfterTheBox(screen, "box-after-key.png"));
    EXPECT_FALSE(MessageShown(screen)) << "Alt+Enter pressed while the box was up was answered after it";

    Click(1140, 695);
    EXPECT_TRUE(WaitFor([&](const sys::Image& s) { return JournalShown(s); }, 10))
        << "a click on Journal after the boxes did not open the journal";
}
