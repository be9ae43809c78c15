#include "CommandTestWorld.h"

#include "core/ViewLayers.h"
#include "scene/ObjectTable.h"
#include "scene/Puzzle.h"
#include "scene/Scene.h"

#include "support/ObjectWriter.h"
#include "support/SceneWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace {

// Two rooms in the packs, the hall with a plain overlay screen, an entry script while the door tag is
// set and a sign shown by a tag; tags, a node's start event and a journal row in the text tables.
class CommandFlowTest : public ::testing::Test {
protected:
    CommandFlowTest() {
        ObjectRecord sign;
        sign.name = "sign";
        sign.visibleIf = "tag a";
        world.AddScene("room_hall", SceneWriter()
                                        .Scen("room_hall")
                                        .Show(1)
                                        .Puzz("plain")
                                        .Evnt({{"tag door", "wait 7"}})
                                        .Object(ObjectWriter::Sprite(sign))
                                        .Done()
                                        .Bytes());
        world.AddScene("room_yard", SceneWriter().Scen("room_yard").Show(1).Done().Bytes());
        world.AddTable("tags", "tags\n0\tdoor\n0\ta\n");
        world.AddTable("events", "events\nnode2_start\twait 5\n");
        world.AddTable("journal", "journal\nfirst\ttag a\n");
        world.Mount();
        world.manager.OpenScene("room_hall", "", false, false);
        world.loop.ClearEvents(); // the hall's entry script
        hall = g_pCurrentScene;
    }

    // Runs the line and lets the scenes and the interpreter run until it is done (at most 3 s).
    bool RunToEnd(const char* line) {
        world.Run(line);
        for (int i = 0; i < 30 && world.loop.IsBusy(); ++i)
            world.Frames(1, 0.1f);
        return !world.loop.IsBusy();
    }

    CommandTestWorld world;
    CScene* hall = nullptr;
};

TEST_F(CommandFlowTest, TagChangesAddSubtractOrSet) {
    struct TagCase {
        const char* line;
        int16_t expected;
    };
    const TagCase cases[] = {
        {"tag door", 1},    {"tag door null", 1}, {"tag door +2", 5},
        {"tag door -1", 2}, {"tag door 7", 7},    {"tag DOOR +0", 3},
    };
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.line);
        world.node.SetNodeTag("door", 3);
        world.Run(c.line);
        EXPECT_FALSE(world.loop.IsBusy());
        EXPECT_EQ(world.node.GetNodeTag("door"), c.expected);
    }
    world.Run("tag ghost -1");
    EXPECT_EQ(world.node.GetNodeTag("ghost"), -1);
    EXPECT_EQ(world.node.GetNodeTag("door"), 3);
}

TEST_F(CommandFlowTest, NodeSetMovesTheProfileOnAndClearsItsProgress) {
    world.node.SetNodeTag("door", 9);
    world.Run("node set 3");
    EXPECT_FALSE(world.loop.IsBusy());
    EXPECT_EQ(world.state.GetNode(), 3);
    EXPECT_EQ(world.state.GetTagByte(0), 0);
}

TEST_F(CommandFlowTest, NodeStartsWithItsEventUnlessNoevent) {
    world.Run("node 2 noevent");
    EXPECT_EQ(world.state.GetNode(), 2);
    EXPECT_FALSE(world.loop.IsBusy());

    world.Run("node 2");
    EXPECT_EQ(world.state.GetNode(), 2);
    world.loop.Update(0);
    EXPECT_TRUE(world.loop.IsCurrentCommand("wait", "5"));
}

