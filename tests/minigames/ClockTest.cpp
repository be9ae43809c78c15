/*
 * Tests for the clock puzzle, whose one sprite labelled "alarm_set" is a hand turned by dragging
 * the mouse. The fixture points g_hWnd at a headless window so mouse capture can be seen, and
 * marks "gear2" used, without which no grab is allowed. Each test places the global mouse with
 * PointMouseAt and then calls OnClick, Run and OnMouseUp in that order, as Turn does. The tests
 * check the static HandAngleAt mapping, the grab tolerance and the seam at six, the snap and win
 * near eleven, that leaving saves nothing, and the skip conditions.
 */
#include "GameTestWorld.h"

#include "ui/Inventory.h"

#include "app/WinMain.h"
#include "core/ViewLayers.h"
#include "game/AppPuzzleClock.h"
#include "scene/Obj.h"
#include "sys/HeadlessWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Converts degrees to radians, so rotations read from the hand (in radians) can be compared with
// angles written in degrees.
constexpr float kRadiansPerDegree = 0.017453292f;

// A mouse far out in the given direction (degrees clockwise from twelve), so whole pixels give the
// angle to within a hundredth of a degree.
void PointMouseAt(float degrees) {
    // Angles run clockwise from twelve and screen y grows downward, so sine gives the x offset and
    // minus cosine the y offset; 90 degrees puts the mouse 100000 pixels right of the centre, on
    // its row.
    const double radians = degrees * 3.14159265358979 / 180.0;
    // Half a pixel of rounding at this distance is 5e-6 radians, about 0.0003 degrees.
    g_MouseX = float(std::lround(CAppPuzzleClock::kCentreX + 100000.0 * std::sin(radians)));
    g_MouseY = float(std::lround(CAppPuzzleClock::kCentreY - 100000.0 * std::cos(radians)));
}

class ClockTest : public ::testing::Test {
protected:
    // g_hWnd is set before any Enter so a grab captures the mouse on this window; the 20 by 120
    // hand image gives the pivot of (10, 60) the tests expect, its centre.
    ClockTest() {
        g_hWnd = &window;
        world.SetItemUsed("gear2", true);
        world.AddImage("hand", 20, 120);
    }
    // Clears the global so it does not outlive the window member it points at.
    ~ClockTest() override { g_hWnd = nullptr; }
    CAppPuzzleClock& Enter() {
        ObjectRecord hand;
        hand.name = "hand";
        hand.label = "alarm_set";
        hand.x = 673;
        hand.y = 278;
        // A nonzero turn in the scene file, so the tests can check that entering resets it.
        hand.rotZ = 1.0f;
        world.Enter(SceneWriter().Puzz("puz_clock stand").Object(ObjectWriter::Sprite(hand)).Done());
        CAppPuzzleClock* clock = world.Puzzle<CAppPuzzleClock>();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_NE(clock, nullptr);
        return *clock;
    }
    // Looked up on each call, because every Enter builds a new scene and new objects.
    CObj* Hand() { return world.Scene()->FindObjectByLabel("alarm_set"); }
    // Grab at one angle, let go at another: the hand follows the mouse in between.
    void Turn(CAppPuzzleClock& clock, float from, float to) {
        PointMouseAt(from);
        // The click's own coordinates are ignored: the grab is decided from g_MouseX and g_MouseY.
        clock.OnClick(0, 0);
        // This ASSERT leaves only Turn; the calling test carries on.
        ASSERT_TRUE(clock.IsHoldingHand()) << from;
        PointMouseAt(to);
        // One short frame lets the held hand move to the new mouse angle before it is let go.
        world.Run(0.02f);
        clock.OnMouseUp(0, 0);
    }

    GameTestWorld world;
    sys::HeadlessWindow window;
};

// The cases put the centre at (683, 338): straight above is 0, right is +pi/2, left -pi/2,
// straight below -pi, and (783, 238) is 45 degrees. The last case gives exactly 0, so the point is
// taken to whole pixels (683.9 counts as 683); an offset of 0.9 pixels would otherwise give about
// 0.023 radians.
TEST(ClockAngleTest, AnglesRunClockwiseFromTwelve) {
    const struct {
        float x, y, radians;
    } cases[] = {{683, 300, 0.0f},        {700, 338, 1.5707964f}, {600, 338, -1.5707964f},
                 {683, 400, -3.1415927f}, {783, 238, 0.7853982f}, {583, 438, -2.3561945f},
                 {683.9f, 299.5f, 0.0f}};
    for (const auto& test : cases)
        EXPECT_FLOAT_EQ(CAppPuzzleClock::HandAngleAt(test.x, test.y), test.radians)
            << test.x << "," << test.y;
}

