/*
 * Tests the puzzle helpers used by the mini-games: saving and loading a puzzle's block, finding
 * scene objects by name or by numbered pattern, reading integer parameters, parsing bounded
 * command arguments, and the scramble loop. The fixture enters a scene with a "7_cell" sprite
 * carrying x and y parameters and an "arrow" sprite, then initialises a CPuzzle named "puz_bar" on
 * that scene, so the block tests and the lookup tests share one puzzle. Stored blocks are compared
 * whole, with zeros up to kPuzzleBlockSize.
 */
#include "GameTestWorld.h"

#include "game/AppPuzzle.h"
#include "scene/Puzzle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// world.Block returns the whole block, so expectations are zero-filled to kPuzzleBlockSize; {0x03,
// 0x00, 0x11} becomes those three bytes followed by zeros.
std::vector<uint8_t> Padded(std::vector<uint8_t> bytes) {
    bytes.resize(kPuzzleBlockSize, 0);
    return bytes;
}

class AppPuzzleTest : public ::testing::Test {
protected:
    AppPuzzleTest() {
        world.Enter(
            SceneWriter()
                .Object(GameTestWorld::Sprite("cell", "7_cell", 10, 20, 100, {{"x", "3"}, {"y", "-2"}}))
                .Object(GameTestWorld::Sprite("left arrow", "arrow", 0, 0))
                .Done());
        // Init takes the scene that Enter made current, so it has to run after Enter.
        puzzle.Init("puz_bar", world.Scene());
    }

    GameTestWorld world;
    CPuzzle puzzle;
};

TEST_F(AppPuzzleTest, BlockKeepsTheLayoutUntilTheGameIsSolved) {
    const int16_t number = GameTestWorld::NumberOf("puz_bar");
    PuzzleBlock block;
    EXPECT_FALSE(LoadPuzzleBlock(puzzle, block)) << "nothing saved yet";

    const uint8_t layout[] = {0x03, 0x00, 0x11};
    SavePuzzleBlock(puzzle, layout, sizeof layout);
    EXPECT_EQ(world.Block(number), Padded({0x03, 0x00, 0x11}));
    ASSERT_TRUE(LoadPuzzleBlock(puzzle, block));
    EXPECT_EQ(std::vector<uint8_t>(block, block + 3), (std::vector<uint8_t>{0x03, 0x00, 0x11}));

    // A save of only zero bytes loads as no state, as if nothing had been saved.
    const uint8_t zeros[4] = {};
    SavePuzzleBlock(puzzle, zeros, sizeof zeros);
    EXPECT_FALSE(LoadPuzzleBlock(puzzle, block)) << "an all-zero block is no saved state";

    // The layout is saved again so the win has something to clear; the later one-byte save writes
    // a zero, and the block is expected to stay all zero.
    SavePuzzleBlock(puzzle, layout, sizeof layout);
    puzzle.Win();
    SavePuzzleBlock(puzzle, zeros + 1, 1);
    EXPECT_EQ(world.Block(number), Padded({})) << "the win cleared it and a solved game stores nothing";
}

TEST_F(AppPuzzleTest, NoBlockWithoutAPuzzleRowOrAState) {
    // After a save through "puz_clock", no block of any puzzle in kPuzzleNumbers may hold a
    // nonzero byte.
    CPuzzle unnumbered;
    unnumbered.Init("puz_clock", world.Scene());
    const uint8_t layout[] = {9};
    SavePuzzleBlock(unnumbered, layout, sizeof layout);
    for (const auto& entry : GameTestWorld::kPuzzleNumbers)
        EXPECT_EQ(world.Block(entry.number), Padded({})) << entry.name;

    // With the global state gone, saving does nothing and loading reports false; the pointer is
    // put back before the last check and before the fixture is torn down.
    CState* state = g_pState;
    g_pState = nullptr; // at shutdown the state goes before the scenes
    SavePuzzleBlock(puzzle, layout, sizeof layout);
    PuzzleBlock block;
    EXPECT_FALSE(LoadPuzzleBlock(puzzle, block));
    g_pState = state;
    EXPECT_EQ(world.Block(GameTestWorld::NumberOf("puz_bar")), Padded({}));
}

TEST_F(AppPuzzleTest, ObjectsAndTheirParameters) {
    CObj* cell = FindNumberedPuzzleObject(puzzle, "%d_cell", 7);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(FindPuzzleObject(puzzle, "7_CELL"), cell);
    EXPECT_EQ(FindNumberedPuzzleObject(puzzle, "%d_cell", 8), nullptr);
    EXPECT_EQ(FindCurrentSceneObject("ARROW"), FindPuzzleObject(puzzle, "arrow"));
    // The scene holds a single arrow, so a second argument of 1 finds nothing.
    EXPECT_EQ(FindCurrentSceneObject("arrow", 1), nullptr);

    EXPECT_EQ(ReadPuzzleParameter(cell, "x"), 3);
    EXPECT_EQ(ReadPuzzleParameter(cell, "y"), -2);
    // Both a parameter the object lacks and a null object read as 0.
    EXPECT_EQ(ReadPuzzleParameter(cell, "score"), 0);
    EXPECT_EQ(ReadPuzzleParameter(nullptr, "x"), 0);
}

TEST(AppPuzzleArgumentTest, OnlyNumbersOnTheBoardAreTaken) {
    const struct {
        const char* argument;
        bool taken;
        int value;
    } cases[] = {{"1", true, 1},       {"18", true, 18},          {"0", false, 0},
                 {"19", false, 0},     {"-3", false, 0},          {"", false, 0},
                 {"bottle", false, 0}, {"99999999999", false, 0}, {nullptr, false, 0}};
    for (const auto& test : cases) {
        int value = 0;
        EXPECT_EQ(ReadPuzzleArgument(test.argument, 1, 18, &value), test.taken)
            << (test.argument ? test.argument : "null");
        EXPECT_EQ(value, test.value);
    }
    // The command comparison ignores case, and a null command never matches.
    EXPECT_TRUE(IsPuzzleCommand("Bottle", "bottle"));
    EXPECT_FALSE(IsPuzzleCommand(nullptr, "bottle"));
}

TEST(AppPuzzleScrambleTest, ScramblesAgainWhileSolvedAndGivesUpOnABoardThatAlwaysIs) {
    int rounds = 0;
    // The scramble runs again while the board reads as solved: after rounds 1 and 2 the check 1 <
    // 3 and 2 < 3 is true, after round 3 it is false, so three rounds run.
    ScrambleUntilUnsolved([&] { ++rounds; }, [&] { return rounds < 3; });
    EXPECT_EQ(rounds, 3);
    rounds = 0;
    // A board that always reads as solved stops the loop after kMaxScrambleRounds scrambles.
    ScrambleUntilUnsolved([&] { ++rounds; }, [] { return true; });
    EXPECT_EQ(rounds, kMaxScrambleRounds);
}

} // namespace
