/*
 * Drives the luggage-packing puzzle, in which ten pieces, each a fixed number of 32 px cells wide
 * and high, are packed onto a 17 by 17 cell grid whose top-left is the "game_grid" sprite's
 * position. A piece is picked with a click, carried by setting g_MouseX and g_MouseY and running a
 * frame, and packed with a second click. "blocker" sprites take cells out of the grid. Each piece
 * has an image sprite and an outline sprite, and a packed piece fades its image out and its
 * outline in. Enter writes an optional saved block and builds the scene; it can omit one outline
 * or list the pieces in reverse inside a folder. The block lists each piece as an index and two
 * 16-bit coordinates, low byte first, then the count and indices of the packed pieces, as
 * PileBlock builds it.
 */
#include "GameTestWorld.h"
#include "HitAreaSprite.h"
#include "PileBlock.h"

#include "core/StringUtil.h"
#include "core/ViewLayers.h"
#include "game/AppPuzzleStack.h"
#include "scene/Obj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const char kPack[] = "sounds\\lugpuzzle.ogg";

// Each piece's size in cells.
const int kSizes[CAppPuzzleStack::kPieceCount][2] = {{8, 4}, {6, 4}, {4, 4}, {7, 2}, {6, 2},
                                                     {3, 2}, {8, 2}, {4, 2}, {4, 6}, {2, 4}};
constexpr int kBoardX = 100, kBoardY = 60; // 544 by 544 pixels from here

// Homes lie to the right of the board's right edge at 644, clear of the grid.
float HomeX(int index) {
    return float(800 + 300 * index);
}
constexpr float kHomeY = 700;

// Turns cell coordinates and a size in cells into pixels; Cells(10, 0, 1, 1) is {420, 60, 452,
// 92}.
RECT Cells(int column, int row, int columns, int rows) {
    return RECT{kBoardX + 32 * column, kBoardY + 32 * row, kBoardX + 32 * (column + columns),
                kBoardY + 32 * (row + rows)};
}

class StackTest : public ::testing::Test {
protected:
    // The mouse position is global and CarryTo sets it; resetting it keeps the position from
    // carrying into the next test.
    ~StackTest() override { g_MouseX = g_MouseY = 0; }

    // Without the object named `missing`, when one is given. With `tenFirst` the pictures sit in a folder
    // and the scene lists piece 10's before piece 1's.
    CAppPuzzleStack& Enter(const std::vector<RECT>& blockers = {}, const std::vector<uint8_t>& saved = {},
                           const std::string& missing = "", bool tenFirst = false) {
        world.Leave();
        if (!saved.empty())
            world.SetBlock(Number(), saved);
        SceneWriter scene;
        scene.Puzz("puz_stack");
        world.AddImage("grid", 10, 10);
        world.AddImage("blocker_art", 10, 10);
        scene.Object(HitAreaSprite("grid", "game_grid", RECT{kBoardX, kBoardY, kBoardX + 10, kBoardY + 10}));
        for (const RECT& blocker : blockers)
            scene.Object(HitAreaSprite("blocker_art", "blocker", blocker));
        for (int n = 0; n < CAppPuzzleStack::kPieceCount; ++n) {
            // With tenFirst, n = 0 builds piece index 9, so piece 10's pictures are listed before
            // piece 1's.
            const int i = tenFirst ? CAppPuzzleStack::kPieceCount - 1 - n : n;
            const std::string folder = tenFirst ? "scenes\\stack\\" : "";
            // Plain names look like "Luggage_1"; with tenFirst they become
            // "scenes\\stack\\Luggage_1.png".
            const std::string image = folder + "Luggage_" + std::to_string(i + 1) + (tenFirst ? ".png" : "");
            const std::string outline =
                folder + "Luggage_outline_" + std::to_string(i + 1) + (tenFirst ? ".png" : "");
            world.AddImage(image.c_str(), 32 * kSizes[i][0], 32 * kSizes[i][1]);
            world.AddImage(outline.c_str(), 32 * kSizes[i][0], 32 * kSizes[i][1]);
            scene.Object(GameTestWorld::Sprite(image.c_str(), "", HomeX(i), kHomeY));
            // missing must match the outline name exactly as it is built above.
            if (outline != missing)
                scene.Object(GameTestWorld::Sprite(outline.c_str(), "", HomeX(i), kHomeY));
        }
        world.Enter(scene.Done());
        CAppPuzzleStack* puzzle = world.Puzzle<CAppPuzzleStack>();
        EXPECT_NE(puzzle, nullptr);
        return *puzzle;
    }
    static int16_t Number() { return GameTestWorld::NumberOf("puz_stack"); }
    CAppPuzzleStack& Puzzle() { return *world.Puzzle<CAppPuzzleStack>(); }
    CObj& Image(int index) { return *Puzzle().GetPiece(index).image; }
    CObj& Outline(int index) { return *Puzzle().GetPiece(index).outline; }

