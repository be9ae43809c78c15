#include "GameTestWorld.h"
#include "MiniGameScenes.h"

#include "game/AppPuzzleWires.h"
#include "scene/Obj.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

const char kDrop[] = "sounds\\switch2.ogg";

// Switch k lights light kLightOf[k - 1]; thrown in light order the switches go 2, 5, 1, 3, 7, 6, 8, 4.
const std::vector<int> kLightOf = {3, 1, 4, 8, 2, 6, 5, 7};
const std::vector<int> kWinningOrder = {2, 5, 1, 3, 7, 6, 8, 4};

std::vector<uint8_t> Block(const std::vector<int>& on, int expected) {
    std::vector<uint8_t> block(on.begin(), on.end());
    for (int shift = 0; shift < 32; shift += 8)
        block.push_back(uint8_t(uint32_t(expected) >> shift));
    return block;
}

class WiresTest : public ::testing::Test {
protected:
    CAppPuzzleWires& Enter(const std::vector<uint8_t>& saved = {}) {
        world.Leave();
        if (!saved.empty())
            world.SetBlock(Number(), saved);
        world.Enter(MiniGameScenes::Wires(world, kLightOf).Done());
        CAppPuzzleWires* wires = world.Puzzle<CAppPuzzleWires>();
        EXPECT_NE(wires, nullptr);
        return *wires;
    }
    static int16_t Number() { return GameTestWorld::NumberOf("puz_wires"); }
    void Throw(int k) { world.Script(("action switch " + std::to_string(k)).c_str()); }
    CObj* Object(const std::string& label) { return world.Scene()->FindObjectByLabel(label.c_str()); }
    // What switch k shows: the target alphas of its light, green, red, left and right pictures.
    std::vector<float> Shown(int k) {
        const std::string n = std::to_string(k);
        std::vector<float> alphas;
        for (const std::string& label : {std::to_string(kLightOf[k - 1]) + "_light", n + "_green_on",
                                         n + "_red_on", n + "_switch_left", n + "_switch_right"})
            alphas.push_back(Object(label)->m_fFadeTarget);
        return alphas;
    }
    std::vector<int> OnFlags(const CAppPuzzleWires& wires) {
        std::vector<int> on;
        for (int k = 1; k <= 8; ++k)
            on.push_back(wires.GetSwitch(k).on);
        return on;
    }

    GameTestWorld world{std::initializer_list<const char*>{}, {kDrop}};
    const std::vector<float> kOn = {1, 1, 0, 1, 0}, kOff = {0, 0, 1, 0, 1};
};

TEST_F(WiresTest, ThrowingTheSwitchesInLightOrderWinsOnTheEighth) {
    CAppPuzzleWires& wires = Enter();
    for (int k = 1; k <= 8; ++k)
        EXPECT_EQ(Shown(k), kOff);
    for (size_t i = 0; i < kWinningOrder.size(); ++i) {
        EXPECT_FALSE(wires.CPuzzle::IsSolved());
        Throw(kWinningOrder[i]);
        world.Run(0.6f);
        EXPECT_EQ(wires.GetExpected(), int(i) + 2);
        EXPECT_EQ(Shown(kWinningOrder[i]), kOn) << "switch " << kWinningOrder[i];
    }
    EXPECT_TRUE(wires.CPuzzle::IsSolved());
    EXPECT_EQ(world.node.GetNodeTag("puz_wires"), 1);
    EXPECT_TRUE(world.Sounds().empty());
    world.Leave();
    EXPECT_EQ(world.Block(Number()), std::vector<uint8_t>(kPuzzleBlockSize, 0))
        << "a solved board keeps no block";
}

