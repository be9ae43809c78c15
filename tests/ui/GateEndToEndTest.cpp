// The input gate as the player meets it: screen fades that are already at their end.
#include "scene/Obj.h"
#include "scene/Scene.h"

#include "support/GameLooks.h"
#include "support/ObjectWriter.h"
#include "support/SceneWriter.h"
#include "support/SteppedWindow.h"
#include "support/TestGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kDoorX = 500, kDoorY = 300;   // the door's centre; it opens the yard
constexpr int kLeverX = 150, kLeverY = 150; // the lever's centre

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
