/*
 * Tests CAppPuzzleBar, the bottle-sorting mini-game. The scene file places bottle i, labelled
 * "i+1_bottle", with its bottom centre on place i. The puzzle keeps an order of bottles by place,
 * writes it to the "puz_bar" block on leaving and reads it back on entering, and swaps two bottles
 * picked with "action bottle n". The helpers rebuild the authored positions and sizes, so every
 * test can check that each bottle stands on the place the model gives it. SeedRandom fixes the
 * scramble for each test.
 */
#include "GameTestWorld.h"

#include "core/Random.h"
#include "game/AppPuzzleBar.h"
#include "scene/Obj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace {

constexpr int kBottles = CAppPuzzleBar::kBottles;

struct Point {
    int x, y;
    bool operator==(const Point&) const = default;
};

// Place p on shelf p / 9, its bottom centre 80 pixels from the last; bottle p stands there in the scene file.
Point AuthoredCentre(int place) {
    // Place 10 is on the second shelf, one step along: (100 + 80, 500) = (180, 500); place 8 is at
    // (740, 300).
    return {100 + 80 * (place % 9), place < 9 ? 300 : 500};
}
// Widths all differ (bottle 0 is 21 wide, bottle 1 is 23), and heights cycle through five values
// 15 apart, so a misplaced bottle shows up in its bottom centre.
int WidthOf(int bottle) {
    return 21 + 2 * bottle;
}
int HeightOf(int bottle) {
    return 40 + (bottle % 5) * 15;
}

// Undoes the placement in Enter, where x is the centre minus half the width and y is the centre
// minus the height.
Point BottomCentre(const CObj* object) {
    return {static_cast<int>(object->m_nWidth / 2 + object->m_vPos.x),
            static_cast<int>(object->m_nHeight + object->m_vPos.y)};
}

// Starts from bottle p on place p and applies the swaps in pairs, ignoring a trailing odd entry;
// Order({0, 4, 2, 9}) swaps places 0 and 4, then 2 and 9.
std::vector<uint8_t> Order(std::vector<int> swaps) {
    std::vector<uint8_t> order(kBottles);
    std::iota(order.begin(), order.end(), uint8_t(0));
    for (size_t i = 0; i + 1 < swaps.size(); i += 2)
        std::swap(order[swaps[i]], order[swaps[i + 1]]);
    return order;
}

class BottlesTest : public ::testing::Test {
protected:
    BottlesTest() { SeedRandom(5); }

    CAppPuzzleBar& Enter() {
        SceneWriter scene;
        scene.Puzz("puz_bar");
        for (int i = 0; i < kBottles; ++i) {
            const std::string image = "bottle" + std::to_string(i + 1);
            world.AddImage(image.c_str(), WidthOf(i), HeightOf(i));
            const Point centre = AuthoredCentre(i);
            scene.Object(GameTestWorld::Sprite(image.c_str(), (std::to_string(i + 1) + "_bottle").c_str(),
                                               float(centre.x - WidthOf(i) / 2),
                                               float(centre.y - HeightOf(i))));
        }
        world.Enter(scene.Done());
        CAppPuzzleBar* puzzle = world.Puzzle<CAppPuzzleBar>();
        EXPECT_NE(puzzle, nullptr);
        return *puzzle;
    }
    CObj* Bottle(int id) {
        // id is the zero-based bottle number; labels count from 1.
        return world.Scene()->FindObjectByLabel((std::to_string(id + 1) + "_bottle").c_str());
    }
    std::vector<uint8_t> ModelOrder(const CAppPuzzleBar& puzzle) {
        std::vector<uint8_t> order;
        for (int place = 0; place < kBottles; ++place)
            order.push_back(uint8_t(puzzle.BottleAt(place)));
        return order;
    }
    // Every bottle stands with its bottom centre on the place the model gives it.
    void ExpectBottlesOnTheirPlaces(const CAppPuzzleBar& puzzle) {
        for (int place = 0; place < kBottles; ++place)
            EXPECT_EQ(BottomCentre(Bottle(puzzle.BottleAt(place))), AuthoredCentre(place))
                << "place " << place;
    }
    std::vector<uint8_t> SavedOrder() {
        std::vector<uint8_t> block = world.Block(GameTestWorld::NumberOf("puz_bar"));
        // Only the first kBottles bytes hold the order; the rest of the block must be zero.
        EXPECT_TRUE(std::all_of(block.begin() + kBottles, block.end(), [](uint8_t b) { return b == 0; }));
        return std::vector<uint8_t>(block.begin(), block.begin() + kBottles);
    }

