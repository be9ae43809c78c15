/*
 * Drives the sliding-tile paintings puzzle through a GameTestWorld. Enter builds a scene with
 * eight tile sprites and nine glow sprites, optionally after storing a saved block, and the tests
 * then click cell centres, run time and check the model, sprite positions, sounds, glows and the
 * saved block. A Board lists the nine cells in row order, with cell c at column c % 3 and row c /
 * 3, and each cell holds a 0-based tile index or kGap. Enter always leaves the current scene
 * first, so the board on screen is saved before any new block is written. A test that needs a
 * fresh board next clears the block with SetBlock(Number(), {}).
 */
#include "GameTestWorld.h"

#include "core/Random.h"
#include "game/AppPuzzlePaintings.h"
#include "scene/Obj.h"
#include "scene/Puzzle.h"
#include "scene/SceneManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace {

const char kSlide[] = "sounds\\slide_long.ogg";
constexpr int kGap = CAppPuzzlePaintings::kGap;
// Cell centres in pixels, by column and by row; cell 5 (column 2, row 1) is clicked at (961, 331).
constexpr int kCentreX[] = {408, 684, 961};
constexpr int kCentreY[] = {117, 331, 545};
// A placed tile's top-left is its cell centre less half the tile, so cell 0's tile sits at (408 -
// 130, 117 - 100) = (278, 17).
constexpr int kTileW = 260, kTileH = 200;

using Board = std::vector<int>; // the tile in each cell, 8 for the gap

// From the solved board: tile 5 slid down, then tile 4 right; the gap is in the middle.
const Board kGapInTheMiddle = {0, 1, 2, 3, 8, 4, 6, 7, 5};
// From the solved board: tile 7 slid right; one slide from the win.
const Board kOneSlideLeft = {0, 1, 2, 3, 4, 5, 6, 8, 7};

// The eight tiles' inversions with the gap at home: an even count can be sorted by slides.
bool EvenWithGapHome(const Board& board) {
    // Counts out-of-order pairs among the first eight cells only, which hold the eight tiles when
    // the gap is home; {1, 0, 2, 3, 4, 5, 6, 7, 8} has one inversion and fails.
    int inversions = 0;
    for (int i = 0; i < 8; ++i)
        for (int j = i + 1; j < 8; ++j)
            inversions += board[i] > board[j];
    // A board with the gap anywhere but the last cell fails even if it can be solved, so this
    // check is used only on boards expected to keep the gap home.
    return board[8] == kGap && inversions % 2 == 0;
}

class PaintingsTest : public ::testing::Test {
protected:
    // A fixed seed makes the shuffle the same on every run; the first test reseeds for each of its
    // boards.
    PaintingsTest() { SeedRandom(13); }

    // Leave must come before SetBlock, because leaving saves the board being left and would
    // otherwise overwrite the block written here. Tiles are named puz_painting1.png to
    // puz_painting8.png and glows puz_glow1 to puz_glow9, numbered from 1, while the puzzle
    // numbers cells and tiles from 0.
    CAppPuzzlePaintings& Enter(const Board& saved = {}) {
        world.Leave(); // saves the board entered before
        if (!saved.empty())
            world.SetBlock(Number(), std::vector<uint8_t>(saved.begin(), saved.end()));
        SceneWriter scene;
        scene.Puzz("puz_paintings");
        for (int t = 1; t <= 8; ++t) {
            const std::string image = "puz_painting" + std::to_string(t) + ".png";
            // Every tile starts at (0, 0); ExpectTilesInTheirCells checks that the puzzle moves
            // each one to its cell.
            world.AddImage(image.c_str(), kTileW, kTileH);
            scene.Object(GameTestWorld::Sprite(image.c_str(), ("tile " + std::to_string(t)).c_str(), 0, 0));
        }
        for (int c = 1; c <= 9; ++c) {
            ObjectRecord glow;
            glow.name = "puz_glow" + std::to_string(c);
            glow.label = "glow";
            // Each glow is shown only while the puzzle answers the "glow" condition for its
            // 1-based cell.
            glow.visibleIf = "action glow " + std::to_string(c);
            world.AddImage(glow.name.c_str(), kTileW, kTileH);
            scene.Object(ObjectWriter::Sprite(glow));
        }
        world.Enter(scene.Done());
        CAppPuzzlePaintings* paintings = world.Puzzle<CAppPuzzlePaintings>();
        EXPECT_NE(paintings, nullptr);
        return *paintings;
    }
    static int16_t Number() { return GameTestWorld::NumberOf("puz_paintings"); }
    Board Model(const CAppPuzzlePaintings& paintings) {
        Board board;
        for (int c = 0; c < 9; ++c)
            board.push_back(paintings.TileAt(c));
        return board;
    }
    // Maps a 0-based tile index to its 1-based sprite name.
    CObj* Tile(int t) {
        return world.Scene()->FindObject(("puz_painting" + std::to_string(t + 1) + ".png").c_str());
    }
    bool GlowShows(int cell) {
        return world.Scene()->FindObject(("puz_glow" + std::to_string(cell + 1)).c_str())->IsVisible();
    }
    void Click(CAppPuzzlePaintings& paintings, int cell) {
        // Clicks the centre of a 0-based cell; cell 7 is clicked at (684, 545).
        paintings.OnClick(int16_t(kCentreX[cell % 3]), int16_t(kCentreY[cell / 3]));
    }
    void ExpectTilesInTheirCells(const CAppPuzzlePaintings& paintings) {
        for (int c = 0; c < 9; ++c) {
            // The gap cell has no sprite to check.
            if (paintings.TileAt(c) == kGap)
                continue;
            EXPECT_EQ(Tile(paintings.TileAt(c))->m_vPos.x, kCentreX[c % 3] - kTileW / 2) << c;
            EXPECT_EQ(Tile(paintings.TileAt(c))->m_vPos.y, kCentreY[c / 3] - kTileH / 2) << c;
        }
    }

