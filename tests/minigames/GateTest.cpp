/*
 * Tests the gate mini-game against the shared gate scene. The fixture's Enter leaves any earlier
 * gate so it saves, writes a given arrangement into the gate's block and enters afresh; tests then
 * turn rings with "action" commands, let time run, and compare the model read through JewelAt with
 * the jewel sprites, ring angles, the win tag and the saved block. Random is seeded in the
 * constructor so a fresh scramble is the same on every run.
 */
#include "GameTestWorld.h"
#include "MiniGameScenes.h"

#include "core/Random.h"
#include "game/AppPuzzleGate.h"
#include "scene/Obj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

namespace {

constexpr int kJewels = CAppPuzzleGate::kJewels;

using Arrangement = std::vector<int>; // the jewel id in each setting

// The shared gate scene: jewel N stands in setting N - 1, and the jewels of settings 2, 3, 4 and 9 are the
// yellow ones, so the scene file's arrangement is solved.
int SettingX(int setting) {
    // Settings lie 45 apart across and cycle through four rows 35 apart: setting 9 sits at (705,
    // 235).
    return 300 + 45 * setting;
}
int SettingY(int setting) {
    return 200 + 35 * (setting % 4);
}

Arrangement Authored() {
    // The identity arrangement, jewel s in setting s: the solved one the scene file holds.
    Arrangement arrangement(kJewels);
    std::iota(arrangement.begin(), arrangement.end(), 0);
    return arrangement;
}

// Ring 1 turned clockwise once: every jewel one setting on, the last back to the first.
Arrangement Ring1TurnedClockwise() {
    // Setting 0 holds jewel 5 and settings 1 to 5 hold jewels 0 to 4, so ring 1 carries settings 0
    // to 5 and one counter-clockwise turn of it solves the gate.
    return {5, 0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12};
}

// Each id becomes four bytes, low byte first: id 5 gives 05 00 00 00, and the 13 ids of
// Ring1TurnedClockwise give 52 bytes, which SetBlock pads with zeros.
std::vector<uint8_t> Block(const Arrangement& arrangement) {
    std::vector<uint8_t> block;
    for (int id : arrangement)
        for (int shift = 0; shift < 32; shift += 8)
            block.push_back(uint8_t(uint32_t(id) >> shift));
    return block;
}

class GateTest : public ::testing::Test {
protected:
    GateTest() { SeedRandom(11); }

    CAppPuzzleGate& Enter(const Arrangement& saved = {}) {
        // Before SetBlock, so the earlier gate's save cannot overwrite the arrangement written
        // next.
        world.Leave(); // saves the gate entered before
        if (!saved.empty())
            world.SetBlock(Number(), Block(saved));
        world.Enter(MiniGameScenes::Gate(world).Done());
        CAppPuzzleGate* gate = world.Puzzle<CAppPuzzleGate>();
        EXPECT_NE(gate, nullptr);
        return *gate;
    }
    static int16_t Number() { return GameTestWorld::NumberOf("puz_gate"); }
    Arrangement Model(const CAppPuzzleGate& gate) {
        Arrangement arrangement;
        for (int s = 0; s < kJewels; ++s)
            arrangement.push_back(gate.JewelAt(s));
        return arrangement;
    }
    CObj* Jewel(int id) {
        // Jewel ids count from 0 but labels from 1: jewel 0 is "1_jewel".
        return world.Scene()->FindObjectByLabel((std::to_string(id + 1) + "_jewel").c_str());
    }
    CObj* Ring(int r) { return world.Scene()->FindObjectByLabel((std::to_string(r) + "_ring").c_str()); }
    void ExpectJewelsOnTheirSettings(const CAppPuzzleGate& gate) {
        for (int s = 0; s < kJewels; ++s) {
            EXPECT_EQ(Jewel(gate.JewelAt(s))->m_vPos.x, SettingX(s)) << s;
            EXPECT_EQ(Jewel(gate.JewelAt(s))->m_vPos.y, SettingY(s)) << s;
        }
    }
    void Turn(const std::string& command, int ring) {
        world.Script(("action " + command + " " + std::to_string(ring)).c_str());
        world.Run(1.1f);
    }

    GameTestWorld world;
};

TEST_F(GateTest, AFreshGateIsNeverSolvedAndComesBackFromItsBlock) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        SeedRandom(seed);
        CAppPuzzleGate& gate = Enter();
        EXPECT_FALSE(gate.IsSolved());
        const Arrangement arrangement = Model(gate);
        EXPECT_TRUE(std::is_permutation(arrangement.begin(), arrangement.end(), Authored().begin()));
        ExpectJewelsOnTheirSettings(gate);
        world.Leave();
        std::vector<uint8_t> expected = Block(arrangement);
        expected.resize(kPuzzleBlockSize);
        EXPECT_EQ(world.Block(Number()), expected) << "13 jewel ids as int32 little-endian";

