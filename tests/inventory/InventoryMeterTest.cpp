// The hint and skip meters: charging by scene kind and mode, the miss penalty, their display, the
// commands and conditions of the bar's buttons, and the charges in the profile.
#include "InventoryWorld.h"

#include "scene/Obj.h"
#include "scene/SceneManager.h"

#include "support/SceneWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

class InventoryMeterTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.state->GetCurrentProfile().hintCharge = 0;
        world.state->GetCurrentProfile().skipCharge = 0;
        world.Start();
    }
    // A puzzle overlay with a node event of its name, so skipping it has an outcome.
    TestOverlay& AddPuzzle(const char* name = "clock") {
        auto event = std::make_unique<NodeEvent>();
        event->name = name;
        event->script = "tag clock_done";
        world.nodes.m_events.push_back(std::move(event));
        return world.scene.SetOverlay(new TestOverlay(name));
    }
    InventoryWorld world;
    CAppInventory& Bar() { return *world.bar; }
};

TEST_F(InventoryMeterTest, AMeterFillsInNinetySecondsCasualAndInOneEightyOtherwise) {
    struct Case {
        uint8_t mode;
        bool puzzle;
        float seconds;
    } cases[] = {{0, false, 90}, {1, false, 180}, {2, false, 180}, {0, true, 90}, {1, true, 180}};
    for (const Case& c : cases) {
        InventoryWorld world;
        world.state->GetCurrentProfile().mode = c.mode;
        world.state->GetCurrentProfile().hintCharge = 0;
        world.state->GetCurrentProfile().skipCharge = 0;
        world.Start();
        if (c.puzzle) {
            auto event = std::make_unique<NodeEvent>();
            event->name = "clock";
            world.nodes.m_events.push_back(std::move(event));
            world.scene.SetOverlay(new TestOverlay("clock"));
        }
        float& charging = c.puzzle ? world.bar->m_fSkipCharge : world.bar->m_fHintCharge;
        const float& still = c.puzzle ? world.bar->m_fHintCharge : world.bar->m_fSkipCharge;
        world.Run(c.seconds - 0.5f, 0.5f);
        EXPECT_LT(charging, 90.0f) << int(c.mode) << " " << c.puzzle;
        EXPECT_TRUE(world.SavedProfile().empty()) << "nothing is saved before the meter is full";
        world.Frame(0.5f);
        EXPECT_EQ(charging, 90.0f) << int(c.mode) << " " << c.puzzle;
        EXPECT_EQ(still, 0.0f);
        const std::vector<uint8_t> saved = world.SavedProfile();
        ASSERT_EQ(saved.size(), 3047u);
        EXPECT_EQ(saved[c.puzzle ? 676 : 675], 90);
        world.Run(10, 0.5f);
        EXPECT_EQ(charging, 90.0f);
    }
}

TEST_F(InventoryMeterTest, TheSkipMeterWaitsWhereASkipCannotBeUsed) {
    // Skip-blocked puzzle.
    TestOverlay& blocked = AddPuzzle();
    blocked.skipBlocked = true;
    world.Run(5, 0.5f);
    EXPECT_EQ(Bar().m_fSkipCharge, 0.0f);
    EXPECT_EQ(Bar().m_fHintCharge, 0.0f) << "a puzzle scene never charges the hint meter";

    // A puzzle without a node event of its name.
    world.scene.SetOverlay(new TestOverlay("nameless"));
    world.Run(5, 0.5f);
    EXPECT_EQ(Bar().m_fSkipCharge, 0.0f);

    // A hidden-object game and a puzzle excluded from skipping charge the hint meter instead.
    world.scene.SetOverlay(new TestOverlay("clock", true));
    world.Run(5, 0.5f);
    EXPECT_EQ(Bar().m_fSkipCharge, 0.0f);
    EXPECT_EQ(Bar().m_fHintCharge, 5.0f);
    world.scene.SetOverlay(new TestOverlay("clock", false, true));
    world.Run(5, 0.5f);
    EXPECT_EQ(Bar().m_fHintCharge, 10.0f);

    // During a talk-mode conversation neither meter moves.
    world.Talk(true);
    world.Run(5, 0.5f);
    EXPECT_EQ(Bar().m_fHintCharge, 10.0f);
    world.Talk(false);

    // A scene that does not show the bar moves nothing.
    world.scene.SetShow(0);
    world.Run(5, 0.5f);
    EXPECT_EQ(Bar().m_fHintCharge, 10.0f);
}

