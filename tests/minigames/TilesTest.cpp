/*
 * Tests the tile-swapping puzzle by building a scene of 16 labelled tile sprites on a four-by-four
 * grid, entering it through GameTestWorld and clicking at cell centres. Each test compares the
 * puzzle's cell-to-tile model (TileAt) with three things: the sprites' positions and looks, their
 * draw order, and the save block the world keeps between Leave and Enter. Enter always leaves
 * first, so the previous board is saved before any chosen block is written and the scene is
 * rebuilt. Tests that loop clear the block after each pass so that the next Enter scrambles
 * afresh.
 */
#include "GameTestWorld.h"

#include "core/Random.h"
#include "game/AppPuzzleTiles.h"
#include "scene/Obj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace {

const char kSwap[] = "sounds\\tilepuzzle.ogg";
constexpr int kTiles = CAppPuzzleTiles::kTiles;
constexpr int kSide = 90;

using Board = std::vector<int>; // the tile in each cell

// Cells are 100 pixels apart but tiles are kSide = 90 wide, leaving a 10-pixel gap; cell 5, for
// example, has its corner at (500, 250).
int CellX(int cell) {
    return 400 + 100 * (cell % 4);
}
int CellY(int cell) {
    return 150 + 100 * (cell / 4);
}

Board Solved() {
    Board board(kTiles);
    std::iota(board.begin(), board.end(), 0);
    return board;
}

// Applies the swaps in order to the solved board; Swapped({{5, 9}}) puts tile 9 in cell 5 and tile
// 5 in cell 9.
Board Swapped(std::initializer_list<std::pair<int, int>> swaps) {
    Board board = Solved();
    for (const auto& [a, b] : swaps)
        std::swap(board[a], board[b]);
    return board;
}

// Writes each tile as a little-endian 32-bit integer, so 16 tiles make 64 bytes; tests pad this to
// kPuzzleBlockSize before comparing it with a saved block.
std::vector<uint8_t> Block(const Board& board) {
    std::vector<uint8_t> block;
    for (int tile : board)
        for (int shift = 0; shift < 32; shift += 8)
            block.push_back(uint8_t(uint32_t(tile) >> shift));
    return block;
}

class TilesTest : public ::testing::Test {
protected:
    // A fixed seed makes a board entered without a block scramble the same way on every run.
    TilesTest() { SeedRandom(17); }

    CAppPuzzleTiles& Enter(const Board& saved = {}) {
        world.Leave(); // saves the board entered before
        if (!saved.empty())
            world.SetBlock(Number(), Block(saved));
        SceneWriter scene;
        scene.Puzz("puz_tiles");
        for (int i = 0; i < kTiles; ++i) {
            const std::string image = "piece" + std::to_string(i);
            world.AddImage(image.c_str(), kSide, kSide);
            // Labels are 1-based ("1_tile" is tile 0), and sprite i starts on cell i until the
            // puzzle places it by its model.
            scene.Object(GameTestWorld::Sprite(image.c_str(), (std::to_string(i + 1) + "_tile").c_str(),
                                               float(CellX(i)), float(CellY(i)), 300));
        }
        world.Enter(scene.Done());
        CAppPuzzleTiles* tiles = world.Puzzle<CAppPuzzleTiles>();
        EXPECT_NE(tiles, nullptr);
        world.Run(0.05f); // the moves at once land on the next frames
        return *tiles;
    }
    static int16_t Number() { return GameTestWorld::NumberOf("puz_tiles"); }
    Board Model(const CAppPuzzleTiles& tiles) {
        Board board;
        for (int c = 0; c < kTiles; ++c)
            board.push_back(tiles.TileAt(c));
        return board;
    }
    CObj* Tile(int t) { return world.Scene()->FindObjectByLabel((std::to_string(t + 1) + "_tile").c_str()); }
    void Click(CAppPuzzleTiles& tiles, int cell) {
        // Clicks 45 pixels in from the cell's corner, which is the centre of its tile.
        tiles.OnClick(int16_t(CellX(cell) + kSide / 2), int16_t(CellY(cell) + kSide / 2));
    }
    void ExpectTilesOnTheirCells(const CAppPuzzleTiles& tiles) {
        for (int c = 0; c < kTiles; ++c) {
            EXPECT_EQ(Tile(tiles.TileAt(c))->m_vPos.x, CellX(c)) << c;
            EXPECT_EQ(Tile(tiles.TileAt(c))->m_vPos.y, CellY(c)) << c;
        }
    }
    void ExpectPlain(int tile) {
        EXPECT_FLOAT_EQ(Tile(tile)->m_fAlpha, 1.0f) << tile;
        EXPECT_EQ(Tile(tile)->m_nBlendMode, 0) << tile;
    }

