// The input gate as the player meets it: screen fades that are already at their end, and the boxes that a
// dialogue line's script puts on screen while the main interpreter is idle.
#include "core/EventLoop.h"
#include "core/NodeRecords.h"
#include "scene/Obj.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "ui/Dialogue.h"
#include "ui/PuzzleHog.h"
#include "ui/Tutorial.h"

#include "support/GameLooks.h"
#include "support/ObjectWriter.h"
#include "support/SceneWriter.h"
#include "support/SteppedWindow.h"
#include "support/TestGame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kDoorX = 500, kDoorY = 300;    // the door's centre; it opens the yard
constexpr int kLeverX = 150, kLeverY = 150;  // the lever's centre
constexpr int kEmptyX = 1200, kEmptyY = 100; // nothing there

std::vector<uint8_t> HotSpot(const char* name, int left, int top, int right, int bottom, const char* action) {
    ObjectRecord spot;
    spot.name = name;
    spot.left = left, spot.top = top, spot.right = right, spot.bottom = bottom;
    spot.action = action;
    spot.defaultCursor = 1;
    return ObjectWriter::HotSpot(spot);
}

// A hall with a door over (400,200)-(600,400) to the yard, a lever over (100,100)-(200,200) that runs the
// given line, and a flag over (1000,500)-(1100,600) for a line to hide. The entry runs its own line.
void AddHall(TestGame& game, const std::string& leverLine, const std::string& entry = "") {
    SceneWriter hall;
    hall.Scen(ScenePathOf("room_hall"));
    if (!entry.empty())
        hall.Evnt({{"1", entry}});
    hall.Object(HotSpot("door", 400, 200, 600, 400, "scene change room_yard"))
        .Object(HotSpot("lever", 100, 100, 200, 200, leverLine.c_str()))
        .Object(HotSpot("flag", 1000, 500, 1100, 600, "wait 0"));
    game.AddScene("room_hall", hall.Done().Bytes());
    game.AddScene("room_yard", SceneWriter().Scen(ScenePathOf("room_yard")).Done().Bytes());
}

bool FlagShown() {
    CObj* flag = Find("flag");
    return flag && flag->IsVisible();
}

// Counts the frames of a stage, to give up on one that never ends.
struct StageClock {
    int frames = 0;
    bool Waited(int limit) { return ++frames > limit; }
    void Restart() { frames = 0; }
};

} // namespace

// A screen fade started at its end (a fade in from nothing, a fade out to full cover) ends on the next
// update: the script goes on, and once the screen is clear the player's clicks get through again.
TEST(GateEndToEnd, AFadeAlreadyAtItsEndEndsAndTheGameTakesClicksAgain) {
    for (const char* line : {"fade in null 0, hide flag", "fade out null 255, hide flag, fade in",
                             "fadea in null 0, hide flag"}) {
        SCOPED_TRACE(line);
        TestGame game("room_hall");
        AddHall(game, line);

        enum Stage { Entering, Pulled, Clearing, DoorClicked, Done } stage = Entering;
        StageClock clock;
        game.Run([&](SteppedWindow& w) {
            switch (stage) {
                case Entering:
                    if (!Ready("room_hall"))
                        return false;
                    w.Click(kLeverX, kLeverY);
                    stage = Pulled;
                    clock.Restart();
                    return false;
                case Pulled:
                    if (FlagShown())
                        return clock.Waited(120);
                    stage = Clearing;
                    clock.Restart();
                    return false;
                case Clearing:
                    if (!Idle())
                        return clock.Waited(120);
                    w.Click(kDoorX, kDoorY);
                    stage = DoorClicked;
                    clock.Restart();
                    return false;
                case DoorClicked:
                    if (!Ready("room_yard"))
                        return clock.Waited(180);
                    stage = Done;
                    return true;
                case Done:
                    return true;
            }
            return true;
        });
        const char* const stuck[] = {"the hall never opened", "the script never went on after the fade",
                                     "the game never took input again", "the click on the door was refused",
                                     ""};
        EXPECT_EQ(stage, Done) << stuck[stage];
    }
}

namespace {

// The tables for a room whose entry runs "conv note show": the note's one line, when the player leaves it,
// runs the script of the case on the line's own interpreter. The main interpreter's conversation ends there,
// and whatever the script put up stays with the main interpreter idle. The tip's text lies over the door.
void AddTalkTables(TestGame& game, const char* noteScript) {
    game.AddTable("dialogue", std::string("dialogue\tline\tcharacter\ttext\tposition\tstart\tend\tscript\n"
                                          "note\t1\tkeeper\tListen.\t0 0\t0\t0\t") +
                                  noteScript +
                                  "\n"
                                  "aside\t1\tkeeper\tOver here!\t0 0\t0\t0\t0\n");
    game.AddTable("tutorial", "tutorial\nhint\t-1\t200 200\tThe door opens\n");
}

// What the note's script put up is on screen and takes clicks, while the main interpreter is idle.
bool BoxUpWhileMainIdle(bool tip) {
    if (!g_pEventLoop || g_pEventLoop->IsBusy())
        return false;
    if (tip)
        return g_pTutorial && g_pTutorial->IsActive() && g_pTutorial->GetAlpha() >= 255.0f;
    const DialogueLine* line = g_pDialogue ? g_pDialogue->GetCurrentLine() : nullptr;
    return DialogueShown() && line && std::strcmp(line->conversationId, "aside") == 0;
}

bool BoxGone(bool tip) {
    return tip ? !g_pTutorial->IsActive() : !g_pDialogue->IsActive();
}

} // namespace

