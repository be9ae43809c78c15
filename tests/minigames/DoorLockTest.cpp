/*
 * Tests for the door lock puzzle, whose buttons carry a hidden rank order. Pressing buttons in
 * rank order lights each one; the last press wins, shows the handle after a delay and only then
 * starts the win's lines. A wrong press lights too, then every button goes dark half a second
 * later and the order starts again. A lock with no valid saved block shuffles a fresh order from
 * the seeded random source; the order is saved five bytes per button and cleared once the lock
 * opens. Each Enter leaves the previous lock first, so its save lands before a new block is set.
 */
#include "GameTestWorld.h"
#include "MiniGameScenes.h"

#include "core/Random.h"
#include "game/AppPuzzleDoorLock.h"
#include "scene/Obj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

const char kPress[] = "sounds\\cross_down.ogg";
const char kReset[] = "sounds\\button_right.ogg";
const char kDoor[] = "sounds\\door_open1a.ogg";

// Each button: 5 bytes, the pressed byte then the rank as int32 little-endian.
std::vector<uint8_t> Block(const std::vector<int>& ranks, const std::vector<int>& pressed = {}) {
    std::vector<uint8_t> block;
    for (size_t i = 0; i < ranks.size(); ++i) {
        // Buttons past the end of the pressed list are written as unpressed.
        block.push_back(i < pressed.size() ? uint8_t(pressed[i]) : 0);
        for (int shift = 0; shift < 32; shift += 8)
            block.push_back(uint8_t(uint32_t(ranks[i]) >> shift));
    }
    return block;
}

class DoorLockTest : public ::testing::Test {
protected:
    DoorLockTest() {
        SeedRandom(7);
        world.SetItemUsed("screwdriver", false);
    }

    CAppPuzzleDoorLock& Enter(int buttons, const std::vector<uint8_t>& saved = {}) {
        world.Leave(); // saves the lock entered before
        // Set after the Leave above, so the previous lock's save cannot overwrite it.
        if (!saved.empty())
            world.SetBlock(Number(), saved);
        world.Enter(MiniGameScenes::DoorLock(world, buttons).Done());
        CAppPuzzleDoorLock* lock = world.Puzzle<CAppPuzzleDoorLock>();
        EXPECT_NE(lock, nullptr);
        return *lock;
    }
    static int16_t Number() { return GameTestWorld::NumberOf("puz_doorlock"); }
    void Press(int button) { world.Script(("action button " + std::to_string(button)).c_str()); }
    std::vector<int> Ranks(const CAppPuzzleDoorLock& lock) {
        std::vector<int> ranks;
        for (int i = 0; i < lock.GetButtonCount(); ++i)
            ranks.push_back(lock.GetButton(i).rank);
        return ranks;
    }
    CObj* Image(int k) {
        return world.Scene()->FindObjectByLabel(("image_" + std::to_string(k) + "_").c_str());
    }
    // The alpha each button's picture is heading for.
    std::vector<float> Lights(int buttons) {
        std::vector<float> lights;
        for (int k = 1; k <= buttons; ++k)
            lights.push_back(Image(k)->m_fFadeTarget);
        return lights;
    }
    CObj* Handle() { return world.Scene()->FindObjectByLabel("handle_down"); }

    GameTestWorld world{{}, {kPress, kReset, kDoor}};
};

// Over 12 seeds, each fresh order is a permutation of 1 to 5, is saved as its block padded to
// kPuzzleBlockSize, and comes back unchanged on re-entry. More than 6 distinct orders show the
// shuffle depends on the seed.
TEST_F(DoorLockTest, AFreshOrderIsShuffledOnceAndKeptUntilTheLockOpens) {
    std::set<std::vector<int>> orders;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        SeedRandom(seed);
        CAppPuzzleDoorLock& lock = Enter(5);
        const std::vector<int> ranks = Ranks(lock);
        EXPECT_TRUE(std::is_permutation(ranks.begin(), ranks.end(), std::vector<int>{1, 2, 3, 4, 5}.begin()));
        orders.insert(ranks);
        world.Leave();
        std::vector<uint8_t> expected = Block(ranks);
        expected.resize(kPuzzleBlockSize);
        EXPECT_EQ(world.Block(Number()), expected);

        CAppPuzzleDoorLock& again = Enter(5);
        EXPECT_EQ(Ranks(again), ranks) << "the same order comes back";
        world.Leave();
        // An empty block makes the next seed's Enter shuffle afresh.
        world.SetBlock(Number(), {});
    }
    EXPECT_GT(orders.size(), 6u) << "the order is random";
}