        CAppPuzzleGate& again = Enter();
        EXPECT_EQ(Model(again), arrangement);
        ExpectJewelsOnTheirSettings(again);
        world.Leave();
        // Zeroes the block before the next seed, so the arrangement just checked is not loaded
        // again.
        world.SetBlock(Number(), {});
    }
}

// The mixed-case "Rotate_Ring_CW" shows the command name is matched without regard to case.
TEST_F(GateTest, ATurnCarriesTheRingsJewelsAlongItsSettingsInItsOrder) {
    // Ring 2 carries settings 4, 3, 9, 8, 7, 6 in that order; ring 3 carries 2, 12, 11, 10, 9, 3.
    const struct {
        const char* command;
        int ring;
        Arrangement expected;
    } cases[] = {
        {"rotate_ring_cw", 2, {5, 0, 1, 3, 6, 4, 7, 8, 9, 2, 10, 11, 12}},
        {"rotate_ring_ccw", 2, {5, 0, 1, 9, 2, 4, 3, 6, 7, 8, 10, 11, 12}},
        {"Rotate_Ring_CW", 3, {5, 0, 2, 9, 3, 4, 6, 7, 8, 10, 11, 12, 1}},
        {"rotate_ring_ccw", 3, {5, 0, 12, 1, 3, 4, 6, 7, 8, 2, 9, 10, 11}},
    };
    // Traced for the first case: ring 2 clockwise moves each of its jewels to the next setting in
    // its order, so setting 4's jewel 3 goes to setting 3, setting 3's jewel 2 to setting 9, and
    // setting 6's jewel 6 back round to setting 4.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.command + std::to_string(test.ring));
        // Every case starts from the same saved arrangement: the case before is saved by Enter's
        // Leave and then overwritten.
        CAppPuzzleGate& gate = Enter(Ring1TurnedClockwise());
        Turn(test.command, test.ring);
        EXPECT_EQ(Model(gate), test.expected);
        ExpectJewelsOnTheirSettings(gate);
    }
}

TEST_F(GateTest, OppositeTurnsAndSixTurnsBringEveryJewelBack) {
    CAppPuzzleGate& gate = Enter(Ring1TurnedClockwise());
    // A counter-clockwise turn undoes a clockwise one; a ring carries six settings, so six turns
    // one way bring it all the way round.
    for (int ring = 1; ring <= 3; ++ring) {
        Turn("rotate_ring_cw", ring);
        Turn("rotate_ring_ccw", ring);
        EXPECT_EQ(Model(gate), Ring1TurnedClockwise()) << ring;
        for (int i = 0; i < 6; ++i)
            Turn("rotate_ring_ccw", ring);
        EXPECT_EQ(Model(gate), Ring1TurnedClockwise()) << ring;
    }
    ExpectJewelsOnTheirSettings(gate);
}

TEST_F(GateTest, TheRingTurnsASixthAboutItsCentreWhileTheJewelsGlideOnACurve) {
    Enter(Ring1TurnedClockwise());
    CObj* ring = Ring(2);
    // Starts ring 2 at 30 degrees, in radians (57.295776 degrees to a radian), to show a turn adds
    // to the angle it finds rather than setting a fixed one.
    ring->m_vRot[0].z = 30.0f / 57.295776f;
    world.Script("action rotate_ring_cw 2");
    EXPECT_FLOAT_EQ(ring->m_vPivot[0].x, 102);
    EXPECT_FLOAT_EQ(ring->m_vPivot[0].y, 90);
    // Jewel 4 goes from setting 4 to setting 3: on a straight line it would keep to the line between them.
    world.Run(0.5f);
    const CObj* jewel = Jewel(3);
    // Perpendicular distance of jewel 4 from the line from setting 4 (480, 200) to setting 3 (435,
    // 305): the cross product of its offset with that line, over the line's length.
    const float dx = float(SettingX(3) - SettingX(4)), dy = float(SettingY(3) - SettingY(4));
    const float offLine =
        std::fabs((jewel->m_vPos.x - SettingX(4)) * dy - (jewel->m_vPos.y - SettingY(4)) * dx) /
        std::hypot(dx, dy);
    EXPECT_GT(offLine, 8.0f) << "bent, not straight";
    world.Run(0.6f);
    // 30 degrees plus a sixth of a turn, 60, gives 90; the counter-clockwise turn below takes it
    // back to 30.
    EXPECT_NEAR(ring->m_vRot[0].z * 57.295776f, 90.0f, 0.01f);
    world.Script("action rotate_ring_ccw 2");
    world.Run(1.1f);
    EXPECT_NEAR(ring->m_vRot[0].z * 57.295776f, 30.0f, 0.01f);
}

