/*
 * Drives the pool puzzle: balls are dragged with OnBeginDrag, OnDragMove and OnDrop onto spots in
 * pockets, and each pocket draws the sum of its balls' numbers as text. For each pocket, Enter
 * builds a text hit area and kSpotsPerPocket spot hit areas named from that pocket's prefix, plus
 * one 40 by 40 sprite per ball at its start. It can also omit one ball or preload a saved block.
 * The tests number balls from 1, while the puzzle indexes them from 0. The block holds each spot's
 * occupant as a two-byte ball index, low byte first and pocket by pocket, with 0xFFFF for an empty
 * spot.
 */
#include "GameTestWorld.h"
#include "HitAreaSprite.h"

#include "game/AppPuzzlePool.h"
#include "platform/TextItem.h"
#include "platform/TextManager.h"
#include "scene/Obj.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char kPickUp[] = "sounds\\poolpickup.ogg";
const char kDrop[] = "sounds\\pooldrop.ogg";
// Pocket prefixes in pocket order; pocket p's text frame and spots use prefix p.
const char* const kPrefixes[] = {"left_top_corner",    "middle_top_middle",    "right_top_corner",
                                 "left_bottom_corner", "middle_bottom_middle", "right_bottom_corner"};

// Spots of 40 by 40 pixels in a row per pocket; the first pocket's second spot overlaps its first.
RECT SpotRect(int pocket, int spot) {
    // Pocket 1's spot 2 spans x 390 to 430. Pocket 0's spot 1 is moved 25 px left to span 120 to
    // 160, which overlaps spot 0's 100 to 140 by 20 px.
    const int left = 100 + 200 * pocket + 45 * spot - (pocket == 0 && spot == 1 ? 25 : 0);
    return RECT{left, 100, left + 40, 140};
}
RECT TextRect(int pocket) {
    // Each pocket's 140 by 40 text frame sits above its spots.
    return RECT{100 + 200 * pocket, 40, 240 + 200 * pocket, 80};
}
// Ball 12 lies over ball 3 on the table.
float StartX(int ball) {
    // Ball 12 at x 220 spans 220 to 260 and covers ball 3's right half (200 to 240).
    return ball == 11 ? 220.0f : float(100 + 50 * ball);
}
constexpr float kStartY = 500;

class PoolTest : public ::testing::Test {
protected:
    // Without the ball of that number, when one is given.
    CAppPuzzlePool& Enter(const std::vector<uint8_t>& saved = {}, int missingBall = 0) {
        world.Leave();
        if (!saved.empty())
            world.SetBlock(Number(), saved);
        SceneWriter scene;
        scene.Puzz("puz_pool");
        world.AddImage("marker", 10, 10);
        for (int p = 0; p < CAppPuzzlePool::kPocketCount; ++p) {
            scene.Object(HitAreaSprite("marker", (std::string(kPrefixes[p]) + "_text").c_str(), TextRect(p)));
            for (int s = 0; s < CAppPuzzlePool::kSpotsPerPocket; ++s)
                scene.Object(
                    HitAreaSprite("marker", (std::string(kPrefixes[p]) + "_spot").c_str(), SpotRect(p, s)));
        }
        for (int b = 0; b < CAppPuzzlePool::kBallCount; ++b) {
            // A missing ball's image and sprite are left out entirely.
            if (b + 1 == missingBall)
                continue;
            const std::string name = "balls\\" + std::to_string(b + 1) + ".png";
            world.AddImage(name.c_str(), 40, 40);
            scene.Object(
                GameTestWorld::Sprite(name.c_str(), "", StartX(b), kStartY, b == 11 ? 300.0f : 100.0f));
        }
        world.Enter(scene.Done());
        CAppPuzzlePool* puzzle = world.Puzzle<CAppPuzzlePool>();
        EXPECT_NE(puzzle, nullptr);
        return *puzzle;
    }
    static int16_t Number() { return GameTestWorld::NumberOf("puz_pool"); }
    CAppPuzzlePool& Puzzle() { return *world.Puzzle<CAppPuzzlePool>(); }
    // Turns a 1-based ball number into the puzzle's 0-based index.
    CObj& Ball(int number) { return *Puzzle().GetBall(number - 1).sprite; }

