#include "PuzzleHall.h"

#include "core/NodeRecords.h"
#include "game/AppInventory.h"
#include "scene/Obj.h"
#include "support/SteppedWindow.h"
#include "ui/Dialogue.h"

#include <cmath>
#include <string>
#include <vector>

// The alarm clock, played in the hall of puzzles: the player fits the missing gear, then drags the red alarm
// hand round the dial and lets it go at eleven o'clock. The bar never offers the skip here, and the clock
// keeps nothing between visits but the gear and the set alarm.
namespace {

// The dial's middle on the screen.
constexpr int kDialX = 683, kDialY = 338;
constexpr int kGrabRadius = 110;
const char kClickSound[] = "sounds\\clockclick.ogg";
const char kGearSound[] = "sounds\\gear_fit.ogg";

bool InClock() {
    return Ready("puzzle_clock");
}

CObj* Hand() {
    return Find("alarm_set");
}

// The hand's direction in degrees, clockwise from twelve.
float HandDegrees() {
    return Hand()->m_vRot[0].z * 180.0f / float(M_PI);
}

// A point of the dial in a direction, degrees clockwise from twelve.
ScreenPoint OnDial(float degrees) {
    const double radians = degrees * M_PI / 180.0;
    return ScreenPoint{int(std::lround(kDialX + kGrabRadius * std::sin(radians))),
                       int(std::lround(kDialY - kGrabRadius * std::cos(radians)))};
}

void Mouse(SteppedWindow& w, sys::EventType type, ScreenPoint at) {
    w.Push(w.MouseEvent(type, at.x, at.y));
}

// The player presses at one direction, moves round the dial to the other a few degrees a frame, and lets
// go there.
void DragRound(PlayScript& script, const std::string& what, float from, float to) {
    script.Then(what, InClock, [from](SteppedWindow& w) {
        Mouse(w, sys::EventType::MouseMove, OnDial(from));
        Mouse(w, sys::EventType::LButtonDown, OnDial(from));
    });
    const int steps = int(std::ceil(std::abs(to - from) / 5.0f));
    for (int i = 1; i <= steps; ++i) {
        const float at = from + (to - from) * float(i) / float(steps);
        script.Then(
            "...", [] { return true; },
            [at](SteppedWindow& w) { Mouse(w, sys::EventType::MouseMove, OnDial(at)); });
    }
    script.Then(
        "lets go", [] { return true; },
        [to](SteppedWindow& w) { Mouse(w, sys::EventType::LButtonUp, OnDial(to)); });
}

class ClockInTheHall : public PuzzleHall {
protected:
    // The skip is never offered here: the clock's close-up shows the bar with its hint lamp.
    void OpenClock(PlayScript& script) const {
        script
            .Then(
                "the clock cabinet", [] { return Ready("hall_puzzles"); },
                [](SteppedWindow& w) { ClickAt(w, CentreOf(Find("hs_place_clock"))); })
            .Then("the clock close-up, with the bar", [] { return InClock() && BarShowsHint(); });
    }
    void FitTheGear(PlayScript& script) const {
        TakeAndUse(script, "gear2", "take_gear", "clock_gear_gap");
        script.Then("the gear in the clockwork", [] {
            return InClock() && FindLabelled("clock_gear_fitted")->IsVisible() &&
                   !Find("hs_dial_stuck")->IsVisible();
        });
    }
};

} // namespace