    GameTestWorld world = GameTestWorld({}, {kSwap});
};

// For twelve seeds, the scramble must leave the board unsolved, keep tile 0 in cell 0 and survive
// a Leave/Enter round trip through the block.
TEST_F(TilesTest, AFreshBoardIsNeverSolvedKeepsTheFirstTileAndComesBack) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        SeedRandom(seed);
        CAppPuzzleTiles& tiles = Enter();
        const Board board = Model(tiles);
        EXPECT_FALSE(tiles.IsSolved());
        EXPECT_EQ(board[0], 0);
        EXPECT_TRUE(std::is_permutation(board.begin(), board.end(), Solved().begin()));
        ExpectTilesOnTheirCells(tiles);
        EXPECT_TRUE(world.Sounds().empty()) << "the scramble is silent";
        world.Leave();
        std::vector<uint8_t> expected = Block(board);
        expected.resize(kPuzzleBlockSize);
        EXPECT_EQ(world.Block(Number()), expected) << "16 tile indices as int32 little-endian";

        CAppPuzzleTiles& again = Enter();
        EXPECT_EQ(Model(again), board);
        ExpectTilesOnTheirCells(again);
        // Clearing the block makes the next pass scramble instead of restoring this board.
        world.SetBlock(Number(), {});
    }
}

TEST_F(TilesTest, PickingATileAndClickingItAgainPutsItDown) {
    // Cell 5 holds tile 9, so picking cell 5 lights tile 9's sprite.
    const Board start = Swapped({{1, 2}, {5, 9}});
    CAppPuzzleTiles& tiles = Enter(start);
    Click(tiles, 5);
    EXPECT_EQ(tiles.GetSelectedCell(), 5);
    world.Run(0.15f);
    EXPECT_FLOAT_EQ(Tile(9)->m_fAlpha, 0.5f);
    EXPECT_EQ(Tile(9)->m_nBlendMode, 1) << "drawn lit up";

    Click(tiles, 5);
    EXPECT_EQ(tiles.GetSelectedCell(), -1);
    world.Run(0.35f);
    ExpectPlain(9);
    EXPECT_EQ(Model(tiles), start);
    EXPECT_TRUE(world.Sounds().empty());
}

TEST_F(TilesTest, TwoTilesSwapOnTheirFlightAboveEveryTileThatFlewBefore) {
    // Cell 3 holds tile 4 and cell 9 holds tile 5; swapping them exchanges both sprites with a
    // single sound.
    CAppPuzzleTiles& tiles = Enter(Swapped({{1, 2}, {5, 9}, {3, 4}}));
    Click(tiles, 3);
    Click(tiles, 9);
    EXPECT_EQ(tiles.TileAt(3), 5);
    EXPECT_EQ(tiles.TileAt(9), 4);
    EXPECT_EQ(world.Sounds(), std::vector<std::string>{kSwap});
    // Each swap lifts its pair above the pair before, to 11 and then 12, so later flights draw
    // over earlier ones and over tiles that never moved.
    EXPECT_EQ(Tile(5)->m_vPos.z, 11);
    EXPECT_EQ(Tile(4)->m_vPos.z, 11);
    world.Run(0.25f);
    EXPECT_NE(Tile(5)->m_vPos.x, CellX(3)) << "on its way";
    world.Run(0.3f);
    ExpectTilesOnTheirCells(tiles);
    ExpectPlain(4);
    ExpectPlain(5);

    Click(tiles, 1);
    Click(tiles, 2);
    EXPECT_EQ(Tile(1)->m_vPos.z, 12);
    world.Run(0.55f);
    world.base.device.Clear();
    world.Scene()->Render();
    std::vector<std::string> order;
    for (const DrawCall& call : world.base.device.Draws())
        order.push_back(call.texture);
    ASSERT_EQ(order.size(), size_t(kTiles));
    const auto at = [&](int tile) {
        return std::find(order.begin(), order.end(), "piece" + std::to_string(tile)) - order.begin();
    };
    // Tiles that never moved are drawn before any flown tile, and the first pair is drawn before
    // the second.
    for (int still : {0, 6, 7, 8, 10})
        for (int flown : {4, 5, 1, 2})
            EXPECT_LT(at(still), at(flown)) << still << " under " << flown;
    for (int first : {4, 5})
        for (int second : {1, 2})
            EXPECT_LT(at(first), at(second)) << first << " under " << second;
}

