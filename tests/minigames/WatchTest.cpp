#include "GameTestWorld.h"
#include "MiniGameScenes.h"

#include "core/Random.h"
#include "game/AppPuzzleWatch.h"
#include "scene/Obj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr float kDegrees = 57.295776f;

// Per hand: position as int16, then the angle in radians as float32; then a lit byte per light.
std::vector<uint8_t> Block(const std::vector<int>& positions, const std::vector<int>& lit = {},
                           const std::vector<float>& degrees = {}) {
    std::vector<uint8_t> block;
    for (size_t i = 0; i < positions.size(); ++i) {
        block.push_back(uint8_t(positions[i]));
        block.push_back(uint8_t(uint16_t(positions[i]) >> 8));
        const float radians = (i < degrees.size() ? degrees[i] : 30.0f * positions[i]) / kDegrees;
        uint32_t bits;
        std::memcpy(&bits, &radians, 4);
        for (int shift = 0; shift < 32; shift += 8)
            block.push_back(uint8_t(bits >> shift));
    }
    for (int k = 1; k <= 8; ++k)
        block.push_back(std::find(lit.begin(), lit.end(), k) != lit.end() ? 1 : 0);
    return block;
}

const std::vector<int> kZero(9, 0);

class WatchTest : public ::testing::Test {
protected:
    CAppPuzzleWatch& Enter(const std::vector<uint8_t>& saved = {}) {
        world.Leave();
        if (!saved.empty())
            world.SetBlock(Number(), saved);
        world.Enter(MiniGameScenes::Watch(world).Done());
        CAppPuzzleWatch* watch = world.Puzzle<CAppPuzzleWatch>();
        EXPECT_NE(watch, nullptr);
        return *watch;
    }
    static int16_t Number() { return GameTestWorld::NumberOf("puz_watch"); }
    CObj* Object(const std::string& label) { return world.Scene()->FindObjectByLabel(label.c_str()); }
    std::vector<int> Positions(const CAppPuzzleWatch& watch) {
        std::vector<int> positions;
        for (int k = 1; k <= 9; ++k)
            positions.push_back(watch.GetHand(k).position);
        return positions;
    }
    std::vector<int> LitLights(const CAppPuzzleWatch& watch) {
        std::vector<int> lit;
        for (int k = 1; k <= 8; ++k)
            if (watch.GetLight(k).lit)
                lit.push_back(k);
        return lit;
    }
    // The angle hand k's sprite shows, in degrees within [0, 360).
    float Shown(int k) {
        float degrees = std::fmod(Object(std::to_string(k) + "_hand")->m_vRot[0].z * kDegrees, 360.0f);
        if (degrees < 0)
            degrees += 360.0f;
        return degrees > 359.9f ? 0.0f : degrees;
    }
    void ExpectHandsShow(const std::vector<int>& positions) {
        for (int k = 1; k <= 9; ++k)
            EXPECT_NEAR(Shown(k), 30.0f * positions[k - 1], 0.01f) << "hand " << k;
    }

    GameTestWorld world;
};

TEST_F(WatchTest, AThrowTurnsItsHandAndEveryHandCoupledThroughLitLights) {
    struct Case {
        std::vector<int> lit;
        const char* command;
        std::vector<int> after; // from hands 1 at position 1, the rest at 0... see start below
    };
    const std::vector<int> start = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const Case cases[] = {
        {{}, "switch_up 2", {1, 2, 2, 4, 5, 6, 7, 8, 9}}, // switch 2 turns hand 3 anticlockwise
        {{}, "switch_down 2", {1, 2, 4, 4, 5, 6, 7, 8, 9}},
        {{}, "switch_up 1", {2, 2, 3, 4, 5, 6, 7, 8, 9}},
        {{}, "switch_down 3", {1, 2, 3, 4, 5, 6, 6, 8, 9}},
        {{}, "switch_up 4", {1, 2, 3, 4, 5, 6, 7, 8, 8}},
        {{3, 6}, "switch_up 1", {2, 3, 3, 5, 6, 7, 7, 9, 10}},         // 3 and 7 are not coupled
        {{1, 2, 7, 8}, "switch_down 4", {1, 2, 3, 4, 5, 6, 8, 9, 10}}, // the bottom row only, clockwise
        {{3, 4, 5, 6}, "switch_up 3", {2, 3, 4, 5, 6, 7, 8, 9, 10}},   // every hand, each once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        CAppPuzzleWatch& watch = Enter(Block(start, c.lit));
        world.Script((std::string("action ") + c.command).c_str());
        EXPECT_EQ(Positions(watch), c.after);
        world.Run(0.5f);
        ExpectHandsShow(c.after);
        EXPECT_EQ(LitLights(watch), c.lit);
        world.Run(0.5f); // the lever's lines finish before the next board
        world.Leave();
    }
}

