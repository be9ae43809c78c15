#include "GameTestWorld.h"
#include "HitAreaSprite.h"
#include "PileBlock.h"

#include "core/Random.h"
#include "core/ViewLayers.h"
#include "game/AppPuzzlePacking.h"
#include "scene/Obj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const char kPickUp[] = "sounds\\uwput1.ogg";
const char kPutDown[] = "sounds\\uwput2.ogg";

struct Item {
    const char* label;
    int width, height;
};
// Each image as large as its shape's bounds.
const Item kItems[] = {
    {"Suit", 375, 250}, {"Pants", 350, 125},         {"HairGel", 100, 200},   {"Shoes", 325, 250},
    {"Tie", 475, 75},   {"ShoePolishKit", 150, 150}, {"Cufflings", 150, 50},  {"PocketWatch", 75, 150},
    {"Comb", 50, 125},  {"Razor", 150, 150},         {"Toothbrush", 50, 200},
};
enum { Suit, Pants, HairGel, Shoes, Tie, ShoePolishKit, Cufflings, PocketWatch, Comb, Razor, Toothbrush };

constexpr int kBoardX = 100, kBoardY = 100; // the grid's 725 by 475 pixels start here
const RECT kPile{900, 50, 1300, 700};

// The items lie apart, far off the visible screen, so a click on one hits no other.
float HomeX(int index) {
    return float(2000 + 500 * index);
}
constexpr float kHomeY = 1000;

class PackingTest : public ::testing::Test {
protected:
    PackingTest() { SeedRandom(11); }
    ~PackingTest() override { g_MouseX = g_MouseY = 0; }

    // Without the object labelled `missing`, when one is given.
    CAppPuzzlePacking& Enter(const std::vector<uint8_t>& saved = {}, const std::string& missing = "") {
        world.Leave();
        if (!saved.empty())
            world.SetBlock(Number(), saved);
        SceneWriter scene;
        scene.Puzz("puz_pack");
        world.AddImage("pile", 10, 10);
        world.AddImage("grid", 10, 10);
        scene.Object(HitAreaSprite("pile", "game_pile", kPile));
        // The artist's rectangle is only the corner: the puzzle sizes it.
        scene.Object(HitAreaSprite("grid", "game_grid", RECT{kBoardX, kBoardY, kBoardX + 10, kBoardY + 10}));
        for (int i = 0; i < CAppPuzzlePacking::kPieceCount; ++i) {
            const std::string image = std::string("item_") + kItems[i].label;
            const std::string overlay = image + "_drag";
            world.AddImage(image.c_str(), kItems[i].width, kItems[i].height);
            world.AddImage(overlay.c_str(), kItems[i].width, kItems[i].height);
            scene.Object(GameTestWorld::Sprite(image.c_str(), kItems[i].label, HomeX(i), kHomeY));
            const std::string overlayLabel = std::string(kItems[i].label) + "_drag";
            if (overlayLabel != missing)
                scene.Object(GameTestWorld::Sprite(overlay.c_str(), overlayLabel.c_str(), HomeX(i), kHomeY));
        }
        world.Enter(scene.Done());
        CAppPuzzlePacking* puzzle = world.Puzzle<CAppPuzzlePacking>();
        EXPECT_NE(puzzle, nullptr);
        return *puzzle;
    }
    static int16_t Number() { return GameTestWorld::NumberOf("puz_pack"); }
    CAppPuzzlePacking& Puzzle() { return *world.Puzzle<CAppPuzzlePacking>(); }
    CObj& Image(int index) { return *Puzzle().GetPiece(index).image; }
    CObj& Overlay(int index) { return *Puzzle().GetPiece(index).overlay; }
    Vec3 At(int index) { return Image(index).m_vPos; }

    void Click(int x, int y) { Puzzle().OnClick(int16_t(x), int16_t(y)); }
    void PickUp(int index) {
        CObj& image = Image(index);
        Click(int(image.m_vPos.x) + image.m_nWidth / 2, int(image.m_vPos.y) + image.m_nHeight / 2);
        ASSERT_EQ(Puzzle().GetHeld(), &Puzzle().GetPiece(index));
    }
    // Moves the mouse so the held item's top-left lands at (x, y), and lets a frame pass.
    void CarryTo(int x, int y) {
        const CObj& image = *Puzzle().GetHeld()->image;
        g_MouseX = float(x + image.m_nWidth / 2);
        g_MouseY = float(y + image.m_nHeight / 2);
        world.Run(0.01f);
    }
    void ClickAtMouse() { Click(int(g_MouseX), int(g_MouseY)); }
    // Carries the item over the board with its top-left a few pixels into cell (column, row), then clicks.
    void PlaceAt(int index, int column, int row) {
        PickUp(index);
        CarryTo(kBoardX + 25 * column + 7, kBoardY + 25 * row + 11);
        ClickAtMouse();
    }
    int PlacedCount() { return int(Puzzle().GetGrid().placed.size()); }