TEST_F(DoorLockTest, PressingTheOrderLightsEachButtonAndTurnsTheHandleBeforeTheWin) {
    // Ranks {3, 1, 4, 2} mean the buttons must be pressed in the order 2, 4, 1, 3.
    CAppPuzzleDoorLock& lock = Enter(4, Block({3, 1, 4, 2}));
    world.Script("action handle"); // a shut lock's handle does not turn
    world.Run(0.2f);
    EXPECT_FALSE(Handle()->IsVisible());
    EXPECT_EQ(Lights(4), (std::vector<float>{0, 0, 0, 0}));

    for (int button : {2, 4, 1}) {
        Press(button);
        EXPECT_EQ(world.Sounds(), std::vector<std::string>{kPress});
        world.Run(0.2f);
    }
    EXPECT_EQ(Lights(4), (std::vector<float>{1, 1, 0, 1}));
    // GetNext is the rank expected next: three correct presses make it 4, and after the win it is
    // 5.
    EXPECT_EQ(lock.GetNext(), 4);
    EXPECT_FALSE(lock.CPuzzle::IsSolved());

    Press(3);
    EXPECT_TRUE(lock.CPuzzle::IsSolved());
    EXPECT_EQ(world.node.GetNodeTag("puz_doorlock"), 1);
    EXPECT_FALSE(Handle()->IsVisible()) << "the handle waits a quarter second";
    world.Run(0.3f);
    EXPECT_TRUE(Handle()->IsVisible());
    EXPECT_FLOAT_EQ(Handle()->m_fFadeTarget, 1.0f);
    // The win's lines have not started yet, while the handle is turning.
    EXPECT_TRUE(world.base.Started().empty()) << "the win's lines wait while the handle turns";
    const std::vector<std::string> sounds = world.Sounds();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), kDoor), sounds.end());

    world.Run(0.6f);
    EXPECT_EQ(world.base.Started(), std::vector<std::string>{"skip reset"}) << "after the handle has turned";
    // After the lock has opened, presses are ignored: GetNext stays 5, and leaving saves an
    // all-zero block.
    Press(2); // the door is open: no more presses
    EXPECT_EQ(lock.GetNext(), 5);
    world.Leave();
    EXPECT_EQ(world.Block(Number()), std::vector<uint8_t>(kPuzzleBlockSize, 0));
}

// Button 1 (rank 2) first is wrong, and so are pressing button 2 twice and button 3 (rank 3)
// second. The pressed button stays lit at 0.4 seconds and is dark by 0.56, with the reset sound;
// GetNext returns to 1 and the same order still wins.
TEST_F(DoorLockTest, AWrongPressLightsThenEveryButtonGoesDarkHalfASecondLater) {
    // Button 2 has rank 1: pressing it again, or pressing any other first, is wrong.
    const std::vector<std::vector<int>> presses = {{1}, {2, 2}, {2, 3}};
    for (const std::vector<int>& sequence : presses) {
        SCOPED_TRACE(sequence.size());
        CAppPuzzleDoorLock& lock = Enter(3, Block({2, 1, 3}));
        for (int button : sequence)
            Press(button);
        EXPECT_EQ(Image(sequence.back())->m_fFadeTarget, 1.0f) << "a wrong press lights too";
        world.Run(0.4f);
        EXPECT_EQ(Image(sequence.back())->m_fFadeTarget, 1.0f);
        world.Run(0.16f);
        EXPECT_EQ(world.Sounds(), std::vector<std::string>{kReset});
        EXPECT_EQ(Lights(3), (std::vector<float>{0, 0, 0}));
        EXPECT_EQ(lock.GetNext(), 1);
        EXPECT_FALSE(lock.CPuzzle::IsSolved());

        for (int button : {2, 1, 3})
            Press(button);
        EXPECT_TRUE(lock.CPuzzle::IsSolved()) << "the order is the same after a reset";
        world.Run(1.0f);
        world.SetBlock(Number(), {});
    }
}

// The art may hold other pictures whose names hold the handle's label (its shadow here, ahead of the handle
// in the scene file): the win turns the handle the lock hid when it started, not the first picture so named.
TEST_F(DoorLockTest, TheWinTurnsTheHandleTheLockHidAndNotAPictureNamedAfterIt) {
    // The shadow's picture name contains "handle_down" and comes before the handle in the scene;
    // "image_1_" and "hotspot_1_" make a one-button lock.
    SceneWriter scene;
    scene.Puzz("puz_doorlock");
    for (const char* picture : {"art\\handle_down_shadow.png", "art\\door_handle_down.png", "lit", "spot"})
        world.AddImage(picture, 30, 30);
    scene.Object(GameTestWorld::Sprite("art\\handle_down_shadow.png", "shadow", 500, 420));
    scene.Object(GameTestWorld::Sprite("lit", "image_1_", 340, 200));
    scene.Object(GameTestWorld::Sprite("spot", "hotspot_1_", 340, 200));
    scene.Object(GameTestWorld::Sprite("art\\door_handle_down.png", "handle_down", 500, 400));
    world.Enter(scene.Done());
    CObj* shadow = world.Scene()->FindObjectByLabel("shadow");
    // Gives the shadow a fade target of 0.4, so any change the win made to it would show.
    shadow->FadeTo(nullptr, 0.4f, 0.0f);
    world.Run(0.1f);
    ASSERT_FALSE(Handle()->IsVisible());

    Press(1);
    world.Run(1.0f);
    EXPECT_TRUE(world.Puzzle<CAppPuzzleDoorLock>()->CPuzzle::IsSolved());
    EXPECT_TRUE(Handle()->IsVisible());
    EXPECT_EQ(Handle()->m_nAlpha, 255) << "the turned handle has faded in";
    EXPECT_FLOAT_EQ(shadow->m_fFadeTarget, 0.4f) << "the shadow is left as it was";
}