    void Click(int x, int y) { Puzzle().OnClick(int16_t(x), int16_t(y)); }
    void PickUp(int index) {
        CObj& image = Image(index);
        // Clicks the middle of the piece's image and requires that piece to become held.
        Click(int(image.m_vPos.x) + image.m_nWidth / 2, int(image.m_vPos.y) + image.m_nHeight / 2);
        ASSERT_EQ(Puzzle().GetHeld(), &Puzzle().GetPiece(index));
    }
    // The mouse such that the held piece's top-left lies at (x, y), then a frame.
    void CarryTo(int x, int y) {
        const CObj& image = *Puzzle().GetHeld()->image;
        // Puts the pointer where the piece's centre goes, so a piece that follows the pointer
        // centred has its top-left at (x, y).
        g_MouseX = float(x + image.m_nWidth / 2);
        g_MouseY = float(y + image.m_nHeight / 2);
        world.Run(0.01f);
    }
    void ClickAtMouse() { Click(int(g_MouseX), int(g_MouseY)); }
    void PackAt(int index, int column, int row) {
        PickUp(index);
        // Aims 5 px right of and 9 px below the cell's corner; where the piece fits, it snaps back
        // onto the corner.
        CarryTo(kBoardX + 32 * column + 5, kBoardY + 32 * row + 9);
        ClickAtMouse();
    }
    // Whether the held piece shows packed: outline fading in at the snapped cell.
    bool ShowsPacked(int index) {
        // Compares fade targets, which change as soon as the frame runs, rather than alphas, which
        // reach them only over time.
        return Outline(index).m_fFadeTarget == 1.0f && Image(index).m_fFadeTarget == 0;
    }

    GameTestWorld world{std::initializer_list<const char*>{}, {kPack}};
};

TEST_F(StackTest, PackingAllTenEdgeToEdgeWinsInTheSameClickAndLaterClicksDoNothing) {
    CAppPuzzleStack& puzzle = Enter();
    // 17 by 17 cells.
    EXPECT_EQ(puzzle.GetGrid().cells.size(), 289u);
    // Cell corners per piece, edge to edge: piece 0 (8 by 4) fills columns 0 to 7 of rows 0 to 3,
    // and piece 1 (6 by 4) starts beside it at column 8.
    const int packing[CAppPuzzleStack::kPieceCount][2] = {{0, 0},  {8, 0}, {0, 4}, {4, 4},  {4, 6},
                                                          {11, 4}, {0, 8}, {8, 8}, {0, 10}, {4, 10}};
    for (int i = 0; i < CAppPuzzleStack::kPieceCount; ++i) {
        SCOPED_TRACE(i + 1);
        PackAt(i, packing[i][0], packing[i][1]);
        ASSERT_EQ(puzzle.GetHeld(), nullptr);
        EXPECT_EQ(Image(i).m_vPos.x, float(kBoardX + 32 * packing[i][0]));
        EXPECT_EQ(Image(i).m_vPos.y, float(kBoardY + 32 * packing[i][1]));
        EXPECT_EQ(Image(i).m_vPos.z, float(500 + i)) << "each pick draws above the last";
        // The puzzle becomes solved in the same click that packs the tenth piece, and not before.
        EXPECT_EQ(puzzle.CPuzzle::IsSolved(), i == CAppPuzzleStack::kPieceCount - 1);
        const std::vector<std::string> sounds = world.Sounds();
        EXPECT_NE(std::find(sounds.begin(), sounds.end(), kPack), sounds.end());
        // After 0.2 s the fades have finished.
        world.Run(0.2f);
        EXPECT_EQ(Outline(i).m_nAlpha, 255);
        EXPECT_EQ(Image(i).m_nAlpha, 0);
    }
    EXPECT_EQ(world.node.GetNodeTag("puz_stack"), 1);
    // A click on packed piece 0 after the win picks nothing.
    Click(kBoardX + 10, kBoardY + 10);
    EXPECT_EQ(puzzle.GetHeld(), nullptr) << "no pick after the win";
}

