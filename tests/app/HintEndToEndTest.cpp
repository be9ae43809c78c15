/*
 * Plays a hall scene frame by frame to check hints and glints from the player's side. A stage
 * machine runs inside the per-frame callback: it waits for the room and the key, clicks the bar's
 * hint button, and records where the scene hint sits and whether the bar hint exists. It then
 * presses an empty spot and checks that both hint effects are paused. Finally it waits for an idle
 * glint and measures how many frames it lasts. Returning true from the callback ends the run, and
 * the assertions afterwards judge what was recorded.
 */
#include "game/AppScene.h"
#include "scene/Obj.h"
#include "scene/ObjParticles.h"
#include "scene/SceneManager.h"
#include "ui/Inventory.h"

#include "support/HintObjects.h"
#include "support/ObjectWriter.h"
#include "support/SceneWriter.h"
#include "support/SteppedWindow.h"
#include "support/TestGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A room that shows the bar: a door with a glinting cursor over (400,200)-(600,400), whose hint points at
// it and at the key, which its entry puts into the bar. The bar has a hint button at (1000,690)-(1050,740).
void AddHallWithDoor(TestGame& game) {
    // The key item that the room's entry event ("take key noshow") puts into the bar, where the
    // bar hint is expected to ring it.
    game.AddTable("inventory", "inventory\n0\tkey\tA key\n");
    game.AddImage("inventory\\key.png", 256, 260);
    game.AddImage("scenes\\effects\\sparkle.png", 8, 8);
    game.AddFile("scenes\\objects\\hint.kvo", HintSparkle("scenes\\effects\\sparkle.png"));
    game.AddFile("scenes\\objects\\glint.kvo", GlintTwinkle("scenes\\effects\\sparkle.png"));

    ObjectRecord hint;
    hint.name = "btn_hint";
    // The middle of this rectangle, (1025,715), is where the test clicks to ask for a hint.
    hint.left = 1000, hint.top = 690, hint.right = 1050, hint.bottom = 740, hint.z = 40;
    hint.action = "action inv hint";
    game.AddBar({ObjectWriter::HotSpot(hint)});

    ObjectRecord door;
    door.name = "door";
    // The door's centre, (500,300), is the position the scene hint is expected to take.
    door.left = 400, door.top = 200, door.right = 600, door.bottom = 400;
    door.action = "wait 0";
    door.defaultCursor = 1;
    game.AddScene("room_hall", SceneWriter()
                                   .Scen(ScenePathOf("room_hall"))
                                   .Show(1)
                                   .Evnt({{"1", "node 0 noevent, take key noshow"}})
                                   .Hint({{"1", "hint door key"}})
                                   .Object(ObjectWriter::HotSpot(door))
                                   .Done()
                                   .Bytes());
}

CAppScene* Hall() {
    return dynamic_cast<CAppScene*>(g_pCurrentScene);
}

// False for null and for any object that is not particles, so a missing hint fails the check just
// as an unpaused one does.
bool Paused(CObj* object) {
    return object && object->GetTag() == ObjTag::Particles && static_cast<CObjParticles*>(object)->IsPaused();
}

} // namespace

// The player asks the bar for a hint: sparkles ring the door and the key in the bar; the next press in the
// room stops them. Later, idle, the door glints, and each glint goes once its burst is over.
TEST(HintEndToEnd, TheHintRingsTheTargetAndTheItemStopsAtThePressAndGlintsComeAndGo) {
    TestGame game("room_hall");
    AddHallWithDoor(game);

    // Each callback call handles one stage and most then move on, so each step gets its own frame.
    enum Stage { Entering, Asked, Shown, Pressed, Glinting, Done } stage = Entering;
    bool sceneHint = false, barHint = false;
    float hintX = 0, hintY = 0;
    bool pausedAfterPress = false;
    int glintFrame = 0, glintGoneAfter = -1;
    game.Run([&](SteppedWindow& w) {
        CAppScene* hall = Hall();
        switch (stage) {
            case Entering:
                // The hint points at the key, so the click waits until the key is in the bar.
                if (!Ready("room_hall") || !g_pInventory || !g_pInventory->HasItem("key", 0))
                    return false;
                w.Click(1025, 715);
                stage = Asked;
                return false;
            case Asked:
                if (!hall->GetSceneHintObject())
                    return w.Frames() > 600;
                sceneHint = true;
                hintX = hall->GetSceneHintObject()->m_vPos.x;
                hintY = hall->GetSceneHintObject()->m_vPos.y;
                barHint = hall->GetBarHintObject() != nullptr;
                stage = Shown;
                return false;
            case Shown:
                // This point lies outside both the door and the hint button.
                w.Click(1200, 100); // nothing there
                stage = Pressed;
                return false;
            case Pressed:
                pausedAfterPress = Paused(hall->GetSceneHintObject()) && Paused(hall->GetBarHintObject());
                stage = Glinting;
                return false;
            case Glinting:
                // A glintFrame of 0 means no glint has been seen yet; the frame of its first
                // appearance is stored.
                if (!glintFrame) {
                    if (hall->GetGlintObject())
                        glintFrame = w.Frames();
                    return false;
                }
                // Waits at most 120 frames; if the glint outlives that, glintGoneAfter stays -1
                // and the later check fails.
                if (hall->GetGlintObject() && w.Frames() - glintFrame < 120)
                    return false;
                if (!hall->GetGlintObject())
                    glintGoneAfter = w.Frames() - glintFrame;
                stage = Done;
                return true;
            case Done:
                return true;
        }
        return true;
    });

    ASSERT_TRUE(sceneHint) << "the hint never showed";
    EXPECT_EQ(hintX, 500);
    EXPECT_EQ(hintY, 300);
    EXPECT_TRUE(barHint) << "no hint at the item in the bar";
    EXPECT_TRUE(pausedAfterPress);
    ASSERT_EQ(stage, Done) << "the door never glinted";
    EXPECT_GE(glintGoneAfter, 0) << "the glint stayed after its burst";
    EXPECT_LT(glintGoneAfter, 60);
}