// On entry the hand's rotation is reset to twelve and its pivot set to the sprite's centre. A hand
// turned to 90 degrees is not saved, so the next visit starts at twelve again.
TEST_F(ClockTest, TheHandTurnsAboutItsCentreFromTwelveOnEveryVisit) {
    CAppPuzzleClock& clock = Enter();
    EXPECT_STREQ(clock.GetName(), "puz_clock");
    EXPECT_TRUE(clock.IsSkipExcluded());
    EXPECT_EQ(Hand()->m_vRot[0].z, 0.0f) << "the scene file's turn is dropped";
    EXPECT_EQ(Hand()->m_vPivot[0].x, 10.0f);
    EXPECT_EQ(Hand()->m_vPivot[0].y, 60.0f);

    Turn(clock, 0, 90);
    EXPECT_NEAR(clock.GetAngle(), 90.0f, 0.01f);
    world.Leave();
    EXPECT_EQ(world.Block(0), std::vector<uint8_t>(kPuzzleBlockSize, 0)) << "nothing saved";
    Enter();
    EXPECT_EQ(Hand()->m_vRot[0].z, 0.0f);
}

// The boundary lies past 20.5 degrees either way and before 21.5. A grab plays one click and
// captures the mouse, and the release plays a second click and frees it.
TEST_F(ClockTest, TheHandIsGrabbedWithinTwentyDegreesAndFollowsTheMouse) {
    const struct {
        float mouse;
        bool grabbed;
    } cases[] = {{0, true},   {19.9f, true}, {-20.5f, true}, {21.5f, false},
                 {25, false}, {-25, false},  {180, false}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.mouse);
        CAppPuzzleClock& clock = Enter();
        PointMouseAt(test.mouse);
        clock.OnClick(int16_t(CAppPuzzleClock::kCentreX), 0); // the click's own point does not count
        EXPECT_EQ(clock.IsHoldingHand(), test.grabbed);
        EXPECT_EQ(window.MouseCaptured(), test.grabbed);
        EXPECT_EQ(world.Sounds().size(), test.grabbed ? 1u : 0u);
        if (!test.grabbed) {
            world.Leave();
            world.Run(0.2f); // the sounds end
            continue;
        }
        // Far from the angle it was grabbed at, so one frame shows the hand jumps straight to the
        // mouse rather than easing toward it.
        PointMouseAt(-100);
        world.Run(0.02f);
        // -100 degrees is about -1.7453 radians; the 0.0005 allowance covers the mouse's pixel
        // rounding.
        EXPECT_NEAR(Hand()->m_vRot[0].z, -100 * kRadiansPerDegree, 0.0005f) << "jumps to the mouse";
        clock.OnMouseUp(0, 0);
        EXPECT_FALSE(window.MouseCaptured());
        EXPECT_EQ(world.Sounds(),
                  (std::vector<std::string>{"sounds\\clockclick.ogg", "sounds\\clockclick.ogg"}));
        world.Leave();
        world.Run(0.2f);
    }
}

// Near six o'clock the hand and the mouse can lie on either side of the -180/180 seam: what counts is the
// angle between them the short way round.
TEST_F(ClockTest, AHandNearSixIsGrabbedByTheAngleAcrossTheSeam) {
    // Each case turns the hand first, then clicks. Hand 175 and mouse -170 are 15 degrees apart
    // across the seam, not 345, so they grab; 170 and -168 are 22 apart and miss; 179 and -161.5
    // are 19.5 apart and grab.
    const struct {
        float hand, mouse;
        bool grabbed;
    } cases[] = {{175, -170, true},  {170, -172, true},  {-175, 170, true},  {179, -161.5f, true},
                 {170, -168, false}, {161, -161, false}, {-170, 165, false}, {165, -170, false}};
    for (const auto& test : cases) {
        SCOPED_TRACE(std::to_string(test.hand) + " " + std::to_string(test.mouse));
        CAppPuzzleClock& clock = Enter();
        Turn(clock, 0, test.hand);
        ASSERT_NEAR(clock.GetAngle(), test.hand, 0.01f);
        PointMouseAt(test.mouse);
        clock.OnClick(0, 0);
        EXPECT_EQ(clock.IsHoldingHand(), test.grabbed);
        // Called whether or not the click grabbed, so no capture carries into the next case.
        clock.OnMouseUp(0, 0);
        world.Leave();
        world.Run(0.2f); // the clicks end
    }
}

// The scene may close while the hand is held (a script changes the scene, the player quits): the mouse is
// let go with it.
TEST_F(ClockTest, ClosingTheSceneWhileTheHandIsHeldLetsTheMouseGo) {
    CAppPuzzleClock& clock = Enter();
    PointMouseAt(0);
    clock.OnClick(0, 0);
    ASSERT_TRUE(window.MouseCaptured());
    // Leaving runs while the hand is still held, with no OnMouseUp.
    world.Leave();
    EXPECT_FALSE(window.MouseCaptured());
}