    GameTestWorld world{{}, {kPickUp, kPutDown}};
};

TEST_F(PackingTest, TheElevenItemsFitTheBoardAndThePackedBoardWins) {
    Enter();
    // A packing of 28 by 18 cells. The polish kit lies inside the shoes' bounds and the tie inside the
    // razor's: the L-shapes collide only where their rectangles are.
    const struct {
        int item, column, row;
    } packing[] = {
        {Suit, 0, 0},     {Shoes, 15, 0},      {ShoePolishKit, 15, 4}, {PocketWatch, 21, 4},
        {HairGel, 0, 10}, {Toothbrush, 4, 10}, {Tie, 6, 10},           {Pants, 6, 13},
        {Razor, 22, 10},  {Comb, 20, 13},      {Cufflings, 22, 16},
    };
    int placed = 0;
    for (const auto& step : packing) {
        SCOPED_TRACE(kItems[step.item].label);
        PlaceAt(step.item, step.column, step.row);
        EXPECT_EQ(Puzzle().GetHeld(), nullptr);
        EXPECT_EQ(PlacedCount(), ++placed);
        EXPECT_EQ(At(step.item).x, float(kBoardX + 25 * step.column)) << "snapped to the cell";
        EXPECT_EQ(At(step.item).y, float(kBoardY + 25 * step.row));
        EXPECT_FLOAT_EQ(Overlay(step.item).m_fFadeTarget, 1.0f);
        if (placed < CAppPuzzlePacking::kPieceCount) {
            EXPECT_EQ(world.Sounds().back(), kPutDown);
            EXPECT_FALSE(Puzzle().CPuzzle::IsSolved());
        }
        world.Run(0.2f);
    }
    EXPECT_TRUE(Puzzle().CPuzzle::IsSolved());
    EXPECT_EQ(world.node.GetNodeTag("puz_pack"), 1);
}

TEST_F(PackingTest, AnItemFitsOnlyWithAllFourCornersInsideTheBoard) {
    CAppPuzzlePacking& puzzle = Enter();
    const PackingPiece& comb = puzzle.GetPiece(Comb); // 50 by 125
    const struct {
        float x, y;
        bool fits;
    } cases[] = {
        {kBoardX, kBoardY, true},
        {kBoardX + 674, kBoardY, true},
        {kBoardX + 675, kBoardY, false}, // right edge on the board's right edge
        {kBoardX, kBoardY + 349, true},
        {kBoardX, kBoardY + 350, false}, // bottom edge on the board's bottom edge
        {kBoardX - 1, kBoardY, false},
        {kBoardX, kBoardY - 0.5f, false}, // truncated towards zero: 99 lies above the board
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        comb.image->m_vPos.x = c.x;
        comb.image->m_vPos.y = c.y;
        EXPECT_EQ(puzzle.GetGrid().Fits(comb), c.fits);
    }
}

TEST_F(PackingTest, ACarriedItemSnapsOnlyWhenWhollyOverTheBoardAndNeedsRoomToBePutDown) {
    Enter();
    PlaceAt(ShoePolishKit, 0, 0); // cells (0..5, 0..5)
    world.Run(0.2f);

    PickUp(Comb);
    EXPECT_EQ(world.Sounds(), std::vector<std::string>{kPickUp});
    EXPECT_TRUE(Puzzle().IsDragging());
    CarryTo(kBoardX + 690, kBoardY + 40); // half off the right edge: follows the mouse
    EXPECT_EQ(At(Comb).x, kBoardX + 690.0f);
    EXPECT_EQ(At(Comb).y, kBoardY + 40.0f);
    CarryTo(kBoardX + 160, kBoardY + 40); // wholly over: snaps to the cell under its corner
    EXPECT_EQ(At(Comb).x, kBoardX + 150.0f);
    EXPECT_EQ(At(Comb).y, kBoardY + 25.0f);
    EXPECT_EQ(Overlay(Comb).m_vPos.x, At(Comb).x) << "the overlay follows the image";

    world.Run(0.2f);
    CarryTo(kBoardX + 130, kBoardY + 30); // over the polish kit: no room
    ClickAtMouse();
    EXPECT_EQ(Puzzle().GetHeld(), &Puzzle().GetPiece(Comb)) << "still held";
    EXPECT_TRUE(world.Sounds().empty());
    EXPECT_EQ(PlacedCount(), 1);

    CarryTo(kBoardX + 150, kBoardY + 30); // touching its right edge: fits
    ClickAtMouse();
    EXPECT_EQ(Puzzle().GetHeld(), nullptr);
    EXPECT_EQ(PlacedCount(), 2);

    PickUp(ShoePolishKit); // leaves the count at once
    EXPECT_EQ(PlacedCount(), 1);
    EXPECT_EQ(Puzzle().GetPile().back(), &Puzzle().GetPiece(ShoePolishKit)) << "drawn on top";
}

