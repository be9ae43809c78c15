#include "GameTestWorld.h"

#include "core/Random.h"
#include "game/AppPuzzleChest.h"
#include "scene/Obj.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kSize = CAppPuzzleChest::kSize;
constexpr int kPitchX = 50, kPitchY = 60;

int CellX(int column) {
    return 200 + kPitchX * column;
}
int CellY(int row) {
    return 100 + kPitchY * row;
}

// Shape homes (column, row from 0): line top left, square right of the second row, triangle and circle below.
struct Shape {
    const char* name;
    int column, row;
};
const Shape kShapes[] = {{"line", 0, 0}, {"square", 3, 1}, {"triangle", 1, 2}, {"circle", 2, 3}};

using Board = std::vector<int>; // piece id by 4 * column + row, as the block lays it out

class ChestTest : public ::testing::Test {
protected:
    ChestTest() { SeedRandom(3); }

    // A tile of the scene file: its picture, its label and the cell its "x" and "y" name (from 0).
    struct TileSpec {
        std::string image, label;
        int column, row;
        bool hasX = true;
    };
    // Twelve plain tiles fill the cells the shapes leave free, column by column; their ids are their label
    // numbers, and the shapes follow as pieces 12 to 15.
    std::vector<TileSpec> Tiles() {
        std::vector<TileSpec> tiles;
        int k = 0;
        for (int c = 0; c < kSize; ++c)
            for (int r = 0; r < kSize; ++r) {
                bool shapeHome = false;
                for (const Shape& shape : kShapes)
                    shapeHome |= shape.column == c && shape.row == r;
                if (shapeHome)
                    continue;
                m_authored[kSize * c + r] = k;
                tiles.push_back({"tile" + std::to_string(k), std::to_string(k) + "_square", c, r});
                ++k;
            }
        for (const Shape& shape : kShapes) {
            m_authored[kSize * shape.column + shape.row] = k++;
            tiles.push_back({std::string("shape") + shape.name, std::string("piece_") + shape.name,
                             shape.column, shape.row});
        }
        return tiles;
    }
    // The tiles, and the lights of the first `lights` shapes.
    SceneWriter Scene(const std::vector<TileSpec>& tiles, int lights = 4) {
        SceneWriter scene;
        scene.Puzz("puz_chest");
        for (const TileSpec& tile : tiles) {
            TextPairs cell = {{"y", std::to_string(tile.row + 1)}};
            if (tile.hasX)
                cell.push_back({"x", std::to_string(tile.column + 1)});
            world.AddImage(tile.image.c_str(), 40, 40);
            scene.Object(GameTestWorld::Sprite(tile.image.c_str(), tile.label.c_str(),
                                               float(CellX(tile.column)), float(CellY(tile.row)), 100, cell));
        }
        for (int s = 0; s < lights; ++s) {
            const std::string image = std::string("lamp") + kShapes[s].name;
            world.AddImage(image.c_str(), 10, 10);
            scene.Object(GameTestWorld::Sprite(image.c_str(),
                                               (std::string(kShapes[s].name) + "_light").c_str(), 0, 0));
        }
        return scene;
    }
    SceneWriter Scene() { return Scene(Tiles()); }
    CAppPuzzleChest& Enter(const Board& saved = {}) {
        SceneWriter scene = Scene();
        if (!saved.empty())
            world.SetBlock(GameTestWorld::NumberOf("puz_chest"),
                           std::vector<uint8_t>(saved.begin(), saved.end()));
        world.Enter(scene.Done());
        CAppPuzzleChest* puzzle = world.Puzzle<CAppPuzzleChest>();
        EXPECT_NE(puzzle, nullptr);
        return *puzzle;
    }
    Board Model(const CAppPuzzleChest& puzzle) {
        Board board(kSize * kSize);
        for (int c = 0; c < kSize; ++c)
            for (int r = 0; r < kSize; ++r)
                board[kSize * c + r] = puzzle.PieceAt(c, r);
        return board;
    }
    // The authored board with row r rotated left by one.
    Board RowRotatedLeft(int r) {
        Board board = m_authored;
        for (int c = 0; c < kSize - 1; ++c)
            std::swap(board[kSize * c + r], board[kSize * (c + 1) + r]);
        return board;
    }
    CObj* Tile(int id) {
        std::string label =
            id < 12 ? std::to_string(id) + "_square" : std::string("piece_") + kShapes[id - 12].name;
        return world.Scene()->FindObjectByLabel(label.c_str());
    }
    CObj* Light(int shape) {
        return world.Scene()->FindObjectByLabel((std::string(kShapes[shape].name) + "_light").c_str());
    }
    void ExpectTilesOnTheirCells(const CAppPuzzleChest& puzzle) {
        for (int c = 0; c < kSize; ++c)
            for (int r = 0; r < kSize; ++r) {
                const CObj* tile = Tile(puzzle.PieceAt(c, r));
                EXPECT_EQ(tile->m_vPos.x, CellX(c)) << c << "," << r;
                EXPECT_EQ(tile->m_vPos.y, CellY(r)) << c << "," << r;
            }
    }
    std::vector<float> LightTargets() {
        std::vector<float> targets;
        for (int s = 0; s < 4; ++s)
            targets.push_back(Light(s)->m_fFadeTarget);
        return targets;
    }