    bool Lift(int number) {
        CObj& ball = Ball(number);
        // Presses the middle of the 40 by 40 ball.
        return Puzzle().OnBeginDrag(int16_t(ball.m_vPos.x + 20), int16_t(ball.m_vPos.y + 20));
    }
    void DropAt(int x, int y) {
        // The move brings the held ball over the target before the drop; every drop here is
        // expected to be accepted.
        Puzzle().OnDragMove(int16_t(x), int16_t(y));
        EXPECT_TRUE(Puzzle().OnDrop(int16_t(x), int16_t(y)));
    }
    void DropIn(int pocket, int spot) {
        const RECT rect = SpotRect(pocket, spot);
        // Drops 5 px inside the spot's right edge at mid-height. For pocket 0 spot 0 that is (135,
        // 120), which also lies in spot 1, yet with the pocket empty the ball goes to spot 0.
        DropAt(rect.right - 5, rect.top + 20);
    }
    void Move(int number, int pocket, int spot) {
        ASSERT_TRUE(Lift(number));
        DropIn(pocket, spot);
    }
    // The sum drawn in each pocket's frame, in pocket order.
    std::vector<std::string> SumTexts() {
        // Draws the pocket texts, then keeps the items whose frame left and bottom match each
        // pocket's text frame.
        Puzzle().RenderMidLayer();
        std::vector<std::string> texts;
        for (int p = 0; p < CAppPuzzlePool::kPocketCount; ++p)
            for (const auto& item : world.Scene()->GetTextManager().Items())
                if (item->rect.left == TextRect(p).left && item->rect.bottom == TextRect(p).bottom)
                    texts.push_back(item->text);
        return texts;
    }

    GameTestWorld world{std::initializer_list<const char*>{}, {kPickUp, kDrop}};
};

TEST_F(PoolTest, FillingEveryPocketToItsTargetWinsOnTheLastDrop) {
    CAppPuzzlePool& puzzle = Enter();
    EXPECT_EQ(SumTexts(), (std::vector<std::string>{"0", "0", "0", "0", "0", "0"}));
    // One text item per pocket.
    ASSERT_EQ(world.Scene()->GetTextManager().Items().size(), 6u);
    const auto& first = *world.Scene()->GetTextManager().Items()[0];
    EXPECT_EQ(first.font, 4);
    EXPECT_EQ(first.format, TEXT_CENTER | TEXT_VCENTER);
    EXPECT_EQ(first.colour, 0xFFFFFFFFu);
    EXPECT_EQ(first.rect.left, TextRect(0).left);

    // Balls per pocket, with 0 ending a row. The sums are 15+3=18, 14+9=23, 13+7=20, 12+6+1=19,
    // 11+8+5=24 and 10+4+2=16.
    const int pockets[6][3] = {{15, 3, 0}, {14, 9, 0}, {13, 7, 0}, {12, 6, 1}, {11, 8, 5}, {10, 4, 2}};
    for (int p = 0; p < 6; ++p)
        for (int s = 0; s < 3 && pockets[p][s]; ++s) {
            SCOPED_TRACE(pockets[p][s]);
            EXPECT_FALSE(puzzle.CPuzzle::IsSolved());
            // Pocket 0's second ball goes to spot 2 rather than the overlapping spot 1.
            Move(pockets[p][s], p, s == 1 && p == 0 ? 2 : s);
            EXPECT_EQ(puzzle.GetHeld(), -1);
            // The last drop plays the win sound in place of the drop sound.
            EXPECT_EQ(world.Sounds().back(), p == 5 && s == 2 ? "sounds\\puzzle_win.ogg" : kDrop);
            world.Run(0.3f);
        }
    EXPECT_TRUE(puzzle.CPuzzle::IsSolved());
    EXPECT_EQ(world.node.GetNodeTag("puz_pool"), 1);
    EXPECT_EQ(SumTexts(), (std::vector<std::string>{"18", "23", "20", "19", "24", "16"}));
    // A settled ball's left edge lines up with its spot's.
    EXPECT_EQ(Ball(15).m_vPos.x, float(SpotRect(0, 0).left));
    EXPECT_FALSE(Lift(15)) << "no drag once solved";
}

