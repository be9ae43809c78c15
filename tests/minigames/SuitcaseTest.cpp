/*
 * Drives the three-dial suitcase lock. The scene holds ten digit sprites per dial, named from that
 * dial's pattern, and the puzzle lays them out as a drum: the digit in the window at full height,
 * its neighbours squashed or flattened above and below, and the rest hidden. The script line
 * "action turn N" rolls dial N down one digit. The dial's value changes only when the roll is
 * committed, between 0.59 s and 0.61 s after the turn, and turns sent during a roll are lost. The
 * block holds one byte per dial, the skip stays blocked until node tag fb0_code is set, and
 * reaching kCombination wins once.
 */
#include "GameTestWorld.h"

#include "game/AppPuzzleSuitcase.h"
#include "scene/Obj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Sprite name patterns for dials 0, 1 and 2.
const char* const kPatterns[] = {"lock_%d", "lock1_%d", "lock2_%d"};

std::string DigitName(int dial, int digit) {
    char name[16];
    // Dial 0 with digit 7 gives "lock_7".
    snprintf(name, sizeof name, kPatterns[dial], digit);
    return name;
}

// Where a sprite stands: x, y, vertical scale, shown.
struct Pose {
    float x, y, scaleY;
    bool visible;
    // The defaulted comparison checks floats exactly; scales that may round are compared with
    // EXPECT_FLOAT_EQ instead.
    bool operator==(const Pose&) const = default;
};
// Lets gtest print a pose when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Pose& pose) {
    return out << "(" << pose.x << "," << pose.y << " " << pose.scaleY
               << (pose.visible ? " shown)" : " hidden)");
}

class SuitcaseTest : public ::testing::Test {
protected:
    CAppPuzzleSuitcase& Enter(const std::vector<uint8_t>& saved = {}) {
        world.Leave();
        if (!saved.empty())
            world.SetBlock(Number(), saved);
        SceneWriter scene;
        scene.Puzz("puz_suitcase");
        for (int d = 0; d < 3; ++d)
            for (int k = 0; k < 10; ++k) {
                const std::string name = DigitName(d, k);
                world.AddImage(name.c_str(), 40, 24);
                scene.Object(GameTestWorld::Sprite(name.c_str(), "", 0, 0));
            }
        world.Enter(scene.Done());
        CAppPuzzleSuitcase* lock = world.Puzzle<CAppPuzzleSuitcase>();
        EXPECT_NE(lock, nullptr);
        return *lock;
    }
    static int16_t Number() { return GameTestWorld::NumberOf("puz_suitcase"); }
    CAppPuzzleSuitcase& Lock() { return *world.Puzzle<CAppPuzzleSuitcase>(); }
    // The pose of the sprite found for each digit of the dial.
    std::vector<Pose> Drum(int dial) {
        std::vector<Pose> poses;
        for (int k = 0; k < 10; ++k) {
            CObj* sprite = world.Scene()->FindObject(DigitName(dial, k).data());
            poses.push_back(
                Pose{sprite->m_vPos.x, sprite->m_vPos.y, sprite->m_vScale[0].y, sprite->IsVisible()});
        }
        return poses;
    }
    // What shows: a sprite flattened to nothing shows nothing, hidden or not.
    static std::vector<Pose> Seen(std::vector<Pose> poses) {
        // Sprites of zero height count as unseen, so drums that differ only in whether flattened
        // sprites are hidden compare equal.
        for (Pose& pose : poses)
            pose.visible = pose.visible && pose.scaleY > 0;
        return poses;
    }
    void Turn(int dial, int times = 1) {
        // 0.7 s per turn outlasts the roll, so no turn is lost.
        for (int i = 0; i < times; ++i) {
            world.Script(("action turn " + std::to_string(dial)).c_str());
            world.Run(0.7f);
        }
    }

    // Registers node tag fb0_code, which gates the skip.
    GameTestWorld world{{"fb0_code"}};
};