TEST_F(StackTest, ACarriedPieceShowsPackedOnlyWhereItsCornersAreFreeAndItOverlapsNothing) {
    // Blockers: cell (10,0) alone, and one lying wholly inside cells (2..3, 12..13).
    CAppPuzzleStack& puzzle =
        Enter({Cells(10, 0, 1, 1), RECT{kBoardX + 70, kBoardY + 390, kBoardX + 120, kBoardY + 440}});
    // Cell (10, 0) goes. The second blocker spans x 170 to 220 and y 450 to 500, which is columns
    // 2 to 3 and rows 12 to 13. Cells that only share an edge with the first blocker stay, leaving
    // 284.
    EXPECT_EQ(puzzle.GetGrid().cells.size(), 289u - 1 - 4) << "blockers touching a cell's edge keep it";
    PackAt(2, 0, 0); // 4 by 4 cells at (0..3, 0..3)
    world.Run(0.2f);

    PickUp(5); // 3 by 2 cells: 96 by 64
    const struct {
        int x, y;
        bool packed;
        const char* why;
    } cases[] = {
        {kBoardX + 32 * 5 + 3, kBoardY + 4, true, "free cells"},
        {kBoardX + 32 * 7 + 3, kBoardY + 4, false, "top-right corner on the blocked cell's edge"},
        {kBoardX + 32 * 14 + 3, kBoardY + 4, false, "right edge on the board's edge"},
        {kBoardX + 32 * 3 + 3, kBoardY + 4, false, "overlaps the packed piece"},
        {kBoardX + 32 * 4 + 3, kBoardY + 4, true, "touches the packed piece"},
        {kBoardX + 32 * 1 + 3, kBoardY + 32 * 12 + 4, true, "blocker inside, no corner on it"},
        {kBoardX - 40, kBoardY + 4, false, "top-left off the board"},
    };
    // Each case sets the carried piece's top-left 3 px right of and 4 px below a cell corner.
    // Columns 5 to 7 are free; columns 7 to 9 end on the blocked cell (10, 0); columns 14 to 16
    // end on the board's edge at column 17. Columns 3 to 5 overlap piece 2 in columns 0 to 3,
    // while columns 4 to 6 only touch it. Columns 1 to 3 of rows 12 to 13 cover the inner
    // blocker's cells with no corner on them, and x 60 is left of the board.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        CarryTo(c.x, c.y);
        EXPECT_EQ(ShowsPacked(5), c.packed);
        // Where the piece shows packed, it snaps back by the 3 and 4 px offsets onto the cell
        // corner; elsewhere it follows the pointer exactly.
        const float x = c.packed ? float(c.x - 3) : float(c.x);
        const float y = c.packed ? float(c.y - 4) : float(c.y);
        EXPECT_EQ(Image(5).m_vPos.x, x) << "snapped only where it can go";
        EXPECT_EQ(Image(5).m_vPos.y, y);
        EXPECT_EQ(Outline(5).m_vPos.x, x);
    }

    CarryTo(kBoardX + 32 * 3 + 3, kBoardY + 4); // over the grid, no room: stays held, silent
    world.Run(0.2f);
    // A click over the grid where the piece cannot go keeps it held and plays nothing.
    ClickAtMouse();
    EXPECT_EQ(puzzle.GetHeld(), &puzzle.GetPiece(5));
    EXPECT_TRUE(world.Sounds().empty());

    CarryTo(kBoardX + 600, kBoardY + 300); // off the grid: home
    // A click off the grid lets go, and the piece is back home after 0.3 s.
    ClickAtMouse();
    EXPECT_EQ(puzzle.GetHeld(), nullptr);
    world.Run(0.3f);
    EXPECT_EQ(Image(5).m_vPos.x, HomeX(5));
    EXPECT_EQ(Image(5).m_vPos.y, kHomeY);

    // A packed piece is picked even though its image is faded out, and leaves the count at once.
    EXPECT_EQ(puzzle.GetGrid().placed.size(), 1u);
    PickUp(2);
    EXPECT_TRUE(puzzle.GetGrid().placed.empty());
}