    GameTestWorld world;
};

TEST_F(BottlesTest, AFreshGameIsScrambledAndSavesItsOrderOnLeaving) {
    // Each seed must give an unsolved board whose saved order matches the model.
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        SeedRandom(seed);
        CAppPuzzleBar& puzzle = Enter();
        EXPECT_FALSE(puzzle.IsSolved());
        ExpectBottlesOnTheirPlaces(puzzle);
        std::vector<uint8_t> order = ModelOrder(puzzle);
        world.Leave();
        EXPECT_EQ(SavedOrder(), order);
        // Clearing the block makes the next Enter scramble afresh instead of restoring this order.
        world.SetBlock(GameTestWorld::NumberOf("puz_bar"), {});
    }
}

TEST_F(BottlesTest, ReEnteringRestoresTheSavedOrder) {
    std::vector<uint8_t> reversed(kBottles);
    for (int i = 0; i < kBottles; ++i)
        reversed[i] = uint8_t(kBottles - 1 - i);
    world.SetBlock(GameTestWorld::NumberOf("puz_bar"), reversed);
    CAppPuzzleBar& puzzle = Enter();
    EXPECT_EQ(ModelOrder(puzzle), reversed);
    ExpectBottlesOnTheirPlaces(puzzle);
    world.Leave();
    EXPECT_EQ(SavedOrder(), reversed);
}

// Block 0, the solved order, serves only as the reference permutation, so the loop starts at 1.
// The damaged blocks hold a repeated bottle in the middle, a repeated bottle in the last place,
// and the out-of-range value 255; each must be replaced by a full permutation.
TEST_F(BottlesTest, ABlockThatLosesABottleStartsAFreshGame) {
    const std::vector<std::vector<uint8_t>> blocks = {
        Order({}), // solved: cannot be saved, never restored as such
        [] {
            auto o = Order({0, 1});
            o[5] = 6;
            return o;
        }(), // bottle 6 twice, bottle 5 missing
        [] {
            auto o = Order({0, 1});
            o[17] = 18;
            return o;
        }(),
        [] {
            auto o = Order({0, 1});
            o[3] = 255;
            return o;
        }(),
    };
    for (size_t i = 1; i < blocks.size(); ++i) {
        SCOPED_TRACE(i);
        world.SetBlock(GameTestWorld::NumberOf("puz_bar"), blocks[i]);
        CAppPuzzleBar& puzzle = Enter();
        std::vector<uint8_t> order = ModelOrder(puzzle);
        EXPECT_NE(order, blocks[i]);
        EXPECT_TRUE(std::is_permutation(order.begin(), order.end(), blocks[0].begin()));
        ExpectBottlesOnTheirPlaces(puzzle);
    }
}

TEST_F(BottlesTest, PickingOneBottleTwicePutsItBack) {
    const std::vector<uint8_t> order = Order({0, 4, 2, 9});
    world.SetBlock(GameTestWorld::NumberOf("puz_bar"), order);
    CAppPuzzleBar& puzzle = Enter();
    // Arguments count places from 1, so "bottle 3" picks place 2; the picked bottle grows to 1.2
    // within 0.3 s.
    world.Script("action bottle 3");
    world.Run(0.3f);
    EXPECT_EQ(puzzle.GetSelectedPlace(), 2);
    EXPECT_FLOAT_EQ(Bottle(order[2])->m_vScale[0].x, 1.2f);
    EXPECT_FLOAT_EQ(Bottle(order[2])->m_vScale[0].y, 1.2f);

    // Picking the same place again drops the selection and the scale without a swap or a sound.
    world.Script("action bottle 3");
    world.Run(0.3f);
    EXPECT_EQ(puzzle.GetSelectedPlace(), -1);
    EXPECT_FLOAT_EQ(Bottle(order[2])->m_vScale[0].x, 1.0f);
    EXPECT_EQ(ModelOrder(puzzle), order);
    ExpectBottlesOnTheirPlaces(puzzle);
    EXPECT_TRUE(world.Sounds().empty());
}