TEST_F(InventoryMeterTest, TheMissPenaltyEmptiesTheHintMeterAndEndsAfterNineSeconds) {
    Bar().m_fHintCharge = 90;
    Bar().m_bPenaltyActive = true;
    Bar().m_pPenaltyScene = &world.scene;
    Bar().m_fPenaltyTimer = 90;
    world.scene.RefreshObjects();
    CObj* wheelFull = Bar().m_pBarScene->FindObject("wheel_full");
    ASSERT_NE(wheelFull, nullptr);
    ASSERT_TRUE(wheelFull->IsVisible());

    // The hidden-object game plays the penalty's sound; the bar stops it when the penalty ends.
    world.audio->Play("sounds\\demon_short.ogg", AUDIO_CHANNEL_EFFECTS, false, true, false, 0.0f);

    world.Frame(0.5f);
    EXPECT_FALSE(wheelFull->IsVisible());
    EXPECT_EQ(Bar().m_fHintCharge, 85.0f);
    EXPECT_EQ(Bar().m_fPenaltyTimer, 85.0f);
    world.Run(8, 0.5f);
    EXPECT_EQ(Bar().m_fHintCharge, 5.0f);
    EXPECT_TRUE(Bar().m_bPenaltyActive);
    EXPECT_TRUE(world.audio->IsPlaying("sounds\\demon_short.ogg"));
    world.Frame(0.5f);
    EXPECT_EQ(Bar().m_fHintCharge, 0.0f);
    EXPECT_FALSE(Bar().m_bPenaltyActive);
    EXPECT_FALSE(world.audio->IsPlaying("sounds\\demon_short.ogg"));
    EXPECT_EQ(world.SavedProfile().at(675), 0);
    // Afterwards the meter charges again.
    world.Frame(0.5f);
    EXPECT_EQ(Bar().m_fHintCharge, 0.5f);
}

TEST_F(InventoryMeterTest, APenaltyOnAPartMeterEmptiesItAndHoldsItAtZero) {
    Bar().m_fHintCharge = 30;
    Bar().m_bPenaltyActive = true;
    Bar().m_pPenaltyScene = &world.scene;
    Bar().m_fPenaltyTimer = 90;
    world.Run(3, 0.5f);
    EXPECT_EQ(Bar().m_fHintCharge, 0.0f);
    EXPECT_EQ(world.SavedProfile().at(675), 0);
    world.Run(5.5f, 0.5f);
    EXPECT_EQ(Bar().m_fHintCharge, 0.0f);
    EXPECT_TRUE(Bar().m_bPenaltyActive);
    world.Frame(0.5f);
    EXPECT_FALSE(Bar().m_bPenaltyActive);
}

TEST_F(InventoryMeterTest, ChargesGoIntoTheProfileAsWholeNumbersAndComeBack) {
    Bar().m_fHintCharge = 45.7f;
    Bar().m_fSkipCharge = 12.2f;
    world.state->SaveProfile();
    std::vector<uint8_t> saved = world.SavedProfile();
    ASSERT_EQ(saved.size(), 3047u);
    EXPECT_EQ(saved[675], 45);
    EXPECT_EQ(saved[676], 12);

    // Loading the profile sets the meters; a damaged byte above the scale stays at full.
    saved[675] = 200;
    saved[676] = 33;
    {
        std::ofstream file(CState::GetProfilePath(0), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(saved.data()), std::streamsize(saved.size()));
    }
    ASSERT_EQ(world.state->LoadProfile(), 0);
    EXPECT_EQ(Bar().m_fHintCharge, 90.0f);
    EXPECT_EQ(Bar().m_fSkipCharge, 33.0f);

    // A new bar starts from the current profile's bytes.
    world.state->GetCurrentProfile().hintCharge = 61;
    world.state->GetCurrentProfile().skipCharge = 7;
    world.bar.reset();
    world.bar = std::make_unique<CAppInventory>();
    EXPECT_EQ(world.bar->m_fHintCharge, 61.0f);
    EXPECT_EQ(world.bar->m_fSkipCharge, 7.0f);
}

bool GaugeDrawn(const RecordingDevice& device) {
    const std::vector<std::string> drawn = device.DrawnTextures();
    return std::find(drawn.begin(), drawn.end(), "interface\\uibar_hint_charge.png") != drawn.end();
}