    // No node tags; the slide sound is registered so that world.Sounds() can report it.
    GameTestWorld world = GameTestWorld({}, {kSlide});
};

TEST_F(PaintingsTest, AFreshBoardIsNeverSolvedAlwaysSolvableAndComesBackWithItsGlows) {
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE(seed);
        SeedRandom(seed);
        CAppPuzzlePaintings& paintings = Enter();
        const Board board = Model(paintings);
        EXPECT_FALSE(paintings.IsSolved());
        // A fresh board keeps the gap in the last cell with an even number of inversions among the
        // tiles, which is the condition for sorting it by slides.
        EXPECT_TRUE(EvenWithGapHome(board));
        ExpectTilesInTheirCells(paintings);
        world.Leave();
        std::vector<uint8_t> expected(board.begin(), board.end());
        // One byte per cell, padded with zeros to the block size.
        expected.resize(kPuzzleBlockSize);
        EXPECT_EQ(world.Block(Number()), expected) << "one byte a cell";

        CAppPuzzlePaintings& again = Enter();
        EXPECT_EQ(Model(again), board);
        ExpectTilesInTheirCells(again);
        for (int c = 0; c < 9; ++c)
            EXPECT_EQ(GlowShows(c), board[c] == c) << c;
        // Clears the block so the next seed gets a fresh board instead of loading this one.
        world.SetBlock(Number(), {});
    }
}

TEST_F(PaintingsTest, ATileSlidesTowardsTheGapBesideIt) {
    const struct {
        // With the gap in cell 4, each cell beside it (7, 1, 5, 3) slides its tile into cell 4 and
        // becomes the gap. The corners 0 and 8 touch the gap only diagonally, so they report None,
        // stay put and play no sound.
        int cell, direction, gapAfter;
    } cases[] = {
        {7, CAppPuzzlePaintings::Up, 7},   {1, CAppPuzzlePaintings::Down, 1},
        {5, CAppPuzzlePaintings::Left, 5}, {3, CAppPuzzlePaintings::Right, 3},
        {0, CAppPuzzlePaintings::None, 4}, {8, CAppPuzzlePaintings::None, 4},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.cell);
        CAppPuzzlePaintings& paintings = Enter(kGapInTheMiddle);
        const int tile = paintings.TileAt(test.cell);
        EXPECT_EQ(paintings.FindDirection(test.cell), test.direction);
        Click(paintings, test.cell);
        EXPECT_EQ(paintings.TileAt(test.gapAfter), kGap);
        if (test.direction == CAppPuzzlePaintings::None) {
            EXPECT_TRUE(world.Sounds().empty());
            continue;
        }
        EXPECT_EQ(paintings.TileAt(4), tile);
        EXPECT_EQ(world.Sounds(), std::vector<std::string>{kSlide});
        world.Run(0.25f);
        // At 0.25 s the slide is still under way: the tile's x + y has not yet reached 785, the
        // sum of the middle cell's top-left (554, 231).
        EXPECT_NE(Tile(tile)->m_vPos.x + Tile(tile)->m_vPos.y,
                  float(kCentreX[1] + kCentreY[1] - kTileW / 2 - kTileH / 2))
            << "halfway";
        // By 0.55 s in all, every tile rests in its cell.
        world.Run(0.3f);
        ExpectTilesInTheirCells(paintings);
    }
    CAppPuzzlePaintings& paintings = Enter(kGapInTheMiddle);
    // x = 408 + 130 + 5 = 543 lies between column 0's right edge at 538 and column 1's left edge
    // at 554, so the click hits no cell and the board is unchanged.
    paintings.OnClick(int16_t(kCentreX[0] + kTileW / 2 + 5), int16_t(kCentreY[1])); // between two tiles
    EXPECT_EQ(Model(paintings), kGapInTheMiddle);
}