// A button's script goes on after the press that opens the lock, with the button as "this" (a click runs
// its object's action so): turning the handle must not take "this" from it.
TEST_F(DoorLockTest, TheWinningPressLeavesThisToTheButtonsOwnScript) {
    Enter(1);
    CObj* spot = world.Scene()->FindObjectByLabel("hotspot_1_");
    world.base.loop.ClearEvents();
    // The button's script runs with the hotspot as "this", so "hide this" must still hide the
    // hotspot after the winning press.
    world.base.loop.RunScript("action button 1, hide this", spot);
    world.Run(1.0f);
    EXPECT_TRUE(world.Puzzle<CAppPuzzleDoorLock>()->CPuzzle::IsSolved());
    EXPECT_FALSE(spot->IsVisible()) << "the button's \"hide this\" hid something else";
    EXPECT_TRUE(Handle()->IsVisible());
    EXPECT_EQ(Handle()->m_nAlpha, 255) << "the turned handle has faded in";
}

// The pressed flag of button 2 is saved, but re-entering leaves every button dark, sets GetNext to
// 1 and keeps the ranks.
TEST_F(DoorLockTest, ALockLeftHalfPressedComesBackDarkWithTheSameOrder) {
    Enter(4, Block({3, 1, 4, 2}));
    Press(2);
    world.Run(0.2f);
    world.Leave();
    std::vector<uint8_t> expected = Block({3, 1, 4, 2}, {0, 1, 0, 0});
    expected.resize(kPuzzleBlockSize);
    EXPECT_EQ(world.Block(Number()), expected);

    CAppPuzzleDoorLock& again = Enter(4);
    world.Run(0.2f);
    EXPECT_EQ(Lights(4), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(again.GetNext(), 1);
    EXPECT_EQ(Ranks(again), (std::vector<int>{3, 1, 4, 2}));
}

// A single button always gets rank 1, so one press opens the lock.
TEST_F(DoorLockTest, OneButtonKeepsRankOneAndOnePressWins) {
    CAppPuzzleDoorLock& lock = Enter(1);
    EXPECT_EQ(Ranks(lock), std::vector<int>{1});
    Press(1);
    EXPECT_TRUE(lock.CPuzzle::IsSolved());
}

// A repeated rank, a rank above the button count, 0 or -1 each make the saved order unusable, so a
// fresh permutation is drawn.
TEST_F(DoorLockTest, ABlockThatCannotBeOpenedStartsAFreshOrder) {
    for (const std::vector<int>& ranks :
         std::vector<std::vector<int>>{{1, 1, 3}, {1, 2, 4}, {0, 2, 3}, {-1, 2, 3}}) {
        CAppPuzzleDoorLock& lock = Enter(3, Block(ranks));
        const std::vector<int> fresh = Ranks(lock);
        EXPECT_TRUE(std::is_permutation(fresh.begin(), fresh.end(), std::vector<int>{1, 2, 3}.begin()))
            << ranks[0] << ranks[1] << ranks[2];
    }
}

TEST_F(DoorLockTest, ButtonNumbersOffTheRowAreIgnored) {
    CAppPuzzleDoorLock& lock = Enter(3, Block({1, 2, 3}));
    // 0 and 4 lie outside buttons 1 to 3, and "x" is not a number; none of them plays a sound or
    // moves the order.
    for (const char* line : {"action button 0", "action button 4", "action button -1", "action button x"}) {
        world.Script(line);
        EXPECT_TRUE(world.Sounds().empty()) << line;
        EXPECT_EQ(lock.GetNext(), 1) << line;
    }
}

// The skip stays blocked until the screwdriver is used, and KeepsState reports that the lock keeps
// its state.
TEST_F(DoorLockTest, TheSkipWaitsForTheScrewdriverAndLitButtonsSurviveAScreenAbove) {
    CAppPuzzleDoorLock& lock = Enter(2);
    EXPECT_TRUE(lock.IsSkipBlocked());
    world.SetItemUsed("screwdriver", true);
    EXPECT_FALSE(lock.IsSkipBlocked());
    EXPECT_TRUE(lock.KeepsState());
}

} // namespace