TEST_F(PackingTest, PuttingDownOnThePileKeepsItInsideItsRightEdgeAndATossLandsOnThePile) {
    Enter();
    PickUp(Suit); // 375 wide
    CarryTo(1000, 500);
    ClickAtMouse();
    EXPECT_EQ(Puzzle().GetHeld(), nullptr);
    EXPECT_EQ(world.Sounds().back(), kPutDown);
    EXPECT_FLOAT_EQ(Overlay(Suit).m_fFadeTarget, 0.0f);
    world.Run(0.3f);
    EXPECT_EQ(At(Suit).x, float(kPile.right - 375)) << "pushed left";
    EXPECT_EQ(At(Suit).y, 500.0f) << "may stick out at the bottom";

    for (int round = 0; round < 20; ++round) {
        PickUp(Comb);
        CarryTo(20, 20);
        ClickAtMouse(); // off the board and the pile
        EXPECT_EQ(Puzzle().GetHeld(), nullptr);
        world.Run(0.3f);
        // The comb's centre lands within the pile's left part, anywhere from its top to its bottom.
        const int centreX = int(At(Comb).x) + 25, centreY = int(At(Comb).y) + 62;
        EXPECT_GE(centreX, kPile.left);
        EXPECT_LE(centreX, kPile.right - 25);
        EXPECT_GE(centreY, kPile.top);
        EXPECT_LE(centreY, kPile.bottom);
    }
}

TEST_F(PackingTest, TheBlockKeepsTheStackingOrderPositionsAndPlacedItems) {
    Enter();
    PlaceAt(Tie, 0, 0);
    PlaceAt(Comb, 0, 3);
    PickUp(Suit);
    CarryTo(950, 300);
    ClickAtMouse();
    world.Run(0.3f);
    world.Leave();

    std::vector<uint8_t> expected;
    auto entry = [&](int index, int x, int y) {
        expected.push_back(uint8_t(index));
        expected.push_back(uint8_t(x));
        expected.push_back(uint8_t(x >> 8));
        expected.push_back(uint8_t(y));
        expected.push_back(uint8_t(y >> 8));
    };
    for (int i : {Pants, HairGel, Shoes, ShoePolishKit, Cufflings, PocketWatch, Razor, Toothbrush})
        entry(i, int(HomeX(i)), int(kHomeY));
    entry(Tie, kBoardX, kBoardY);
    entry(Comb, kBoardX, kBoardY + 75);
    entry(Suit, 925, 300); // pushed left off the pile's right edge
    expected.insert(expected.end(), {2, Tie, Comb});
    expected.resize(kPuzzleBlockSize);
    ASSERT_EQ(world.Block(Number()), expected);

    CAppPuzzlePacking& again = Enter();
    std::vector<int> order;
    for (const PackingPiece* piece : again.GetPile())
        order.push_back(piece->index);
    EXPECT_EQ(order, (std::vector<int>{Pants, HairGel, Shoes, ShoePolishKit, Cufflings, PocketWatch, Razor,
                                       Toothbrush, Tie, Comb, Suit}));
    EXPECT_EQ(At(Suit).x, 925.0f);
    EXPECT_EQ(At(Comb).y, float(kBoardY + 75));
    EXPECT_EQ(PlacedCount(), 2);
    world.Run(0.01f);
    EXPECT_EQ(Overlay(Tie).m_nAlpha, 255) << "shown at once";
    EXPECT_EQ(Overlay(Suit).m_nAlpha, 0);
}

TEST_F(PackingTest, AnItemHeldWhenTheSceneClosesGoesBackWhereItWasAndStaysCounted) {
    Enter();
    PlaceAt(Comb, 4, 2);
    PickUp(Comb);
    CarryTo(kBoardX + 400, kBoardY + 200);
    world.Leave();

    CAppPuzzlePacking& again = Enter(world.Block(Number()));
    EXPECT_EQ(At(Comb).x, float(kBoardX + 100));
    EXPECT_EQ(At(Comb).y, float(kBoardY + 50));
    ASSERT_EQ(again.GetGrid().placed.size(), 1u) << "a placed item stays counted";
    EXPECT_EQ(again.GetGrid().placed[0]->index, Comb);

    // One lifted from the pile is put back there, unplaced.
    PickUp(Suit);
    CarryTo(300, 200);
    world.Leave();
    Enter();
    EXPECT_EQ(At(Suit).x, HomeX(Suit));
    EXPECT_EQ(PlacedCount(), 1);
}