TEST_F(StackTest, TheBlockKeepsThePileAndThePackedPiecesAndAHeldPieceGoesHome) {
    Enter();
    PackAt(3, 0, 0);
    PackAt(0, 2, 5);
    PickUp(6);
    // Piece 6 is still held, carried over the board, when the scene closes.
    CarryTo(kBoardX + 200, kBoardY + 300);
    world.Leave();

    std::vector<uint8_t> expected;
    // One five-byte entry: the index, then x and y, each low byte first.
    auto entry = [&](int index, int x, int y) {
        expected.insert(expected.end(),
                        {uint8_t(index), uint8_t(x), uint8_t(x >> 8), uint8_t(y), uint8_t(y >> 8)});
    };
    // Loose pieces come first in index order, then packed pieces in the order they were packed,
    // then the held piece last at its home; after reloading, that piece ends the pile.
    for (int i : {1, 2, 4, 5, 7, 8, 9})
        entry(i, int(HomeX(i)), int(kHomeY));
    entry(3, kBoardX, kBoardY);
    // Piece 0 is packed at cell (2, 5): x 100 + 64 = 164, y 60 + 160 = 220.
    entry(0, kBoardX + 64, kBoardY + 160);
    entry(6, int(HomeX(6)), int(kHomeY)); // held: saved loose at home
    // Two packed pieces, indices 3 then 0.
    expected.insert(expected.end(), {2, 3, 0});
    expected.resize(kPuzzleBlockSize);
    ASSERT_EQ(world.Block(Number()), expected);

    CAppPuzzleStack& again = Enter();
    ASSERT_EQ(again.GetGrid().placed.size(), 2u);
    EXPECT_EQ(again.GetPile().back(), &again.GetPiece(6));
    world.Run(0.01f);
    EXPECT_EQ(Image(0).m_vPos.x, float(kBoardX + 64));
    EXPECT_EQ(Outline(0).m_nAlpha, 255) << "packed pieces show their outline at once";
    EXPECT_EQ(Image(0).m_nAlpha, 0);
    // Loose piece 6 shows no outline.
    EXPECT_EQ(Outline(6).m_nAlpha, 0);

    // A block naming a piece twice is no saved state.
    std::vector<uint8_t> broken = expected;
    // Byte 5 is the second entry's index; copying byte 0 into it names piece 1 twice and piece 2
    // never.
    broken[5] = broken[0];
    world.Leave();
    world.SetBlock(Number(), broken);
    CAppPuzzleStack& fresh = Enter();
    // The block is ignored: nothing is packed and piece 3 lies at home.
    EXPECT_TRUE(fresh.GetGrid().placed.empty());
    EXPECT_EQ(Image(3).m_vPos.x, HomeX(3));
}

TEST_F(StackTest, ASceneWithoutAPiecesOutlineLeavesThePuzzleIdleAndTheBlockAlone) {
    std::vector<uint8_t> saved;
    // Every piece at (10, 20), none packed.
    for (int i = 0; i < CAppPuzzleStack::kPieceCount; ++i)
        saved.insert(saved.end(), {uint8_t(i), 10, 0, 20, 0});
    saved.push_back(0);
    // Outline 7 is left out of the scene.
    CAppPuzzleStack& puzzle = Enter({}, saved, "Luggage_outline_7");
    Click(int(HomeX(0)) + 5, int(kHomeY) + 5); // where piece 1 lies in the scene
    // Nothing is picked where piece 1 lies.
    EXPECT_EQ(puzzle.GetHeld(), nullptr);
    world.Run(0.05f);
    world.Leave();
    saved.resize(kPuzzleBlockSize);
    // The saved block is kept byte for byte, padded to the block size, rather than rewritten from
    // the idle puzzle.
    EXPECT_EQ(world.Block(Number()), saved);
}