TEST_F(PoolTest, PressesDropsAndSumsFollowTheSpots) {
    CAppPuzzlePool& puzzle = Enter();
    // Ball 12 is drawn over ball 3, but the lower number is taken.
    EXPECT_TRUE(puzzle.OnBeginDrag(225, 520));
    EXPECT_EQ(puzzle.GetHeld(), 2);
    EXPECT_TRUE(puzzle.IsDragging());
    EXPECT_EQ(world.Sounds(), std::vector<std::string>{kPickUp});
    // The lifted ball is raised to depth 4006 and scales towards 1.2 about its centre.
    EXPECT_EQ(Ball(3).m_vPos.z, 4006.0f);
    EXPECT_FLOAT_EQ(Ball(3).m_scaleTween[0].end.x, 1.2f);
    EXPECT_EQ(Ball(3).m_vPivot[0].x, 20.0f);
    puzzle.OnDragMove(700, 300);
    // The ball follows the pointer centred on it: 700 - 20 = 680.
    EXPECT_EQ(Ball(3).m_vPos.x, 680.0f);
    DropIn(0, 0);
    world.Run(0.3f);
    EXPECT_EQ(SumTexts()[0], "3");
    EXPECT_EQ(Ball(3).m_vPos.x, float(SpotRect(0, 0).left));
    EXPECT_FLOAT_EQ(Ball(3).m_vScale[0].x, 1.0f);

    // On the occupied first spot where the free second overlaps it: the second takes the ball.
    ASSERT_TRUE(Lift(5));
    // x 125 lies in both spot 0 (100 to 140) and spot 1 (120 to 160). Spot 0 is taken, so ball 5
    // lands in spot 1 and the sum becomes 3 + 5 = 8.
    DropAt(SpotRect(0, 1).left + 5, 120);
    EXPECT_EQ(puzzle.GetPocket(0).spots[1].occupant, 4);
    EXPECT_EQ(SumTexts()[0], "8");
    world.Run(0.3f);

    // On the occupied first spot alone: home, no sound, in no pocket.
    ASSERT_TRUE(Lift(7));
    world.Run(0.2f);
    // x 102 lies in spot 0 alone, which ball 3 holds, so ball 7 is refused.
    DropAt(SpotRect(0, 0).left + 2, 120);
    EXPECT_TRUE(world.Sounds().empty());
    EXPECT_EQ(puzzle.GetBall(6).pocket, -1);
    world.Run(0.3f);
    // The refused ball returns to its start at x 400.
    EXPECT_EQ(Ball(7).m_vPos.x, StartX(6));
    EXPECT_EQ(Ball(7).m_vPos.y, kStartY);

    // Lifting a ball out of its pocket lowers the sum at once.
    ASSERT_TRUE(Lift(5));
    // Lifting ball 5 empties spot 1 before any drop.
    EXPECT_EQ(SumTexts()[0], "3");
    EXPECT_EQ(puzzle.GetPocket(0).spots[1].occupant, -1);
}

TEST_F(PoolTest, TheBlockHoldsTheEighteenOccupantsAndAHeldBallIsSavedNowhere) {
    Enter();
    Move(3, 0, 0);
    Move(10, 5, 2);
    Move(4, 1, 0);
    ASSERT_TRUE(Lift(4)); // held when the scene closes
    world.Leave();

    // Six pockets of three spots at two bytes each; a 0xFF pair reads as -1, an empty spot.
    std::vector<uint8_t> expected(36, 0xFF);
    expected[0] = 2, expected[1] = 0;   // pocket 0 spot 0: ball 3
    // Pocket 5 spot 2 is at offset (5 * 3 + 2) * 2 = 34, and ball 10 is index 9. Pocket 1 spot 0
    // stays empty because ball 4 was held there.
    expected[34] = 9, expected[35] = 0; // pocket 5 spot 2: ball 10
    expected.resize(kPuzzleBlockSize);
    ASSERT_EQ(world.Block(Number()), expected);

    CAppPuzzlePool& again = Enter();
    EXPECT_EQ(SumTexts(), (std::vector<std::string>{"3", "0", "0", "0", "0", "10"}));
    EXPECT_EQ(Ball(10).m_vPos.x, float(SpotRect(5, 2).left));
    // The held ball comes back at its start.
    EXPECT_EQ(Ball(4).m_vPos.x, StartX(3));
    EXPECT_EQ(again.GetBall(9).pocket, 5);
    EXPECT_EQ(again.GetBall(9).spot, 2);

    // Occupants outside -1..14, or a ball in two spots, make no saved state.
    for (int16_t bad : {int16_t(15), int16_t(-2), int16_t(2)}) {
        std::vector<uint8_t> broken = expected;
        // Writes an int16 into pocket 0 spot 2, low byte first: 15 is past the last index 14, -2
        // is below -1, and 2 names ball 3, which already fills spot 0.
        broken[4] = uint8_t(bad), broken[5] = uint8_t(uint16_t(bad) >> 8);
        world.Leave();
        world.SetBlock(Number(), broken);
        CAppPuzzlePool& fresh = Enter();
        // The whole block is dropped: the pocket has no sum and ball 3 lies at its start.
        EXPECT_EQ(fresh.GetPocket(0).sum, 0) << bad;
        EXPECT_EQ(Ball(3).m_vPos.x, StartX(2));
    }
}

TEST_F(PoolTest, ATableWithoutABallLeavesThePuzzleIdleAndTheBlockAlone) {
    std::vector<uint8_t> saved(36, 0xFF);
    saved[0] = 2, saved[1] = 0;
    // The scene lacks ball 15, while the block holds ball 3 in pocket 0 spot 0.
    CAppPuzzlePool& puzzle = Enter(saved, 15);
    // Pressing ball 1 picks nothing, a drop is still accepted, and drawing the texts goes through.
    EXPECT_FALSE(puzzle.OnBeginDrag(int16_t(StartX(0) + 20), int16_t(kStartY + 20)));
    EXPECT_TRUE(puzzle.OnDrop(100, 100));
    puzzle.RenderMidLayer();
    world.Leave();
    saved.resize(kPuzzleBlockSize);
    // The block is left as it was rather than rewritten.
    EXPECT_EQ(world.Block(Number()), saved);
}

} // namespace