TEST_F(BottlesTest, TwoBottlesOfDifferentHeightsSwapShelves) {
    const std::vector<uint8_t> order = Order({0, 4, 2, 9});
    world.SetBlock(GameTestWorld::NumberOf("puz_bar"), order);
    CAppPuzzleBar& puzzle = Enter();
    ASSERT_NE(HeightOf(order[1]), HeightOf(order[17]));
    // Places 1 and 17 are on different shelves; the model swaps at once and one sound plays, while
    // the loop stays busy until the bottles arrive, after more than 0.5 s and by 1.05 s.
    world.Script("action bottle 2");
    world.Script("action bottle 18");
    EXPECT_EQ(puzzle.BottleAt(1), order[17]);
    EXPECT_EQ(puzzle.BottleAt(17), order[1]);
    EXPECT_EQ(world.Sounds(), std::vector<std::string>{"sounds\\bottlepuzzle.ogg"});
    EXPECT_TRUE(world.base.loop.IsBusy()) << "the next pick waits for the bottles";
    world.Run(0.5f);
    EXPECT_NE(BottomCentre(Bottle(order[17])), AuthoredCentre(1)) << "still on its way";
    world.Run(0.55f);
    EXPECT_FALSE(world.base.loop.IsBusy());
    ExpectBottlesOnTheirPlaces(puzzle);
    // The qualified call runs CPuzzle's own IsSolved instead of the CAppPuzzleBar override.
    EXPECT_FALSE(puzzle.CPuzzle::IsSolved());
}

TEST_F(BottlesTest, TheLastSwapWinsWhileTheBottlesMove) {
    world.SetBlock(GameTestWorld::NumberOf("puz_bar"), Order({2, 5}));
    CAppPuzzleBar& puzzle = Enter();
    // Order({2, 5}) is one swap from solved, so picking places 5 and 2 wins at once, before the
    // bottles finish moving, and sets the node tag.
    world.Script("action bottle 6");
    world.Script("action bottle 3");
    world.Run(0.05f);
    EXPECT_TRUE(puzzle.CPuzzle::IsSolved());
    EXPECT_EQ(world.node.GetNodeTag("puz_bar"), 1);
    world.Run(1.2f);
    // After 1.2 s only "skip reset" has been started.
    EXPECT_EQ(world.base.Started(), std::vector<std::string>{"skip reset"});
    ExpectBottlesOnTheirPlaces(puzzle);
    world.Leave();
    // A won game leaves an all-zero block, so entering again scrambles a new board.
    EXPECT_EQ(world.Block(GameTestWorld::NumberOf("puz_bar")), std::vector<uint8_t>(kPuzzleBlockSize, 0));

    CAppPuzzleBar& again = Enter();
    EXPECT_FALSE(again.IsSolved()) << "a won game built again starts fresh";
}

TEST_F(BottlesTest, PlaceNumbersOffTheShelvesAreIgnored) {
    world.SetBlock(GameTestWorld::NumberOf("puz_bar"), Order({0, 1}));
    CAppPuzzleBar& puzzle = Enter();
    for (const char* line :
         {"action bottle 0", "action bottle 19", "action bottle -1", "action bottle top"}) {
        world.Script(line);
        EXPECT_EQ(puzzle.GetSelectedPlace(), -1) << line;
    }
}

TEST_F(BottlesTest, TheSkipWaitsForTheDocMenuTag) {
    CAppPuzzleBar& puzzle = Enter();
    // The skip stays blocked until the "doc_menu" node tag is 1.
    EXPECT_TRUE(puzzle.IsSkipBlocked());
    world.node.SetNodeTag("doc_menu", 1);
    EXPECT_FALSE(puzzle.IsSkipBlocked());
}

TEST_F(BottlesTest, TheFactoryBuildsTheBottlesWhateverTheCase) {
    const struct {
        const char* spec;
        const char* name;
    } cases[] = {{"puz_bar", "puz_bar"}, {"Puz_Bar", "Puz_Bar"}, {"PUZ_BAR extra words", "PUZ_BAR"}};
    for (const auto& test : cases) {
        CAppScene& scene = world.Enter(SceneWriter().Puzz(test.spec).Done());
        ASSERT_NE(dynamic_cast<CAppPuzzleBar*>(scene.GetPuzzle()), nullptr) << test.spec;
        EXPECT_STREQ(scene.GetPuzzle()->GetName(), test.name);
    }
    // "puz_bar%d" is not the bar's word, so the engine's factory builds something other than a
    // CAppPuzzleBar.
    CAppScene& numbered = world.Enter(SceneWriter().Puzz("puz_bar%d").Done());
    EXPECT_EQ(dynamic_cast<CAppPuzzleBar*>(numbered.GetPuzzle()), nullptr) << "goes to the engine's factory";
}

} // namespace