TEST_F(GateTest, TheWinTestFollowsATurnBySecond) {
    CAppPuzzleGate& gate = Enter(Ring1TurnedClockwise());
    world.Script("action test");
    // The arrangement is still one turn from solved, so this test does not win.
    EXPECT_FALSE(gate.CPuzzle::IsSolved());
    world.Script("action rotate_ring_ccw 1");
    // IsSolved on the gate already reports the turned arrangement, while CPuzzle::IsSolved stays
    // false until the test a second later.
    EXPECT_TRUE(gate.IsSolved());
    world.Run(0.9f);
    EXPECT_FALSE(gate.CPuzzle::IsSolved()) << "the test comes a second after the turn";
    world.Run(0.2f);
    EXPECT_TRUE(gate.CPuzzle::IsSolved());
    EXPECT_EQ(world.node.GetNodeTag("puz_gate"), 1);

    // Turns still work after the win; turning back to the yellow centre is no second win.
    Turn("rotate_ring_cw", 1);
    Turn("rotate_ring_ccw", 1);
    EXPECT_EQ(world.Wins(), 1);
    world.Leave();
    EXPECT_EQ(world.Block(Number()), std::vector<uint8_t>(kPuzzleBlockSize, 0));
}

TEST_F(GateTest, CommandsWithoutADirectionOrWithARingOffTheGateDoNothing) {
    CAppPuzzleGate& gate = Enter(Ring1TurnedClockwise());
    // No direction, rings 0 and 4 outside 1 to 3, and a ring that is not a number.
    for (const char* line : {"action rotate_ring 1", "action rotate_ring_cw 0", "action rotate_ring_ccw 4",
                             "action rotate_ring_cw x"}) {
        world.Script(line);
        world.Run(1.1f);
        EXPECT_EQ(Model(gate), Ring1TurnedClockwise()) << line;
        EXPECT_FLOAT_EQ(Ring(1)->m_vRot[0].z, 0.0f) << line;
    }
}

TEST_F(GateTest, ABlockThatLosesAJewelStartsAFreshGate) {
    Arrangement twice = Ring1TurnedClockwise();
    // Id 8 now stands in settings 7 and 8 and id 7 is lost; below, id 13 lies past the last id,
    // 12.
    twice[7] = twice[8];
    Arrangement beyond = Ring1TurnedClockwise();
    beyond[12] = 13;
    for (const Arrangement& saved : {twice, beyond}) {
        CAppPuzzleGate& gate = Enter(saved);
        const Arrangement arrangement = Model(gate);
        EXPECT_TRUE(std::is_permutation(arrangement.begin(), arrangement.end(), Authored().begin()));
        EXPECT_FALSE(gate.IsSolved());
    }
}

// The gate needs four yellow jewels for its centre and at least one of another colour to scramble: with
// fewer it can never be opened, with every jewel yellow it starts open. Either is refused with a word in the
// log, and the progress saved before stays as it was.
TEST_F(GateTest, AGateWithFewerThanFourYellowJewelsOrOnlyYellowOnesIsRefused) {
    std::vector<uint8_t> saved = Block(Ring1TurnedClockwise());
    saved.resize(kPuzzleBlockSize);
    for (const std::vector<int>& yellow : {std::vector<int>{2, 3, 4}, std::vector<int>{}, Authored()}) {
        SCOPED_TRACE(yellow.size());
        world.SetBlock(Number(), saved);
        world.Enter(MiniGameScenes::Gate(world, yellow).Done());
        EXPECT_TRUE(world.Logged("puz_gate: "));
        world.Script("action rotate_ring_cw 1");
        world.Run(1.1f);
        world.Script("action test");
        EXPECT_FLOAT_EQ(Ring(1)->m_vRot[0].z, 0.0f) << "nothing turns";
        EXPECT_EQ(world.node.GetNodeTag("puz_gate"), 0);
        world.Leave();
        EXPECT_EQ(world.Block(Number()), saved);
        // Clears the log so the next iteration's Logged check sees only its own entry.
        world.base.log.Clear();
    }
}

} // namespace