TEST_F(WiresTest, AWrongSwitchDropsEveryLitSwitchOneByOneWithASound) {
    CAppPuzzleWires& wires = Enter();
    for (int k : {2, 5, 1})
        Throw(k);
    Throw(8); // light 7 out of turn
    EXPECT_EQ(wires.GetExpected(), 1);
    EXPECT_EQ(OnFlags(wires), std::vector<int>(8, 0)) << "the model drops back at once";

    // Switches 1, 2, 5 and 8 go dark in switch order, half a second apart, each with the sound. Time is
    // counted in steps of 0.05 s.
    const std::vector<int> dropOrder = {1, 2, 5, 8};
    std::vector<int> darkAt(9, -1);
    int soundsStarted = 0;
    bool soundWasPlaying = false;
    for (int step = 1; step < 60; ++step) {
        world.Run(0.05f);
        const bool playing = !world.Sounds().empty();
        soundsStarted += playing && !soundWasPlaying;
        soundWasPlaying = playing;
        for (int k : dropOrder)
            if (darkAt[k] < 0 && Shown(k) == kOff)
                darkAt[k] = step;
    }
    EXPECT_EQ(soundsStarted, 4);
    // Each drop waits half a second, then its sound and fades start an interpreter frame or two later.
    int previous = 0;
    for (int k : dropOrder) {
        EXPECT_GE(darkAt[k] - previous, 10) << "switch " << k;
        EXPECT_LT(darkAt[k] - previous, 14) << "switch " << k;
        previous = darkAt[k];
    }

    Throw(1); // light 3 is no longer next
    EXPECT_EQ(wires.GetExpected(), 1);
    world.Run(1.5f);
    Throw(2);
    EXPECT_EQ(wires.GetExpected(), 2);
}

TEST_F(WiresTest, ThrowsOfALitSwitchOrOutsideTheBoardOrAfterTheWinAreIgnored) {
    CAppPuzzleWires& wires = Enter();
    Throw(2);
    for (const char* argument : {"2", "0", "9", "-1", "x"}) {
        SCOPED_TRACE(argument);
        world.Script((std::string("action switch ") + argument).c_str());
        EXPECT_EQ(wires.GetExpected(), 2);
        EXPECT_EQ(OnFlags(wires), (std::vector<int>{0, 1, 0, 0, 0, 0, 0, 0}));
    }
    world.Run(1.0f);
    EXPECT_TRUE(world.Sounds().empty());

    for (size_t i = 1; i < kWinningOrder.size(); ++i)
        Throw(kWinningOrder[i]);
    ASSERT_TRUE(wires.CPuzzle::IsSolved());
    const std::vector<int> before = OnFlags(wires);
    world.Script("action switch 1");
    EXPECT_EQ(OnFlags(wires), before);
    EXPECT_EQ(wires.GetExpected(), 9);
}

TEST_F(WiresTest, TheBoardIsSavedAndShownAgainAtOnceWithoutSound) {
    Enter();
    for (int k : {2, 5, 1})
        Throw(k);
    world.Run(1.0f);
    world.Leave();
    std::vector<uint8_t> expected = Block({1, 1, 0, 0, 1, 0, 0, 0}, 4);
    expected.resize(kPuzzleBlockSize);
    EXPECT_EQ(world.Block(Number()), expected);

    CAppPuzzleWires& again = Enter(Block({1, 1, 0, 0, 1, 0, 0, 0}, 4));
    world.Script("wait 0"); // anything queued at entry would start here
    for (int k = 1; k <= 8; ++k) {
        EXPECT_EQ(Shown(k), (k == 1 || k == 2 || k == 5) ? kOn : kOff) << "switch " << k;
        EXPECT_FLOAT_EQ(Object(std::to_string(k) + "_red_on")->m_fFadeDuration, 0.0f);
    }
    EXPECT_EQ(again.GetExpected(), 4);
    world.Run(0.1f);
    EXPECT_TRUE(world.Sounds().empty());
    Throw(3);
    EXPECT_EQ(again.GetExpected(), 5);
}