// A talk-mode conversation or a tip that a dialogue line's script puts up holds the player's click as one
// that the main script waits on would: the click moves the box on and the door behind it stays shut. A
// conversation in text mode lets the click through to the door, as it does for the main script. Once the
// box is gone, the door opens.
TEST(GateEndToEnd, ABoxALineScriptPutsUpHoldsTheClickWhileTheMainInterpreterIsIdle) {
    const struct {
        const char* noteScript;
        bool tip;
        bool doorOpensAtOnce;
    } cases[] = {
        {"conv aside show", false, false},
        {"tutorial hint force", true, false},
        {"conv aside", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.noteScript);
        TestGame game("room_hall");
        AddTalkTables(game, c.noteScript);
        AddHall(game, "wait 0", "conv note show");

        enum Stage { Entering, NoteLeft, DoorClicked, Closing, DoorClickedAgain, Done } stage = Entering;
        bool movedOn = false, inYardAfterClick = false;
        StageClock clock;
        game.Run([&](SteppedWindow& w) {
            switch (stage) {
                case Entering:
                    if (!InScene("room_hall") || !DialogueShown())
                        return w.Frames() > 600;
                    w.Click(kEmptyX, kEmptyY); // leaves the note: its script runs
                    stage = NoteLeft;
                    clock.Restart();
                    return false;
                case NoteLeft:
                    if (!BoxUpWhileMainIdle(c.tip))
                        return clock.Waited(120);
                    w.Click(kDoorX, kDoorY);
                    stage = DoorClicked;
                    clock.Restart();
                    return false;
                case DoorClicked:
                    if (!clock.Waited(60)) // a second: the box closes, a scene change is under way
                        return false;
                    movedOn = BoxGone(c.tip);
                    inYardAfterClick = InScene("room_yard");
                    stage = inYardAfterClick ? Done : Closing;
                    clock.Restart();
                    return inYardAfterClick;
                case Closing:
                    if (!Idle())
                        return clock.Waited(180);
                    w.Click(kDoorX, kDoorY);
                    stage = DoorClickedAgain;
                    clock.Restart();
                    return false;
                case DoorClickedAgain:
                    if (!Ready("room_yard"))
                        return clock.Waited(180);
                    stage = Done;
                    return true;
                case Done:
                    return true;
            }
            return true;
        });
        ASSERT_NE(stage, Entering) << "the note never showed";
        ASSERT_NE(stage, NoteLeft) << "the note's script put nothing up, or the main interpreter stayed busy";
        EXPECT_TRUE(movedOn) << "the click did not reach the box";
        EXPECT_EQ(inYardAfterClick, c.doorOpensAtOnce);
        EXPECT_EQ(stage, Done) << "the door never opened";
    }
}

// In a hidden-object game, the click that moves on a conversation a line's script started is no miss.
TEST(GateEndToEnd, AClickThatMovesABoxOnIsNoMissInAHiddenObjectGame) {
    TestGame game("hog_hall");
    AddTalkTables(game, "conv aside show");
    game.AddBar();
    game.AddScene("hog_hall", SceneWriter()
                                  .Scen(ScenePathOf("hog_hall"))
                                  .Puzz("puzzle_hog hall")
                                  .Show(1)
                                  .Evnt({{"1", "conv note show"}})
                                  .Done()
                                  .Bytes());

    enum Stage { Entering, NoteLeft, AsideClicked, Done } stage = Entering;
    int missesAtClick = -1, missesAfter = -1;
    bool movedOn = false;
    StageClock clock;
    game.Run([&](SteppedWindow& w) {
        auto* hog = g_pCurrentScene ? dynamic_cast<CPuzzleHog*>(g_pCurrentScene->GetPuzzle()) : nullptr;
        switch (stage) {
            case Entering:
                if (!hog || !DialogueShown())
                    return w.Frames() > 600;
                w.Click(kEmptyX, kEmptyY);
                stage = NoteLeft;
                clock.Restart();
                return false;
            case NoteLeft:
                if (!BoxUpWhileMainIdle(false))
                    return clock.Waited(120);
                missesAtClick = hog->GetMisses();
                w.Click(kEmptyX, kEmptyY);
                stage = AsideClicked;
                clock.Restart();
                return false;
            case AsideClicked:
                if (!clock.Waited(30))
                    return false;
                missesAfter = hog->GetMisses();
                movedOn = BoxGone(false);
                stage = Done;
                return true;
            case Done:
                return true;
        }
        return true;
    });
    ASSERT_EQ(stage, Done) << "the aside never showed with the main interpreter idle";
    EXPECT_EQ(missesAtClick, 0) << "the click that left the note was counted as a miss";
    EXPECT_TRUE(movedOn);
    EXPECT_EQ(missesAfter, 0) << "the click on the aside was counted as a miss";
}