// The eleven items at (x, y) but those moved, and the placed list.
std::vector<uint8_t> ItemBlock(int x, int y, const std::vector<std::vector<int>>& moved,
                               const std::vector<int>& placed) {
    return PileBlock(CAppPuzzlePacking::kPieceCount, x, y, moved, placed);
}

TEST_F(PackingTest, ABlockThatDoesNotNameEveryItemOnceIsNoSavedState) {
    const std::vector<uint8_t> good = ItemBlock(10, 20, {{Shoes, kBoardX, kBoardY}}, {Shoes});

    std::vector<uint8_t> duplicate = good, outside = good, tooMany = good, placedTwice = good;
    duplicate[5] = 0;
    outside[10] = 11;
    tooMany[55] = 12;
    placedTwice[55] = 2;
    placedTwice.push_back(3);
    for (const auto& block : {duplicate, outside, tooMany, placedTwice}) {
        CAppPuzzlePacking& puzzle = Enter(block);
        EXPECT_EQ(At(Suit).x, HomeX(Suit));
        EXPECT_EQ(puzzle.GetPile().size(), size_t(CAppPuzzlePacking::kPieceCount));
        EXPECT_TRUE(puzzle.GetGrid().placed.empty());
        world.Leave();
        world.SetBlock(Number(), {});
    }
    CAppPuzzlePacking& puzzle = Enter(good);
    EXPECT_EQ(At(Suit).x, 10.0f);
    EXPECT_EQ(puzzle.GetGrid().placed.size(), 1u);
}

// Only an item lying wholly on the board, clear of the other placed items, can count as placed: a block
// saying otherwise would load a board that is won, or can never be, the moment it opens.
TEST_F(PackingTest, ABlockWhosePlacedItemsOverlapOrLieOffTheBoardIsNoSavedState) {
    const std::vector<int> all = {Suit,      Pants,       HairGel, Shoes, Tie,       ShoePolishKit,
                                  Cufflings, PocketWatch, Comb,    Razor, Toothbrush};
    const struct {
        const char* what;
        std::vector<uint8_t> block;
    } cases[] = {
        {"every item placed, piled on one spot", ItemBlock(kBoardX, kBoardY, {}, all)},
        {"two placed items overlapping",
         ItemBlock(10, 20, {{Suit, kBoardX, kBoardY}, {Pants, kBoardX + 100, kBoardY + 100}}, {Suit, Pants})},
        {"a placed item off the board", ItemBlock(10, 20, {}, {Comb})},
        {"a placed item past the board's right edge",
         ItemBlock(10, 20, {{Suit, kBoardX + 725 - 350, kBoardY}}, {Suit})},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        CAppPuzzlePacking& puzzle = Enter(test.block);
        world.Run(0.05f);
        EXPECT_FALSE(puzzle.CPuzzle::IsSolved());
        EXPECT_TRUE(puzzle.GetGrid().placed.empty());
        EXPECT_EQ(At(Suit).x, HomeX(Suit)) << "the items lie where the scene puts them";
        world.Leave();
        world.SetBlock(Number(), {});
    }
    // One below the other, touching along an edge, both count.
    CAppPuzzlePacking& puzzle =
        Enter(ItemBlock(10, 20, {{Suit, kBoardX, kBoardY}, {Pants, kBoardX, kBoardY + 250}}, {Suit, Pants}));
    EXPECT_EQ(puzzle.GetGrid().placed.size(), 2u);
}

TEST_F(PackingTest, ASceneWithoutAnItemsOverlayLeavesThePuzzleIdleAndTheBlockAlone) {
    std::vector<uint8_t> saved;
    for (int i = 0; i < CAppPuzzlePacking::kPieceCount; ++i)
        saved.insert(saved.end(), {uint8_t(i), 10, 0, 20, 0});
    saved.push_back(0);
    CAppPuzzlePacking& puzzle = Enter(saved, "Comb_drag");
    Click(15, 25); // on the suit, where the block puts it
    EXPECT_EQ(puzzle.GetHeld(), nullptr);
    puzzle.Render();
    world.Run(0.05f);
    world.Leave();
    saved.resize(kPuzzleBlockSize);
    EXPECT_EQ(world.Block(Number()), saved);
}

} // namespace