// The switches that are on must be those thrown in turn, the ones whose lights come before the expected
// one: a block saying otherwise would ignore every throw (a board saved "all on" but expecting light 1).
TEST_F(WiresTest, ABlockThatDisagreesWithItselfStartsTheBoardAfresh) {
    const struct {
        const char* what;
        std::vector<uint8_t> block;
    } cases[] = {
        {"expected light 0", Block({1, 1, 1, 0, 0, 0, 0, 0}, 0)},
        {"expected light 10", Block({1, 1, 1, 0, 0, 0, 0, 0}, 10)},
        {"expected light -3", Block({1, 1, 1, 0, 0, 0, 0, 0}, -3)},
        {"every switch on, light 1 expected", Block({1, 1, 1, 1, 1, 1, 1, 1}, 1)},
        {"switch 1 on (light 3), light 2 expected", Block({1, 0, 0, 0, 0, 0, 0, 0}, 2)},
        {"switch 2 off (light 1), light 3 expected", Block({0, 0, 0, 0, 1, 0, 0, 0}, 3)},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        CAppPuzzleWires& wires = Enter(test.block);
        EXPECT_EQ(wires.GetExpected(), 1);
        EXPECT_EQ(OnFlags(wires), std::vector<int>(8, 0));
        Throw(kWinningOrder[0]);
        EXPECT_EQ(wires.GetExpected(), 2) << "the board plays";
        world.Leave();
        world.SetBlock(Number(), {});
        world.base.loop.ClearEvents();
    }
}

// Every light 1 to 8 must be some switch's, or the board could never be won: such a board is refused with a
// word in the log, and the progress saved before stays as it was.
TEST_F(WiresTest, ABoardWhoseLightsCannotAllComeInTurnIsRefused) {
    const struct {
        const char* what;
        std::vector<int> lightOf;
    } cases[] = {
        {"a hot spot naming no light", {3, 1, 4, 8, 2, 6, 5, 0}},
        {"a light no object carries", {3, 1, 4, 8, 2, 6, 5, 9}},
        {"two switches on one light", {3, 1, 4, 8, 2, 6, 5, 5}},
    };
    std::vector<uint8_t> saved = Block({1, 1, 0, 0, 1, 0, 0, 0}, 4);
    saved.resize(kPuzzleBlockSize);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        world.SetBlock(Number(), saved);
        world.Enter(MiniGameScenes::Wires(world, test.lightOf).Done());
        EXPECT_TRUE(world.Logged("puz_wires: "));
        for (int k = 1; k <= 8; ++k)
            Throw(k);
        world.Run(1.0f);
        EXPECT_TRUE(world.Sounds().empty());
        EXPECT_EQ(world.node.GetNodeTag("puz_wires"), 0);
        world.Leave();
        EXPECT_EQ(world.Block(Number()), saved);
        world.base.log.Clear();
    }
}

// A switch shows itself through its own pictures: other pictures whose names hold a light's or a lamp's
// label (a glow drawn round it) are left alone.
TEST_F(WiresTest, AThrowFadesTheSwitchsOwnPicturesAndNotPicturesNamedAfterThem) {
    SceneWriter scene = MiniGameScenes::Wires(world, kLightOf);
    for (const char* label : {"1_light", "2_green_on", "2_red_on"}) {
        const std::string glow = std::string("art\\") + label + "_glow.png";
        world.AddImage(glow.c_str(), 20, 20);
        scene.Object(GameTestWorld::Sprite(glow.c_str(), "glow", 0, 0));
    }
    world.Enter(scene.Done());
    for (int n = 0; CObj* glow = world.Scene()->FindObjectByLabel("glow", int16_t(n)); ++n)
        glow->m_fFadeTarget = 0.5f; // anything a fade would change
    Throw(2);                       // lights light 1
    world.Run(0.6f);
    EXPECT_EQ(Shown(2), kOn);
    for (int n = 0; CObj* glow = world.Scene()->FindObjectByLabel("glow", int16_t(n)); ++n)
        EXPECT_FLOAT_EQ(glow->m_fFadeTarget, 0.5f) << glow->GetName();
}

} // namespace