TEST_F(ClockTest, TurningTheHandToElevenAgainAfterTheWinWinsNothing) {
    CAppPuzzleClock& clock = Enter();
    // -30 degrees is eleven o'clock, inside the winning range, so the release wins.
    Turn(clock, 0, -30);
    ASSERT_TRUE(clock.IsSolved());
    world.Run(0.5f);
    // A script of the game's marks the win as seen; a second win would set the tag back to 1.
    world.node.SetNodeTag("puz_clock", 2);
    const int wins = world.Wins();

    // The grab at -30 works because the hand sits there; the release at -32 snaps it back to -30
    // (-0.5235988 radians), but the puzzle is already solved, so no second win follows.
    Turn(clock, -30, -32);
    EXPECT_NEAR(Hand()->m_vRot[0].z, -0.5235988f, 1e-6f) << "let go near eleven, it snaps there";
    EXPECT_EQ(world.Sounds(), (std::vector<std::string>{"sounds\\clockclick.ogg", "sounds\\clockclick.ogg"}))
        << "the clicks of the grab and the release, no win";
    world.Run(0.5f);
    EXPECT_EQ(world.node.GetNodeTag("puz_clock"), 2);
    EXPECT_EQ(world.Wins(), wins);
}

// Winning releases span -35 to -25 degrees: -34.9 and -25.1 win, -35.01 and -24.9 do not.
TEST_F(ClockTest, LettingGoNearElevenWins) {
    const struct {
        float degrees;
        bool wins;
    } cases[] = {{-34.9f, true}, {-25.1f, true}, {-30, true}, {-35.01f, false}, {-24.9f, false}, {30, false}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.degrees);
        CAppPuzzleClock& clock = Enter();
        PointMouseAt(0);
        clock.OnClick(0, 0);
        ASSERT_TRUE(clock.IsHoldingHand());
        // The rotation is written straight into the object and no frame runs before the release,
        // so the mouse position cannot overwrite it; 57.295776 is degrees per radian.
        Hand()->m_vRot[0].z = test.degrees / 57.295776f;
        clock.OnMouseUp(0, 0);
        EXPECT_EQ(clock.IsSolved(), test.wins);
        if (test.wins) {
            EXPECT_EQ(Hand()->m_vRot[0].z, -0.5235988f);
            EXPECT_EQ(clock.GetAngle(), -30.0f);
            EXPECT_EQ(world.node.GetNodeTag("puz_clock"), 1);
        }
    }
}

// A grab needs "gear2" used and the "alarm_set" tag at 0; while either fails, the skip is blocked
// as well.
TEST_F(ClockTest, NoGrabWithoutTheGearOrOnceTheAlarmIsSet) {
    CAppPuzzleClock& clock = Enter();
    PointMouseAt(0);
    world.SetItemUsed("gear2", false);
    EXPECT_TRUE(clock.IsSkipBlocked());
    clock.OnClick(0, 0);
    EXPECT_FALSE(clock.IsHoldingHand());

    world.SetItemUsed("gear2", true);
    world.node.SetNodeTag("alarm_set", 1);
    EXPECT_TRUE(clock.IsSkipBlocked());
    clock.OnClick(0, 0);
    EXPECT_FALSE(clock.IsHoldingHand());

    world.node.SetNodeTag("alarm_set", 0);
    EXPECT_FALSE(clock.IsSkipBlocked());
    clock.OnClick(0, 0);
    EXPECT_TRUE(clock.IsHoldingHand());
}

// A win called by the scene still puts the hand at eleven, just as a release would.
TEST_F(ClockTest, TheSceneWinsItAtElevenOClock) {
    CAppPuzzleClock& clock = Enter();
    world.Scene()->WinPuzzle();
    EXPECT_TRUE(clock.IsSolved());
    EXPECT_EQ(Hand()->m_vRot[0].z, -0.5235988f);
    EXPECT_EQ(clock.GetAngle(), -30.0f);
}

// The inventory model's own scene holds the skip button, whose condition the entry refreshes.
TEST_F(ClockTest, EnteringRefreshesTheBarSoItsSkipButtonFollows) {
    // The skip sprite has a condition of "1" but starts hidden, so it only becomes visible if
    // entering the puzzle re-evaluates the bar's conditions.
    world.bar->m_pBarScene = new CScene(); // owned by the bar
    world.bar->m_pBarScene->Load(nullptr);
    CObjSprite* skip = world.base.AddSprite(*world.bar->m_pBarScene, "skipbutton", 0, 0, 0);
    skip->m_visibleIf = "1";
    skip->m_bVisible = 0;
    Enter();
    EXPECT_TRUE(skip->IsVisible());
}

} // namespace