// Only a piece lying on free cells of the grid, clear of the other packed pieces, can count as packed: a
// block saying otherwise would load a board that is won, or can never be, the moment it opens.
TEST_F(StackTest, ABlockWhosePackedPiecesOverlapMeetABlockerOrLieOffTheGridIsNoSavedState) {
    // The blocker takes the grid's last cell, (16, 16).
    const std::vector<RECT> blockers = {Cells(16, 16, 1, 1)};
    std::vector<int> all;
    for (int i = 0; i < CAppPuzzleStack::kPieceCount; ++i)
        all.push_back(i);
    const int n = CAppPuzzleStack::kPieceCount;
    const struct {
        const char* what;
        std::vector<uint8_t> block;
    } cases[] = {
        {"every piece packed, piled on one spot", PileBlock(n, kBoardX, kBoardY, {}, all)},
        {"two packed pieces overlapping",
         PileBlock(n, 10, 20, {{0, kBoardX, kBoardY}, {1, kBoardX + 64, kBoardY + 64}}, {0, 1})},
        {"a packed piece off the grid", PileBlock(n, 10, 20, {}, {2})},
        {"a packed piece with a corner on a blocker",
         PileBlock(n, 10, 20, {{2, kBoardX + 32 * 12, kBoardY + 32 * 12}}, {2})},
    };
    // In the first case all ten pieces are piled on the grid's corner and overlap. In the second,
    // piece 1 at cell (2, 2) overlaps piece 0, which fills columns 0 to 7 of rows 0 to 3. In the
    // third, piece 2 is left at (10, 20), off the grid. In the fourth, piece 2 at cell (12, 12)
    // spans columns and rows 12 to 15, with its bottom-right corner on the blocked cell's corner.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        CAppPuzzleStack& puzzle = Enter(blockers, test.block);
        world.Run(0.05f);
        EXPECT_FALSE(puzzle.CPuzzle::IsSolved());
        EXPECT_TRUE(puzzle.GetGrid().placed.empty());
        EXPECT_EQ(Image(0).m_vPos.x, HomeX(0)) << "the pieces lie where the scene puts them";
        world.Leave();
        world.SetBlock(Number(), {});
    }
    // Edge to edge, both count.
    CAppPuzzleStack& puzzle =
        Enter(blockers, PileBlock(n, 10, 20, {{0, kBoardX, kBoardY}, {1, kBoardX + 256, kBoardY}}, {0, 1}));
    EXPECT_EQ(puzzle.GetGrid().placed.size(), 2u);
}

// Piece 1's name is not a part of piece 10's: each piece takes the pictures of its own whole file name,
// wherever the scene lists them.
TEST_F(StackTest, EachPieceFindsThePicturesOfItsOwnFileName) {
    // The pictures sit in a folder and piece 10's are listed first.
    CAppPuzzleStack& puzzle = Enter({}, {}, "", true);
    for (int i = 0; i < CAppPuzzleStack::kPieceCount; ++i) {
        SCOPED_TRACE(i + 1);
        const std::string image = "luggage_" + std::to_string(i + 1) + ".png";
        // Matching the whole file name after the backslash keeps "luggage_1.png" apart from
        // "luggage_10.png".
        EXPECT_TRUE(LowerCopy(Image(i).GetName()).ends_with("\\" + image));
        EXPECT_TRUE(
            LowerCopy(Outline(i).GetName()).ends_with("\\luggage_outline_" + std::to_string(i + 1) + ".png"));
        // The width confirms that each image belongs to its own piece.
        EXPECT_EQ(Image(i).m_nWidth, 32 * kSizes[i][0]);
    }
    EXPECT_EQ(puzzle.GetPile().size(), size_t(CAppPuzzleStack::kPieceCount));
}

} // namespace
