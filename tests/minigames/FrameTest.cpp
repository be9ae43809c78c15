// What every mini-game shares: a scene without the game's objects leaves it idle, a won game stays won, and
// the game's own tweens leave a script's tweens their time.
#include "GameTestWorld.h"
#include "MiniGameScenes.h"

#include "core/EventLoop.h"
#include "core/State.h"
#include "core/ViewLayers.h"
#include "game/AppInventory.h"
#include "app/WinMain.h"
#include "scene/Obj.h"
#include "scene/Puzzle.h"
#include "sys/HeadlessWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Every sound a mini-game plays, so a test hears any of them.
const std::initializer_list<const char*> kGameSounds = {
    "sounds\\tilepuzzle.ogg", "sounds\\slide_long.ogg", "sounds\\cross_down.ogg",  "sounds\\button_right.ogg",
    "sounds\\cardslide.ogg",  "sounds\\switch2.ogg",    "sounds\\crest_click.ogg", "sounds\\uwput1.ogg",
    "sounds\\uwput2.ogg",     "sounds\\lugpuzzle.ogg",  "sounds\\poolpickup.ogg",  "sounds\\pooldrop.ogg",
};

class FrameTest : public ::testing::Test {
protected:
    FrameTest() { g_hWnd = &window; }
    ~FrameTest() override {
        g_hWnd = nullptr;
        g_MouseX = g_MouseY = 0;
    }

    // Clicks, presses, drags and releases over the whole screen, and the drawing of a frame.
    static void PlayEverywhere(CPuzzle& puzzle) {
        for (int16_t x = 50; x < 1366; x += 100)
            for (int16_t y = 50; y < 768; y += 100) {
                g_MouseX = x, g_MouseY = y;
                puzzle.OnClick(x, y);
                puzzle.OnMouseUp(x, y);
                if (puzzle.OnBeginDrag(x, y)) {
                    puzzle.OnDragMove(int16_t(x + 30), y);
                    puzzle.OnDrop(int16_t(x + 30), y);
                }
            }
        puzzle.RenderMidLayer();
        puzzle.Render();
    }

    sys::HeadlessWindow window;
};

TEST_F(FrameTest, AMiniGameWhoseSceneLacksItsObjectsStaysIdleAndLeavesItsBlockAlone) {
    const struct {
        const char* name;
        const char* commands;
    } games[] = {
        {"puz_bar", "action bottle 1, action bottle 2"},
        {"puz_chest", "action move_row_left 1, action move_col_up 2"},
        {"puz_clock", ""},
        {"puz_darts", "action toggle_dart 3"},
        {"puz_doorlock", "action button 1"},
        {"puz_gate", "action rotate_ring_cw 1, action test"},
        {"puz_hour", "action select_number 2"},
        {"puz_paintings", "action test"},
        {"puz_tiles", ""},
        {"puz_pack", ""},
        {"puz_stack", ""},
        {"puz_pool", ""},
        {"puz_suitcase", "action turn 0"},
        {"puz_watch", "action switch_up 1, action toggle_light 1, action reset"},
        {"puz_wheel", "action select_slot 0, action select_slot 1, action reset"},
        {"puz_wires", "action switch 1, action show_switch 2"},
    };
    // Progress saved on an earlier visit, to a board the scene no longer shows.
    std::vector<uint8_t> saved(kPuzzleBlockSize);
    for (size_t i = 0; i < saved.size(); ++i)
        saved[i] = uint8_t(i % 5 + 1);
    for (const auto& game : games) {
        SCOPED_TRACE(game.name);
        GameTestWorld world({}, kGameSounds);
        const int16_t number = GameTestWorld::NumberOf(game.name);
        if (number != CPuzzle::kNoPuzzleNumber)
            world.SetBlock(number, saved);
        world.Enter(SceneWriter().Puzz(game.name).Done());
        ASSERT_NE(world.Overlay(), nullptr);
        EXPECT_TRUE(world.Logged(std::string(game.name) + ": ")) << "says why it does nothing";

        world.Script(game.commands);
        PlayEverywhere(*world.Overlay());
        world.Run(1.0f, 0.1f);
        EXPECT_TRUE(world.Sounds().empty());
        EXPECT_FALSE(window.MouseCaptured());
        EXPECT_EQ(world.node.GetNodeTag(game.name), 0) << "not won";
        world.Leave();
        if (number != CPuzzle::kNoPuzzleNumber) {
            EXPECT_EQ(world.Block(number), saved);
        }
    }
}