    GameTestWorld world;
    Board m_authored = Board(kSize * kSize, -1);
};

TEST_F(ChestTest, AFreshBoardIsNeverSolvedAndComesBackExactly) {
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        SeedRandom(seed);
        CAppPuzzleChest& fresh = Enter();
        EXPECT_FALSE(fresh.IsSolved());
        ExpectTilesOnTheirCells(fresh);
        const Board board = Model(fresh);
        world.Leave();
        const std::vector<uint8_t> block = world.Block(GameTestWorld::NumberOf("puz_chest"));
        EXPECT_EQ(Board(block.begin(), block.begin() + 16), board)
            << "byte 4c + r holds the piece of cell c, r";
        EXPECT_EQ(std::vector<uint8_t>(block.begin() + 16, block.end()), std::vector<uint8_t>(112, 0));

        CAppPuzzleChest& again = Enter();
        EXPECT_EQ(Model(again), board);
        ExpectTilesOnTheirCells(again);
        world.Leave();
        world.SetBlock(GameTestWorld::NumberOf("puz_chest"), {});
    }
}

TEST_F(ChestTest, ARowShiftsLeftAndItsFirstTileWrapsRoundDrawnFourColumnsAway) {
    // Row 2 holds A B C D; the square is at home in D, so the board is not solved after the shift.
    Scene();
    Board start = RowRotatedLeft(2);
    CAppPuzzleChest& puzzle = Enter(start);
    const int a = puzzle.PieceAt(0, 1), b = puzzle.PieceAt(1, 1), c = puzzle.PieceAt(2, 1),
              d = puzzle.PieceAt(3, 1);
    world.Script("action move_row_left 2");
    EXPECT_EQ((std::vector<int>{puzzle.PieceAt(0, 1), puzzle.PieceAt(1, 1), puzzle.PieceAt(2, 1),
                                puzzle.PieceAt(3, 1)}),
              (std::vector<int>{b, c, d, a}));

    world.Run(0.1f);
    const float slidX = Tile(a)->m_vPos.x;
    EXPECT_LT(slidX, CellX(0)) << "A slides off the board to the left";
    world.base.device.Clear();
    puzzle.RenderMidLayer();
    const std::vector<DrawCall> draws = world.base.device.Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].texture, "tile" + std::to_string(a));
    EXPECT_FLOAT_EQ(draws[0].X(), slidX + 4 * kPitchX);
    EXPECT_FLOAT_EQ(draws[0].Y(), CellY(1));

    world.Run(0.3f);
    ExpectTilesOnTheirCells(puzzle);
    world.base.device.Clear();
    puzzle.RenderMidLayer();
    EXPECT_TRUE(world.base.device.Draws().empty()) << "the end of the shift drops the copy";
}

TEST_F(ChestTest, AColumnShiftedDownAndUpAgainIsAsBefore) {
    Scene();
    CAppPuzzleChest& puzzle = Enter(RowRotatedLeft(0));
    const Board before = Model(puzzle);
    world.Script("action move_col_down 4");
    EXPECT_NE(Model(puzzle), before);
    world.Run(0.1f);
    const int wrapped = puzzle.PieceAt(3, 0);
    world.base.device.Clear();
    puzzle.RenderMidLayer();
    ASSERT_EQ(world.base.device.Draws().size(), 1u);
    EXPECT_FLOAT_EQ(world.base.device.Draws()[0].Y(), Tile(wrapped)->m_vPos.y - 4 * kPitchY);

    world.Run(0.3f);
    world.Script("action MOVE_COL_UP 4");
    world.Run(0.4f);
    EXPECT_EQ(Model(puzzle), before);
    ExpectTilesOnTheirCells(puzzle);
}