TEST_F(CommandFlowTest, SaveResetAndJournalWorkOnAnyInterpreter) {
    // A private interpreter does no saving or journal work of its own when it runs dry.
    CEventLoop line;
    auto run = [&line](const char* command) {
        line.RunScript(command, nullptr);
        line.Update(0);
        return !line.IsBusy();
    };
    ProfileRecord& profile = world.state.GetCurrentProfile();
    std::snprintf(profile.name, sizeof profile.name, "Ann");
    const std::string path = CState::GetProfilePath(0);
    ASSERT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(run("save"));
    EXPECT_TRUE(std::filesystem::exists(path));

    world.node.SetNodeTag("a", 1);
    ASSERT_EQ(world.node.m_journal.at(0)->page, 0);
    EXPECT_TRUE(run("update journal"));
    EXPECT_EQ(world.node.m_journal.at(0)->page, 1);

    profile.mode = 1;
    EXPECT_TRUE(run("reset"));
    EXPECT_EQ(world.state.GetTagByte(1), 0);
    EXPECT_STREQ(profile.name, "Ann");
    EXPECT_EQ(profile.mode, 1);
}

TEST_F(CommandFlowTest, UpdateRefreshesWhatTheSceneShows) {
    CObj* sign = hall->FindObject("sign");
    ASSERT_NE(sign, nullptr);
    EXPECT_FALSE(sign->IsVisible());
    world.node.SetNodeTag("a", 1);
    world.Run("update");
    EXPECT_TRUE(sign->IsVisible());
}

TEST_F(CommandFlowTest, TipsCanBeSwitchedOffAndForced) {
    world.Run("tutorial off");
    EXPECT_TRUE(world.state.IsTutorialOff());
    world.Run("tutorial tip_door");
    EXPECT_FALSE(world.loop.IsBusy());
    EXPECT_FALSE(world.tutorial->IsActive());
    world.Run("tutorial tip_door force");
    EXPECT_TRUE(world.loop.IsBusy());
    ASSERT_TRUE(world.tutorial->IsActive());
    EXPECT_EQ(world.tutorial->GetCurrentPage()->key, "tip_door");
    world.loop.EventDone("tutorial", nullptr); // the tip closes
    EXPECT_FALSE(world.loop.IsBusy());
    world.Run("tutorial on");
    EXPECT_FALSE(world.state.IsTutorialOff());
}

// A script that waits for a tip it did not show ends when that tip closes; with no tip, or with tips off,
// it does not wait.
TEST_F(CommandFlowTest, WaitingForATipEndsWhenNoneIsShowing) {
    world.Run("waitfor tutorial");
    EXPECT_FALSE(world.loop.IsBusy());

    ASSERT_TRUE(world.tutorial->Show("tip_door", false));
    world.Run("waitfor tutorial");
    EXPECT_TRUE(world.loop.IsBusy());
    world.loop.EventDone("tutorial", nullptr);
    EXPECT_TRUE(world.loop.IsBusy());
    world.loop.EventDone("waitfor", "tutorial"); // the tutorial's report as the tip closes
    EXPECT_FALSE(world.loop.IsBusy());

    world.state.SetTutorialOff(true);
    world.Run("waitfor tutorial");
    EXPECT_FALSE(world.loop.IsBusy());
}

TEST_F(CommandFlowTest, TheDragOffsetSideToggles) {
    const uint8_t before = world.state.m_options.dragOffsetSide;
    world.Run("options toggle_drag_offset_side");
    EXPECT_NE(world.state.m_options.dragOffsetSide, before);
    world.Run("options toggle_drag_offset_side");
    EXPECT_EQ(world.state.m_options.dragOffsetSide, before);
    world.Run("options something_else");
    EXPECT_EQ(world.state.m_options.dragOffsetSide, before);
}

TEST_F(CommandFlowTest, ScenesOpenCloseAndChangeWhenTheManagerReports) {
    ASSERT_TRUE(RunToEnd("scene open room_yard evening"));
    EXPECT_NE(g_pCurrentScene, hall);
    EXPECT_STREQ(g_pCurrentScene->GetArgument(), "evening");
    ASSERT_TRUE(RunToEnd("scene close"));
    EXPECT_EQ(g_pCurrentScene, hall);

    ASSERT_TRUE(RunToEnd("scene change room_yard"));
    ASSERT_EQ(world.manager.GetSceneCount(), 1u);
    EXPECT_NE(std::string(g_pCurrentScene->GetPath()).find("room_yard"), std::string::npos);

    world.state.SetSceneName("room_hall");
    ASSERT_TRUE(RunToEnd("scene open last_location"));
    EXPECT_NE(std::string(g_pCurrentScene->GetPath()).find("room_hall"), std::string::npos);
}