// With the gear missing, a press on the dial tells the player so. Once the gear is fitted, the hand follows
// a drag from where it is taken: let go at -45 degrees it stays there, a press 25 degrees away from it does
// not take it, one 15 degrees away does, and let go near eleven it snaps to eleven and the alarm is set,
// once (its sound, its tags, its node event). The set hand cannot be taken again.
TEST_F(ClockInTheHall, SetByDraggingTheHandWinsOnce) {
    PlayScript script;
    std::string stuckSays;
    float afterFirstDrag = 0, afterMissedGrab = 0, afterWin = 0, afterSetDrag = 0;
    int clicksAfterFirstDrag = -1, clicksAfterMissedGrab = -1;
    int alarmAtWin = -1;
    WinSeen won;
    BarAfterTheWin bar;
    ReachHall(script);
    OpenClock(script);
    script.Then("presses the hand", InClock, [](SteppedWindow& w) { ClickAt(w, OnDial(0)); })
        .Then("the hand is stuck", DialogueShown,
              [&](SteppedWindow& w) {
                  stuckSays = g_pDialogue->GetCurrentLine()->conversationId;
                  w.Click(244, 740);
              })
        .Then("the clock again", [] { return InClock() && !g_pDialogue->IsActive(); });
    FitTheGear(script);
    DragRound(script, "takes the hand at twelve", 0, -45);
    script.Then("the hand where it was let go", [&] {
        afterFirstDrag = HandDegrees();
        clicksAfterFirstDrag = Plays(kClickSound);
        return InClock();
    });
    DragRound(script, "presses 25 degrees away from the hand", -70, -30);
    script.Then("the hand has not moved", [&] {
        afterMissedGrab = HandDegrees();
        clicksAfterMissedGrab = Plays(kClickSound);
        return InClock();
    });
    DragRound(script, "takes the hand 15 degrees away", -60, -31);
    SeeTheWin(script, "clock", "puz_clock", won);
    script.Then("the alarm is set", [&] {
        afterWin = HandDegrees();
        alarmAtWin = Tag("alarm_set");
        return true;
    });
    DragRound(script, "tries to take the set hand", -30, 90);
    script.Then("the hand stays at eleven", [&] {
        afterSetDrag = HandDegrees();
        return InClock();
    });
    PressTheBarAfterTheWin(script, bar);

    ASSERT_TRUE(Run(script));
    EXPECT_EQ(stuckSays, "clock_stuck");
    EXPECT_EQ(Plays(kGearSound), 1);
    EXPECT_NEAR(afterFirstDrag, -45.0f, 1.0f);
    EXPECT_EQ(clicksAfterFirstDrag, 1 + 2) << "the stuck hand's click, then taking and letting go";
    EXPECT_NEAR(afterMissedGrab, afterFirstDrag, 0.01f);
    EXPECT_EQ(clicksAfterMissedGrab, clicksAfterFirstDrag);
    EXPECT_NEAR(afterWin, -30.0f, 1e-3f) << "the hand snaps to eleven";
    ExpectOneWin(won);
    EXPECT_EQ(alarmAtWin, 1);
    EXPECT_NEAR(afterSetDrag, -30.0f, 1e-3f);
    EXPECT_EQ(Plays(kClickSound), clicksAfterFirstDrag + 2) << "the set hand is not taken";
    ExpectNothingToSkip(bar);
    EXPECT_EQ(Plays(kWinSound), 1);
}

// The bar offers no skip at the clock, however long the player waits. The player quits with the hand turned
// to three: started again, the hand is back at twelve and the gear still fitted, so the hand turns at once.
// Once the alarm is set, a later visit shows it set at eleven, and the hand cannot be taken.
TEST_F(ClockInTheHall, NeverSkippedAndOnlyTheGearAndTheAlarmAreKept) {
    PlayScript script;
    float skipCharge = -1, handWhenLeft = 0;
    bool skipOffered = true;
    ReachHall(script);
    OpenClock(script);
    FitTheGear(script);
    script.Then("waits a minute and a half", InClock, [](SteppedWindow& w) { w.SetFrameMilliseconds(500); })
        .After(200, "the time has passed", [&](SteppedWindow& w) {
            skipCharge = g_pInventory->m_fSkipCharge;
            skipOffered = BarShowsSkip() || !BarShowsHint();
            w.SetFrameMilliseconds(kFrameMilliseconds);
        });
    DragRound(script, "turns the hand to three", 0, 90);
    script.Then("the clock as the player leaves it", [&] {
        handWhenLeft = HandDegrees();
        return InClock();
    });
    ASSERT_TRUE(Run(script));
    EXPECT_EQ(skipCharge, 0.0f);
    EXPECT_FALSE(skipOffered);
    EXPECT_NEAR(handWhenLeft, 90.0f, 1.0f);

    PlayScript again;
    float handOnReturn = -1, handAfterDrag = 0;
    bool gearFitted = false;
    ReachHall(again);
    OpenClock(again);
    again.Then("the clock", [&] {
        handOnReturn = HandDegrees();
        gearFitted = FindLabelled("clock_gear_fitted")->IsVisible();
        return InClock();
    });
    DragRound(again, "sets the alarm", 0, -29);
    again.Then("the alarm is set", [&] {
        handAfterDrag = HandDegrees();
        return InClock() && Tag("alarm_set") == 1;
    });
    ASSERT_TRUE(Run(again));
    EXPECT_EQ(handOnReturn, 0.0f);
    EXPECT_TRUE(gearFitted);
    EXPECT_NEAR(handAfterDrag, -30.0f, 1e-3f);
    EXPECT_EQ(Plays(kWinSound), 1);

    PlayScript third;
    bool setHandShown = false, movingHandShown = true;
    int clicksBefore = -1, countAtEnd = -1;
    ReachHall(third);
    OpenClock(third);
    third.Then("the clock, its alarm set", [&] {
        setHandShown = Find("clock_alarm_fixed")->IsVisible();
        movingHandShown = Hand()->IsVisible();
        clicksBefore = Plays(kClickSound);
        return InClock();
    });
    DragRound(third, "tries to take the hand", -30, 60);
    third.Then("nothing moves", [&] {
        countAtEnd = Tag("puzzles_solved");
        return InClock();
    });
    ASSERT_TRUE(Run(third));
    EXPECT_TRUE(setHandShown);
    EXPECT_FALSE(movingHandShown);
    EXPECT_EQ(Plays(kClickSound), clicksBefore);
    EXPECT_EQ(Plays(kWinSound), 1) << "the clock is won once";
    EXPECT_EQ(countAtEnd, 1);
}