// The lever swings itself, whatever other pictures are named like its label: here the plate it stands on,
// whose picture's name holds "1_switch" (a name is looked for in the pictures' names before the labels).
TEST_F(WatchTest, TheLeverThatSwingsIsTheSwitchNotAPictureNamedLikeIt) {
    const char kPlate[] = "levers\\1_switch_plate.png";
    world.AddImage(kPlate, 30, 30);
    world.Enter(MiniGameScenes::Watch(world).Object(GameTestWorld::Sprite(kPlate, "", 50, 300, 90)).Done());
    CObj* plate = world.Scene()->FindObject(kPlate);
    ASSERT_NE(plate, nullptr);
    world.Script("action switch_up 1");
    world.Run(0.1f);
    EXPECT_GT(Object("1_switch")->m_vRot[0].z * kDegrees, 5.0f) << "halfway out";
    EXPECT_EQ(plate->m_vRot[0].z, 0.0f);
    world.Run(0.7f);
    EXPECT_NEAR(Object("1_switch")->m_vRot[0].z, 0.0f, 1e-4f) << "and back";
}

// A switch's script goes on after its "action", with the clicked object as "this" (a click runs its
// object's action so): the lever's swing must not take "this" from it. The clicks wait while the lever
// swings out and back and the hands turn.
TEST_F(WatchTest, TheClickedObjectStaysThisWhileTheLeverSwings) {
    world.SetBlock(Number(), Block({1, 0, 0, 0, 0, 0, 0, 0, 0}));
    world.AddImage("hotspot", 30, 30);
    world.Enter(MiniGameScenes::Watch(world).Object(GameTestWorld::Sprite("hotspot", "", 50, 400)).Done());
    CObj* spot = world.Scene()->FindObject("hotspot");
    ASSERT_NE(spot, nullptr);
    CObj* lever = Object("1_switch");
    world.base.loop.ClearEvents();
    world.base.loop.RunScript("action switch_up 1, hide this", spot);
    float widest = 0;
    for (int frame = 1; frame <= 100; ++frame) {
        world.Run(0.01f);
        widest = std::max(widest, lever->m_vRot[0].z * kDegrees);
        if (lever->m_rotation[0].active || Object("1_hand")->m_rotation[0].active) {
            EXPECT_TRUE(world.base.loop.IsBusy()) << "frame " << frame;
        }
    }
    EXPECT_FALSE(spot->IsVisible()) << "the click's \"hide this\" hid something else";
    EXPECT_TRUE(lever->IsVisible());
    EXPECT_NEAR(widest, 30.0f, 0.5f) << "the lever swings out";
    EXPECT_NEAR(lever->m_vRot[0].z, 0.0f, 1e-4f) << "and back";
    EXPECT_EQ(world.Puzzle<CAppPuzzleWatch>()->GetHand(1).position, 2);
    ExpectHandsShow({2, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(world.base.loop.IsBusy());
}

TEST_F(WatchTest, OfEachPairOfLightsOnlyOneIsLit) {
    CAppPuzzleWatch& watch = Enter(Block({1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(LitLights(watch).empty());
    EXPECT_FLOAT_EQ(Object("1_lights")->m_fFadeTarget, 0.0f);
    world.Script("action toggle_light 1");
    world.Script("action toggle_light 6");
    EXPECT_EQ(LitLights(watch), (std::vector<int>{1, 6}));
    world.Script("action toggle_light 3"); // its partner 1 goes off
    world.Script("action toggle_light 8"); // its partner 6 goes off
    EXPECT_EQ(LitLights(watch), (std::vector<int>{3, 8}));
    world.Script("action toggle_light 1"); // back on, 3 goes off
    world.Script("action toggle_light 1"); // off again: 3 stays off
    world.Script("action toggle_light 2");
    EXPECT_EQ(LitLights(watch), (std::vector<int>{2, 8}));
    world.Run(0.4f);
    for (int k = 1; k <= 8; ++k)
        EXPECT_FLOAT_EQ(Object(std::to_string(k) + "_lights")->m_fFadeTarget,
                        (k == 2 || k == 8) ? 1.0f : 0.0f);
    for (const char* refused :
         {"toggle_light 0", "toggle_light 9", "switch_up 5", "switch_down 0", "switch_up x"})
        world.Script((std::string("action ") + refused).c_str());
    EXPECT_EQ(LitLights(watch), (std::vector<int>{2, 8}));
    EXPECT_EQ(Positions(watch), (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(WatchTest, ElevenThrowsWrapAHandToZeroAndWinOnceAtOnce) {
    CAppPuzzleWatch& watch = Enter(Block({1, 0, 0, 0, 0, 0, 0, 0, 0}));
    for (int i = 1; i <= 10; ++i) {
        world.Script("action switch_up 1");
        world.Run(0.8f); // the lever swings out, waits and swings back
    }
    EXPECT_EQ(watch.GetHand(1).position, 11);
    EXPECT_FALSE(watch.CPuzzle::IsSolved());
    world.Script("action switch_up 1");
    EXPECT_EQ(watch.GetHand(1).position, 0);
    EXPECT_TRUE(watch.CPuzzle::IsSolved()) << "before the lever swings back";
    EXPECT_EQ(world.node.GetNodeTag("puz_watch"), 1);
    world.Run(1.0f);
    ExpectHandsShow(kZero);
    EXPECT_EQ(world.Wins(), 1);

    // The dial still turns after the win, but coming back to 0 does not win again.
    world.Script("action switch_down 1");
    world.Run(0.8f);
    world.Script("action switch_up 1");
    world.Run(1.0f);
    EXPECT_EQ(Positions(watch), kZero);
    EXPECT_EQ(world.Wins(), 1);
    world.Leave();
    EXPECT_EQ(world.Block(Number()), std::vector<uint8_t>(kPuzzleBlockSize, 0));
}

TEST_F(WatchTest, TheBoardIsSavedAndAHandCaughtMidTurnComesBackOnItsMark) {
    const std::vector<int> start = {3, 0, 5, 0, 0, 0, 11, 0, 2};
    Enter(Block(start, {2, 7}));
    world.Script("action switch_up 2"); // hands 3 and 2 anticlockwise
    world.Run(0.15f);
    const float between = Object("3_hand")->m_vRot[0].z * kDegrees;
    EXPECT_GT(between, 120.0f);
    EXPECT_LT(between, 150.0f);
    world.Leave();
    world.base.loop.ClearEvents(); // the lever's lines wait on sprites that are gone
    std::vector<uint8_t> expected = Block({3, 11, 4, 0, 0, 0, 11, 0, 2}, {2, 7});
    const std::vector<uint8_t> saved = world.Block(Number());
    // Hands 2 and 3 were saved with their in-between angles; the rest as laid out.
    for (int hand : {2, 3})
        std::copy_n(saved.begin() + 6 * (hand - 1) + 2, 4, expected.begin() + 6 * (hand - 1) + 2);
    expected.resize(kPuzzleBlockSize);
    EXPECT_EQ(saved, expected);

    CAppPuzzleWatch& again = Enter(saved);
    EXPECT_EQ(Positions(again), (std::vector<int>{3, 11, 4, 0, 0, 0, 11, 0, 2}));
    EXPECT_EQ(LitLights(again), (std::vector<int>{2, 7}));
    ExpectHandsShow({3, 11, 4, 0, 0, 0, 11, 0, 2});
    EXPECT_FLOAT_EQ(Object("2_lights")->m_fFadeTarget, 1.0f);
    world.Script("action switch_down 2");
    world.Run(0.8f);
    ExpectHandsShow({3, 0, 5, 0, 0, 0, 11, 0, 2});
}

TEST_F(WatchTest, TheScrambleNeverLeavesEveryHandAtZero) {
    // A fresh board and a damaged block (a position off the dial) are scrambled alike.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        SeedRandom(seed);
        CAppPuzzleWatch& watch =
            Enter(seed % 2 ? std::vector<uint8_t>{} : Block({12, 0, 0, 0, 0, 0, 0, 0, 0}));
        const std::vector<int> positions = Positions(watch);
        EXPECT_NE(positions, kZero);
        for (int p : positions) {
            EXPECT_GE(p, 0);
            EXPECT_LE(p, 11);
        }
        world.Run(0.02f);
        ExpectHandsShow(positions);
        world.Leave();
        world.SetBlock(Number(), {});
    }
    CAppPuzzleWatch& watch = Enter(Block(kZero, {3}));
    world.Script("action reset");
    EXPECT_NE(Positions(watch), kZero);
    EXPECT_EQ(LitLights(watch), std::vector<int>{3}) << "reset leaves the lights";
}

} // namespace