TEST_F(CommandFlowTest, ASceneThatCannotOpenCompletesAtOnceAndChangesNothing) {
    for (const char* line :
         {"scene change room_missing", "scene open room_missing", "scene open nounderscore",
          "scene open room_with_a_name_far_too_long_to_fit", "scene"}) {
        SCOPED_TRACE(line);
        world.Run(line);
        EXPECT_FALSE(world.loop.IsBusy());
        EXPECT_EQ(world.manager.GetFadeState(), CSceneManager::FadeIdle);
        EXPECT_EQ(g_pCurrentScene, hall);
        EXPECT_EQ(world.manager.GetSceneCount(), 1u);
    }
}

TEST_F(CommandFlowTest, EventSceneRunsTheEntryScriptAgain) {
    world.node.SetNodeTag("door", 1);
    world.Run("event scene");
    EXPECT_TRUE(world.loop.IsBusy());
    world.loop.Update(0);
    EXPECT_TRUE(world.loop.IsCurrentCommand("wait", "7"));
}

TEST_F(CommandFlowTest, ShakeAndWinCompleteWhenTheSceneReports) {
    world.Run("shake 0.2 5");
    EXPECT_TRUE(hall->IsShaking());
    EXPECT_TRUE(RunToEnd("nop"));
    EXPECT_FALSE(hall->IsShaking());

    world.Run("win");
    EXPECT_EQ(hall->GetPuzzle()->GetWinState(), 1);
    EXPECT_TRUE(world.loop.IsBusy());
    EXPECT_TRUE(RunToEnd("nop"));

    ASSERT_TRUE(RunToEnd("scene open room_yard"));
    world.Run("win"); // the yard has no overlay screen
    EXPECT_FALSE(world.loop.IsBusy());
}

// A number word that is no finite number ("nan", "inf", or beyond a float's range) would make a timer that
// never runs out, or a shake that never settles: the waiting script, and with it the input gate, would
// hold for good. Such a word counts as 0.
TEST_F(CommandFlowTest, ANumberThatIsNoFiniteNumberCountsAsNothingAndTheScriptGoesOn) {
    const char* lines[] = {"wait inf",     "wait 1e39",     "shake nan 5",      "shake inf 5",
                           "shake -inf 5", "shake 0.2 nan", "shake 0.2 inf all"};
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        world.Run((std::string(line) + ", nop").c_str());
        for (int i = 0; i < 30 && world.loop.IsBusy(); ++i) {
            world.Frames(1, 0.1f);
            ASSERT_TRUE(std::isfinite(hall->GetShakeOffsetX()) && std::isfinite(hall->GetShakeOffsetY()));
        }
        EXPECT_FALSE(world.loop.IsBusy());
        EXPECT_FALSE(hall->IsShaking());
    }
    EXPECT_TRUE(world.LogHas("is no finite number"));
}

TEST_F(CommandFlowTest, HintResetsTheSceneViewLayer) {
    g_ViewScale[VIEW_LAYER_SCENE] = 2.0f;
    g_ViewOffsetX[VIEW_LAYER_SCENE] = 30.0f;
    world.Run("hint reset");
    EXPECT_FLOAT_EQ(g_ViewScale[VIEW_LAYER_SCENE], g_ViewScaleDefault[VIEW_LAYER_SCENE]);
    EXPECT_FLOAT_EQ(g_ViewOffsetX[VIEW_LAYER_SCENE], 0.0f);
}

} // namespace
