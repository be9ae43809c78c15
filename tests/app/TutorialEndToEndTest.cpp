#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "ui/Tutorial.h"

#include "support/ObjectWriter.h"
#include "support/SceneWriter.h"
#include "support/SteppedWindow.h"
#include "support/TestGame.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A room whose door, over (900,200)-(1100,400), leads to the yard, and whose entry shows a tip of two pages:
// the first waits for a click on the door, the second for any click. Their text is at (150,496)-(650,596).
void AddHallWithTip(TestGame& game) {
    game.AddTable("tutorial", "tutorial\n"
                              "door\t-1\t100 450\tOpen the door\t900\t200\t1100\t400\n"
                              "door\t-1\t100 450\tWell done\n");
    ObjectRecord door;
    door.name = "door";
    door.left = 900, door.top = 200, door.right = 1100, door.bottom = 400;
    door.action = "scene change room_yard";
    door.defaultCursor = 1;
    game.AddScene("room_hall", SceneWriter()
                                   .Scen(ScenePathOf("room_hall"))
                                   .Evnt({{"1", "tutorial on, tutorial door"}})
                                   .Object(ObjectWriter::HotSpot(door))
                                   .Done()
                                   .Bytes());
    game.AddScene("room_yard", SceneWriter().Scen(ScenePathOf("room_yard")).Done().Bytes());
}

} // namespace

// The player clicks the door as the tip asks: the tip turns its page, and the door stays shut. A second
// click on the same spot closes the tip and still leaves the door shut; once the mouse has moved, a click
// on the door opens it.
TEST(TutorialEndToEnd, TheTipKeepsItsClicksFromTheGameUntilTheMouseMoves) {
    TestGame game("room_hall");
    AddHallWithTip(game);

    enum Stage { Entering, FirstClick, SecondClick, TipClosed, Moved, Done } stage = Entering;
    int page = -2, frames = 0;
    bool closedInHall = false;
    game.Run([&](SteppedWindow& w) {
        ++frames;
        switch (stage) {
            case Entering:
                if (!InScene("room_hall") || !g_pTutorial || !g_pTutorial->IsActive() ||
                    g_pTutorial->GetAlpha() < 255.0f)
                    return false;
                w.Click(1000, 300);
                stage = FirstClick;
                frames = 0;
                return false;
            case FirstClick:
                if (frames < 30) // half a second, the mouse still
                    return false;
                page = g_pTutorial->GetPage();
                w.Click(1000, 300);
                stage = SecondClick;
                frames = 0;
                return false;
            case SecondClick:
                if (frames < 150) // long enough for the tip to fade out, and for a scene change
                    return false;
                closedInHall = !g_pTutorial->IsActive() && InScene("room_hall") && !InScene("room_yard");
                w.Push(w.MouseEvent(sys::EventType::MouseMove, 1000, 320));
                stage = TipClosed;
                frames = 0;
                return false;
            case TipClosed:
                if (frames < 5)
                    return false;
                w.Click(1000, 320);
                stage = Moved;
                frames = 0;
                return false;
            case Moved:
                if (!InScene("room_yard"))
                    return frames > 180;
                stage = Done;
                return true;
            case Done:
                return true;
        }
        return true;
    });

    EXPECT_EQ(page, 1) << "the click on the door turns the tip's page";
    EXPECT_TRUE(closedInHall) << "the second click on the same spot went to the door";
    EXPECT_EQ(stage, Done) << "the door never opened";
}