// The gauge's place is the find list's last column: in a hidden-object game it fills from the bottom as
// the hint meter charges. Where the bar shows its slots, the place lies across the seventh and eighth, and
// the meter shows on the button's handle alone, the hint meter's and the skip meter's alike.
TEST(InventoryMeterDisplayTest, TheGaugeFillsBesideTheFindListAndTheHandleTurnsEverywhere) {
    CScene::RegisterPuzzle("hogtest", []() -> CPuzzle* { return new TestOverlay("", true); });
    InventoryWorld world;
    world.state->GetCurrentProfile().hintCharge = 0;
    world.state->GetCurrentProfile().skipCharge = 0;
    world.AddFile("scenes\\hog\\hog_test.kvi", SceneWriter().Scen("hog_test").Puzz("hogtest").Done().Bytes());
    world.AddFile("scenes\\room\\room_test.kvi", SceneWriter().Scen("room_test").Done().Bytes());
    world.Start();
    CAppInventory& bar = *world.bar;
    CObj* handle = bar.m_pBarScene->FindObjectByLabel("wheel_handle");
    ASSERT_NE(handle, nullptr);
    CSceneManager scenes;
    ASSERT_TRUE(scenes.OpenScene("hog_test", "", false, false));

    bar.m_fHintCharge = 45;
    world.device.Clear();
    bar.Render(g_pCurrentScene);
    const auto& calls = world.device.calls;
    const auto gauge = std::find_if(calls.begin(), calls.end(), [](const DrawCall& call) {
        return call.texture == "interface\\uibar_hint_charge.png";
    });
    ASSERT_NE(gauge, calls.end());
    const RECT clip = world.device.ClipAt(size_t(gauge - calls.begin()));
    EXPECT_EQ(clip.left, 922);
    EXPECT_EQ(clip.top, 758 - 41);
    EXPECT_EQ(clip.right, 1003);
    EXPECT_EQ(clip.bottom, 758);
    EXPECT_EQ(world.device.ClipAt(calls.size()).top, 0) << "the clip is reset after the gauge";
    EXPECT_NEAR(handle->m_vRot[0].z, -112.5f * 0.017453292f, 1e-5);
    EXPECT_NEAR(handle->m_vScale[0].x, 1.05f, 1e-5);

    // Full: the bar scene's own objects show it, no gauge.
    bar.m_fHintCharge = 90;
    world.device.Clear();
    bar.Render(g_pCurrentScene);
    EXPECT_FALSE(GaugeDrawn(world.device));
    EXPECT_NEAR(handle->m_vRot[0].z, 0.0f, 1e-6);

    // A room with the slots: the handle turns, no gauge.
    ASSERT_TRUE(scenes.OpenScene("room_test", "", false, false));
    bar.m_fHintCharge = 45;
    world.device.Clear();
    bar.Render(g_pCurrentScene);
    EXPECT_FALSE(GaugeDrawn(world.device)) << "the gauge stands among the slots";
    EXPECT_NEAR(handle->m_vRot[0].z, -112.5f * 0.017453292f, 1e-5);
}

TEST_F(InventoryMeterTest, ThePuzzlesSkipMeterTurnsTheHandleWithoutAGauge) {
    AddPuzzle();
    Bar().m_fSkipCharge = 45;
    world.device.Clear();
    Bar().Render(&world.scene);
    EXPECT_FALSE(GaugeDrawn(world.device)) << "the gauge stands among the slots";
    CObj* handle = Bar().m_pBarScene->FindObjectByLabel("wheel_handle");
    ASSERT_NE(handle, nullptr);
    EXPECT_NEAR(handle->m_vRot[0].z, -112.5f * 0.017453292f, 1e-5);
}

TEST_F(InventoryMeterTest, HintAndSkipButtonsFollowTheSceneAndTheCharge) {
    EXPECT_TRUE(Bar().TestCondition("hintvis", nullptr));
    EXPECT_FALSE(Bar().TestCondition("skipvis", nullptr));
    EXPECT_FALSE(Bar().TestCondition("hint", nullptr));
    Bar().m_fHintCharge = 90;
    EXPECT_TRUE(Bar().TestCondition("hint", nullptr));
    EXPECT_FALSE(Bar().TestCondition("nonsense", nullptr));
    world.scene.SetPath("scenes\\journal\\journal_base.kvi");
    EXPECT_FALSE(Bar().TestCondition("hint", nullptr)) << "not while the journal is open";
    world.scene.SetPath("scenes\\a\\a.kvi");

    TestOverlay& puzzle = AddPuzzle();
    EXPECT_TRUE(Bar().TestCondition("skipvis", nullptr));
    EXPECT_FALSE(Bar().TestCondition("hintvis", nullptr));
    EXPECT_FALSE(Bar().TestCondition("skip", nullptr));
    Bar().m_fSkipCharge = 90;
    EXPECT_TRUE(Bar().TestCondition("skip", nullptr));
    puzzle.skipBlocked = true;
    EXPECT_FALSE(Bar().TestCondition("skip", nullptr));
    puzzle.skipBlocked = false;

    // The skip button wins the puzzle and empties the meter.
    world.loop.RunScript("action inv skip", nullptr);
    world.Pump();
    EXPECT_EQ(puzzle.wins, 1);
    EXPECT_EQ(Bar().m_fSkipCharge, 0.0f);
}

} // namespace