TEST_F(ChestTest, LightsFollowTheShapesAndTheWinningShiftWinsAtOnce) {
    Scene();
    // Only the square (home in column 4, row 2) is away: row 2 rotated left puts it in column 3.
    CAppPuzzleChest& puzzle = Enter(RowRotatedLeft(1));
    world.Run(0.2f);
    EXPECT_EQ(LightTargets(), (std::vector<float>{1, 0, 1, 1}));

    world.Script("action move_row_right 2");
    EXPECT_TRUE(puzzle.CPuzzle::IsSolved()) << "won while the tiles still slide";
    EXPECT_EQ(LightTargets(), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(world.node.GetNodeTag("puz_chest"), 1);
    world.Run(0.4f);

    const Board won = Model(puzzle);
    world.Script("action move_col_up 1");
    world.Run(0.3f);
    EXPECT_EQ(Model(puzzle), won) << "commands after the win change nothing";
    world.Leave();
    EXPECT_EQ(world.Block(GameTestWorld::NumberOf("puz_chest")), std::vector<uint8_t>(kPuzzleBlockSize, 0));
}

TEST_F(ChestTest, LightsAreSetAfterEveryCommand) {
    Scene();
    CAppPuzzleChest& puzzle = Enter(RowRotatedLeft(1));
    world.Run(0.2f);
    Light(0)->m_fFadeTarget = 0.5f; // anything a command must put right
    world.Script("action update_positions");
    EXPECT_EQ(LightTargets(), (std::vector<float>{1, 0, 1, 1}));
    world.Script("action move_row_left 1");
    EXPECT_EQ(LightTargets(), (std::vector<float>{0, 0, 1, 1}));
    EXPECT_FALSE(puzzle.CPuzzle::IsSolved());
}

TEST_F(ChestTest, RowsAndColumnsOffTheBoardAreIgnored) {
    Scene();
    CAppPuzzleChest& puzzle = Enter(RowRotatedLeft(1));
    const Board before = Model(puzzle);
    for (const char* line : {"action move_row_left 0", "action move_row_right 5", "action move_col_up -1",
                             "action move_col_down x"}) {
        world.Script(line);
        world.Run(0.3f);
        EXPECT_EQ(Model(puzzle), before) << line;
    }
}

TEST_F(ChestTest, ABlockThatDoesNotFitTheBoardStartsAFreshGame) {
    Scene();
    Board twice = RowRotatedLeft(1);
    twice[5] = twice[6];
    Board beyond = RowRotatedLeft(1);
    beyond[0] = 16;
    for (const Board& saved : {twice, beyond}) {
        CAppPuzzleChest& puzzle = Enter(saved);
        EXPECT_FALSE(puzzle.IsSolved());
        EXPECT_NE(Model(puzzle), saved);
        ExpectTilesOnTheirCells(puzzle);
    }
}

// A board the chest cannot play is refused whole, with a word in the log: no tile is dropped silently, no
// first click wins, and the progress saved on an earlier visit stays as it was.
TEST_F(ChestTest, ABoardThePuzzleCannotPlayIsRefusedAndLeavesTheSavedBoardAlone) {
    const std::vector<TileSpec> good = Tiles();
    std::vector<TileSpec> noShapes, noX = good, offBoard = good, seventeenth = good, sameCell = good;
    for (int k = 0; k < 16; ++k)
        noShapes.push_back({"tile" + std::to_string(k), std::to_string(k) + "_square", k / 4, k % 4});
    noX[3].hasX = false;
    offBoard[15].row = 4;
    seventeenth.push_back({"tile16", "12_square", 0, 0});
    sameCell[0].column = sameCell[1].column, sameCell[0].row = sameCell[1].row;
    const struct {
        const char* what;
        std::vector<TileSpec> tiles;
        int lights;
    } cases[] = {
        {"no shape", noShapes, 0},
        {"a tile without its x", noX, 4},
        {"a shape off the board", offBoard, 4},
        {"a seventeenth tile", seventeenth, 4},
        {"two tiles on one cell", sameCell, 4},
        {"a shape without its light", good, 3},
    };
    Board savedBoard = RowRotatedLeft(1);
    std::vector<uint8_t> saved(savedBoard.begin(), savedBoard.end());
    saved.resize(kPuzzleBlockSize);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        world.SetBlock(GameTestWorld::NumberOf("puz_chest"), saved);
        world.Enter(Scene(test.tiles, test.lights).Done());
        EXPECT_TRUE(world.Logged("puz_chest: "));
        const float x = world.Scene()->FindObjectByLabel("0_square")->m_vPos.x;
        for (const char* line : {"action move_row_left 1", "action move_col_up 1", "action update_positions"})
            world.Script(line);
        world.Run(0.3f);
        EXPECT_EQ(world.Scene()->FindObjectByLabel("0_square")->m_vPos.x, x) << "nothing moves";
        EXPECT_EQ(world.node.GetNodeTag("puz_chest"), 0);
        world.Leave();
        EXPECT_EQ(world.Block(GameTestWorld::NumberOf("puz_chest")), saved);
        world.base.log.Clear();
    }
}