TEST_F(PaintingsTest, TheLastSlideWinsHalfASecondLaterAndItsGlowShowsWithTheRefresh) {
    // The gap is in cell 7 and tile 7 is in cell 8, so of the last row only glow 6 shows.
    CAppPuzzlePaintings& paintings = Enter(kOneSlideLeft);
    EXPECT_FALSE(GlowShows(7));
    EXPECT_FALSE(GlowShows(8));
    EXPECT_TRUE(GlowShows(6));
    Click(paintings, 8);
    EXPECT_TRUE(paintings.IsSolved());
    world.Run(0.4f);
    // The base class's solved state lags the model by about half a second: it is false at 0.4 s
    // and true by 0.6 s, when the node tag is set and the glows for cells 7 and 8 appear.
    EXPECT_FALSE(paintings.CPuzzle::IsSolved());
    EXPECT_FALSE(GlowShows(7));
    world.Run(0.2f);
    EXPECT_TRUE(paintings.CPuzzle::IsSolved());
    EXPECT_EQ(world.node.GetNodeTag("puz_paintings"), 1);
    EXPECT_TRUE(GlowShows(7));
    EXPECT_TRUE(GlowShows(8));

    // Slides go on after the win; back home again is no second win.
    Click(paintings, 7);
    world.Run(0.6f);
    Click(paintings, 8);
    world.Run(0.6f);
    EXPECT_EQ(world.Wins(), 1);
    world.Leave();
    // After the win the saved block is all zeros.
    EXPECT_EQ(world.Block(Number()), std::vector<uint8_t>(kPuzzleBlockSize, 0));
}

TEST_F(PaintingsTest, ATileLeavingHomeLosesItsGlowAtOnce) {
    CAppPuzzlePaintings& paintings = Enter(kOneSlideLeft);
    ASSERT_TRUE(GlowShows(6));
    // Tile 6 slides right into the gap in cell 7, and its glow hides before any time runs, not
    // when the slide ends.
    Click(paintings, 6);
    EXPECT_EQ(paintings.GetLastSlideDirection(), CAppPuzzlePaintings::Right);
    EXPECT_FALSE(GlowShows(6));
}

TEST_F(PaintingsTest, OnlyGlowWithACellOnTheBoardIsAnswered) {
    CAppPuzzlePaintings& paintings = Enter(kOneSlideLeft);
    // The condition name matches regardless of case. Arguments are 1-based cells, so "1" is cell
    // 0, which holds tile 0.
    EXPECT_TRUE(paintings.TestCondition("GLOW", "1"));
    // Argument 8 is cell 7, which holds the gap in kOneSlideLeft.
    EXPECT_FALSE(paintings.TestCondition("glow", "8"));
    // Arguments outside 1..9, or ones that are not numbers, answer false.
    for (const char* argument : {"0", "10", "x", "-3"})
        EXPECT_FALSE(paintings.TestCondition("glow", argument)) << argument;
    EXPECT_FALSE(paintings.TestCondition("cursor", ""));
    EXPECT_FALSE(paintings.TestCondition(nullptr, "1"));
}

TEST_F(PaintingsTest, ABlockThatLosesATileOrCannotBeSolvedStartsFresh) {
    const std::vector<Board> bad = {
        {1, 0, 2, 3, 4, 5, 6, 7, 8}, // two tiles exchanged, the gap at home: no slides sort it
        {0, 1, 2, 3, 4, 5, 6, 7, 7}, // tile 7 twice, the gap lost
        {0, 1, 2, 3, 4, 5, 6, 9, 8},
    };
    // Each bad block is replaced by a fresh board that can be solved.
    for (const Board& saved : bad) {
        CAppPuzzlePaintings& paintings = Enter(saved);
        EXPECT_NE(Model(paintings), saved);
        EXPECT_TRUE(EvenWithGapHome(Model(paintings)));
        world.SetBlock(Number(), {});
    }
    // The gap elsewhere counts too: the middle gap with tiles 0 and 1 exchanged cannot be sorted.
    Board swapped = kGapInTheMiddle;
    std::swap(swapped[0], swapped[1]);
    // Entering the swapped board loads a fresh one instead. The next Enter leaves that scene,
    // saving the fresh board, then writes kGapInTheMiddle over it; that board loads as saved
    // because it can be solved.
    EXPECT_NE(Model(Enter(swapped)), swapped);
    EXPECT_EQ(Model(Enter(kGapInTheMiddle)), kGapInTheMiddle);
}

} // namespace