TEST_F(SuitcaseTest, ATurnRollsTheDrumDownOneDigitAndCountsWhenCommitted) {
    CAppPuzzleSuitcase& lock = Enter();
    const std::vector<Pose> start = Drum(1), start0 = Drum(0);
    // Dial 1 starts at 0: digit 0 is full height at y 421, digit 9 is above at scale 0.65, digit 8
    // is flat at 372, digit 2 is flat below at 472, and digit 5 is hidden.
    EXPECT_EQ(start[0], (Pose{662, 421, 1.0f, true})) << "digit 0 in the window";
    EXPECT_EQ(start[9], (Pose{662, 397, 0.65f, true}));
    EXPECT_EQ(start[8], (Pose{662, 372, 0.0f, true}));
    EXPECT_EQ(start[5], (Pose{662, 297, 1.0f, false}));
    EXPECT_EQ(start[2], (Pose{662, 472, 0.0f, true}));
    // The dials stand 51 px apart, at x 611, 662 and 713.
    EXPECT_EQ(Drum(0)[0].x, 611.0f);
    EXPECT_EQ(Drum(2)[0].x, 713.0f);

    world.Script("action turn 1");
    EXPECT_TRUE(lock.IsRolling());
    world.Run(0.3f);
    for (const char* other : {"action turn 1", "action turn 0", "action turn 2"})
        world.Script(other); // lost while rolling
    world.Run(0.29f);
    EXPECT_EQ(lock.GetValue(1), 0) << "counted only when committed";
    world.Run(0.02f);
    EXPECT_EQ(lock.GetValue(1), 1);
    EXPECT_EQ(lock.GetValue(0), 0);
    EXPECT_EQ(lock.GetValue(2), 0);
    // A value v puts digit (10 - v) % 10 in the window, so value 1 shows 9.
    EXPECT_EQ(lock.GetSlot(1, 0), world.Scene()->FindObject(DigitName(1, 9).data())) << "9 in the window";

    const std::vector<Pose> after = Drum(1);
    for (int digit = 0; digit < 10; ++digit) {
        SCOPED_TRACE(digit);
        // Each digit takes the pose its successor had; digit 9 moves into the window where 0
        // stood.
        const Pose below = start[(digit + 1) % 10]; // each digit stands one slot down, where the next stood
        EXPECT_EQ(after[digit].x, below.x);
        EXPECT_EQ(after[digit].y, below.y);
        EXPECT_FLOAT_EQ(after[digit].scaleY, below.scaleY);
    }
    EXPECT_FALSE(after[2].visible) << "rolled out of sight";
    EXPECT_TRUE(after[8].visible) << "rolled into view";
    EXPECT_EQ(Drum(0), start0) << "other dials untouched";

    // Dials that do not exist are refused.
    for (const char* line : {"action turn 3", "action turn -1"}) {
        world.Script(line);
        EXPECT_FALSE(lock.IsRolling()) << line;
    }
}

TEST_F(SuitcaseTest, TenTurnsBringTheDialBackAndASavedValueShowsTheSameDrumAtOnce) {
    Enter();
    std::vector<Pose> start = Drum(2);
    const std::vector<Pose> start1 = Drum(1);
    Turn(2, 10);
    // Compared through Seen, since after ten turns flattened sprites may differ in their hidden
    // flag.
    EXPECT_EQ(Seen(Drum(2)), Seen(start)) << "ten turns: same value, same drum";
    EXPECT_EQ(Lock().GetValue(2), 0);

    Turn(0, 7);
    Turn(2, 4);
    const std::vector<Pose> rolled0 = Drum(0), rolled2 = Drum(2);
    // Dial 1 is still rolling at 0.2 s, so this turn is not saved.
    world.Script("action turn 1"); // still rolling when the scene closes: not counted
    world.Run(0.2f);
    world.Leave();
    std::vector<uint8_t> expected = {7, 0, 4};
    expected.resize(kPuzzleBlockSize);
    ASSERT_EQ(world.Block(Number()), expected);

    CAppPuzzleSuitcase& again = Enter();
    EXPECT_EQ(again.GetValue(0), 7);
    EXPECT_EQ(again.GetValue(2), 4);
    EXPECT_EQ(Drum(0), rolled0);
    EXPECT_EQ(Drum(2), rolled2);
    // Value 7 puts digit (10 - 7) % 10 = 3 in dial 0's window.
    EXPECT_EQ(again.GetSlot(0, 0), world.Scene()->FindObject(DigitName(0, 3).data()));

    // A dial turns round: a saved value of 10 or more shows the digit the dial comes round to.
    world.Leave();
    // Saved values are taken modulo 10: 17 gives 7, 10 gives 0 and 254 gives 4.
    world.SetBlock(Number(), {17, 10, 254});
    CAppPuzzleSuitcase& wrapped = Enter();
    EXPECT_EQ(wrapped.GetValue(0), 7);
    EXPECT_EQ(wrapped.GetValue(1), 0);
    EXPECT_EQ(wrapped.GetValue(2), 4);
    EXPECT_EQ(Drum(0), rolled0);
    EXPECT_EQ(Drum(1), start1);
    EXPECT_EQ(Drum(2), rolled2);
}

TEST_F(SuitcaseTest, TheCombinationOpensTheLockOnceAndTheSkipWaitsForTheCode) {
    CAppPuzzleSuitcase& lock = Enter();
    EXPECT_TRUE(lock.IsSkipBlocked());
    world.node.SetNodeTag("fb0_code", 1);
    EXPECT_FALSE(lock.IsSkipBlocked());

    for (int d = 0; d < 3; ++d)
        Turn(d, CAppPuzzleSuitcase::kCombination[d] - (d == 2 ? 1 : 0));
    EXPECT_FALSE(lock.CPuzzle::IsSolved());
    Turn(2);
    // The last committed turn solves the lock at once.
    EXPECT_TRUE(lock.CPuzzle::IsSolved());
    EXPECT_EQ(world.node.GetNodeTag("puz_suitcase"), 1);
    world.Run(1.0f);
    EXPECT_EQ(world.Wins(), 1);

    // Another ten turns come back round to the combination and roll normally, with no second win.
    Turn(2, 10); // round again: the dials still roll, the lock does not open twice
    EXPECT_EQ(lock.GetValue(2), CAppPuzzleSuitcase::kCombination[2]);
    world.Run(1.0f);
    EXPECT_EQ(world.Wins(), 1);
    world.Leave();
    // After the win the block is all zeros.
    EXPECT_EQ(world.Block(Number()), std::vector<uint8_t>(kPuzzleBlockSize, 0));
}

} // namespace