// A cell the scene file leaves without a tile has no place on the screen: a tile shifted into it would land
// in the screen's top left corner. Such a board is refused, even with a saved block that fits it, and the
// chest stays as the scene file laid it out.
TEST_F(ChestTest, ABoardWithACellLeftEmptyIsRefusedAndNoTileLandsInTheCorner) {
    std::vector<TileSpec> tiles = Tiles();
    // The last plain tile, in the bottom right cell: the tiles before it still make an unbroken list.
    const int emptyCell = kSize * (kSize - 1) + kSize - 1, missing = m_authored[emptyCell];
    std::erase_if(tiles,
                  [](const TileSpec& tile) { return tile.column == kSize - 1 && tile.row == kSize - 1; });
    // A board left with the line away from home, as a block that places every tile of it: the shapes' ids
    // close up behind the missing tile.
    std::vector<uint8_t> saved;
    for (int id : RowRotatedLeft(0))
        saved.push_back(id == missing ? 0xFF : uint8_t(id > missing ? id - 1 : id));
    saved.resize(kPuzzleBlockSize);
    world.SetBlock(GameTestWorld::NumberOf("puz_chest"), saved);
    world.Enter(Scene(tiles).Done());
    EXPECT_TRUE(world.Logged("puz_chest: "));

    // A shift to the left carries the bottom row's first tile into the empty cell.
    world.Script("action move_row_left 4");
    world.Run(0.3f);
    for (const TileSpec& tile : tiles) {
        const CObj* object = world.Scene()->FindObjectByLabel(tile.label.c_str());
        EXPECT_EQ(object->m_vPos.x, CellX(tile.column)) << tile.label;
        EXPECT_EQ(object->m_vPos.y, CellY(tile.row)) << tile.label;
    }
    std::set<std::string> tilePictures;
    for (const TileSpec& tile : tiles)
        tilePictures.insert(tile.image);
    world.base.device.Clear();
    world.Scene()->Render();
    for (const DrawCall& call : world.base.device.Draws())
        EXPECT_FALSE(tilePictures.count(call.texture) && call.X() == 0 && call.Y() == 0) << call.texture;
    world.Leave();
    EXPECT_EQ(world.Block(GameTestWorld::NumberOf("puz_chest")), saved) << "the saved block is left alone";
}

// The shift moves the tiles themselves: the art may give other pictures names that hold a tile's label
// (its shadow here), and a line that looked the tile up by label would move those instead.
TEST_F(ChestTest, AShiftMovesTheTilesAndNotPicturesNamedAfterThem) {
    SceneWriter scene = Scene(Tiles());
    for (const char* label : {"0_square", "3_square", "6_square", "piece_square"}) {
        const std::string shadow = std::string("art\\") + label + "_shadow.png";
        world.AddImage(shadow.c_str(), 40, 40);
        scene.Object(GameTestWorld::Sprite(shadow.c_str(), "shadow", 900, 600, 50));
    }
    Board start = RowRotatedLeft(1);
    world.SetBlock(GameTestWorld::NumberOf("puz_chest"), std::vector<uint8_t>(start.begin(), start.end()));
    world.Enter(scene.Done());
    CAppPuzzleChest& puzzle = *world.Puzzle<CAppPuzzleChest>();
    std::vector<CObj*> row;
    for (int c = 0; c < kSize; ++c)
        row.push_back(Tile(puzzle.PieceAt(c, 1)));
    world.Script("action move_row_left 2");
    world.Run(0.1f);
    for (int c = 0; c < kSize; ++c)
        EXPECT_LT(row[size_t(c)]->m_vPos.x, float(CellX(c))) << "the tile of column " << c << " slides left";
    for (int n = 0; CObj* shadow = world.Scene()->FindObjectByLabel("shadow", int16_t(n)); ++n)
        EXPECT_EQ(shadow->m_vPos.x, 900.0f) << shadow->GetName();
    world.Run(0.3f);
    ExpectTilesOnTheirCells(puzzle);
}

} // namespace