// Swapping cells 14 and 6 back restores the identity board, which counts as solved before the
// sprites land.
TEST_F(TilesTest, TheLastSwapWinsAtTheStartOfTheFlight) {
    CAppPuzzleTiles& tiles = Enter(Swapped({{6, 14}}));
    Click(tiles, 14);
    Click(tiles, 6);
    EXPECT_TRUE(tiles.CPuzzle::IsSolved());
    EXPECT_EQ(world.node.GetNodeTag("puz_tiles"), 1);
    world.Run(0.6f);
    Click(tiles, 3);
    EXPECT_EQ(tiles.GetSelectedCell(), -1) << "a solved board takes no clicks";
    world.Leave();
    // Leaving a solved puzzle stores a block of zeros rather than the board.
    EXPECT_EQ(world.Block(Number()), std::vector<uint8_t>(kPuzzleBlockSize, 0));
}

TEST_F(TilesTest, ClicksOnTheFirstTileOrBetweenTilesDoNothing) {
    CAppPuzzleTiles& tiles = Enter(Swapped({{1, 2}}));
    Click(tiles, 0);
    EXPECT_EQ(tiles.GetSelectedCell(), -1);
    // Aims at x = 595, inside the 10-pixel gap right of cell 1, where no tile lies.
    tiles.OnClick(int16_t(CellX(1) + kSide + 5), int16_t(CellY(1) + 10));
    EXPECT_EQ(tiles.GetSelectedCell(), -1);
    Click(tiles, 1);
    // A click on cell 0 while cell 1 is picked leaves both the pick and the board unchanged.
    Click(tiles, 0);
    EXPECT_EQ(tiles.GetSelectedCell(), 1) << "still picked";
    EXPECT_EQ(Model(tiles), Swapped({{1, 2}}));
}

TEST_F(TilesTest, ATileLeftPickedComesBackUnpicked) {
    const Board start = Swapped({{1, 2}});
    CAppPuzzleTiles& tiles = Enter(start);
    Click(tiles, 2);
    world.Run(0.2f);
    world.Leave();
    CAppPuzzleTiles& again = Enter();
    EXPECT_EQ(again.GetSelectedCell(), -1);
    EXPECT_EQ(Model(again), start);
    ExpectPlain(1);
}

// Each saved board here is invalid: one moves tile 1 into cell 0, one holds tile 4 twice and lacks
// tile 3, and one holds an index of 16. Each must be replaced by a fresh scramble.
TEST_F(TilesTest, ABlockThatMovesTheFirstTileOrLosesOneStartsFresh) {
    Board twice = Swapped({{1, 2}});
    twice[3] = twice[4];
    Board beyond = Swapped({{1, 2}});
    beyond[15] = 16;
    for (const Board& saved : {Swapped({{0, 1}}), twice, beyond}) {
        CAppPuzzleTiles& tiles = Enter(saved);
        const Board board = Model(tiles);
        EXPECT_NE(board, saved);
        EXPECT_EQ(board[0], 0);
        EXPECT_TRUE(std::is_permutation(board.begin(), board.end(), Solved().begin()));
        world.SetBlock(Number(), {});
    }
}

} // namespace