TEST_F(FrameTest, AScriptsOwnTweenKeepsItsTimeWhileAMiniGamesTweensRun) {
    using Scene = std::function<SceneWriter(GameTestWorld&)>;
    const struct {
        const char* name;
        Scene scene;
        // The script's tween follows what starts the game's own: the game entering, a command.
        const char* line;
        const char* verb;
        // Input that reaches the game while the script's tween runs.
        std::function<void(CPuzzle&)> input;
    } cases[] = {
        {"chest", MiniGameScenes::Chest, "action move_row_left 2, fade curtain 0 5", "fade", nullptr},
        {"door lock", [](GameTestWorld& w) { return MiniGameScenes::DoorLock(w, 3); }, "fade curtain 0 5",
         "fade", nullptr},
        {"gate", [](GameTestWorld& w) { return MiniGameScenes::Gate(w); },
         "action rotate_ring_cw 1, move curtain 900 0 5", "move", nullptr},
        {"hours", MiniGameScenes::Hour, "action select_number 5, move curtain 900 0 5", "move", nullptr},
        {"pool", MiniGameScenes::Pool, "scale curtain 2 2 5", "scale",
         [](CPuzzle& pool) { pool.OnBeginDrag(70, 520); }},
        {"stacking", MiniGameScenes::Stack, "fade curtain 0 5", "fade", nullptr},
        {"tiles", MiniGameScenes::Tiles, "fade curtain 0 5", "fade",
         [](CPuzzle& tiles) { tiles.OnClick(645, 595); }},
        {"watch", MiniGameScenes::Watch, "action switch_up 1, rotate curtain cw 90 5", "rotate", nullptr},
        {"wheel", MiniGameScenes::Wheel, "fade curtain 0 5", "fade", nullptr},
        {"wires",
         [](GameTestWorld& w) {
             return MiniGameScenes::Wires(w, {1, 2, 3, 4, 5, 6, 7, 8});
         },
         "fade curtain 0 5", "fade", nullptr},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        GameTestWorld world({}, kGameSounds);
        world.AddImage("curtain", 100, 100);
        world.Enter(test.scene(world).Object(GameTestWorld::Sprite("curtain", "curtain", 0, 0, 10)).Done());
        ASSERT_FALSE(world.Logged("stays idle")) << "the scene holds the whole game";

        world.Script(test.line);
        if (test.input)
            test.input(*world.Overlay());
        world.Run(1.0f);
        EXPECT_TRUE(world.base.loop.IsCurrentCommand(test.verb, "curtain")) << "a second into five";
        world.Run(3.9f);
        EXPECT_TRUE(world.base.loop.IsCurrentCommand(test.verb, "curtain"));
        world.Run(0.2f);
        EXPECT_FALSE(world.base.loop.IsCurrentCommand(test.verb, "curtain")) << "done after five seconds";
    }
}

// Won by the player, the game is then skipped: it does not win a second time, and the bar offers no skip
// for it.
TEST_F(FrameTest, AWonGameStaysWonAndOffersNoSkip) {
    GameTestWorld world;
    g_pState->GetCurrentProfile().skipCharge = uint8_t(CInventory::kFullCharge);
    CAppInventory bar;
    world.Enter(MiniGameScenes::Wires(world, {1, 2, 3, 4, 5, 6, 7, 8}).Done());
    bar.Update(0, world.Scene());
    EXPECT_TRUE(bar.TestCondition("skip", nullptr)) << "a charged meter offers the skip";

    for (int k = 1; k <= 8; ++k)
        world.Script(("action switch " + std::to_string(k)).c_str());
    ASSERT_TRUE(world.Overlay()->IsSolved());
    world.Run(0.5f);
    // A script of the game's marks the win as seen; a second win would set the tag back to 1.
    world.node.SetNodeTag("puz_wires", 2);
    const int wins = world.Wins();

    EXPECT_FALSE(bar.TestCondition("skip", nullptr));
    world.Scene()->WinPuzzle(); // what the skip button and the script's "skip" do
    EXPECT_TRUE(world.Sounds().empty()) << "no second win sound";
    world.Run(0.5f);
    EXPECT_EQ(world.node.GetNodeTag("puz_wires"), 2);
    EXPECT_EQ(world.Wins(), wins);
}

} // namespace
