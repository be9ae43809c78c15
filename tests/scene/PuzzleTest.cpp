/*
 * Drives a CPuzzle overlay through the shared SceneTestWorld. The fixture mounts puzzle, event and
 * tag tables and a win sound, loads the tables into a CNodeInfo, makes an empty scene current and
 * stores profile blocks 0 and 7. Each test calls Init with a puzzle name, then wins or commands
 * the puzzle, pumps the event loop and checks tags, started scripts, stored blocks, audio tracks
 * and reports. Several paths act only for g_pCurrentScene, which the fixture sets and its
 * destructor clears.
 */
#include "support/SceneTestWorld.h"

#include "core/NodeInfo.h"
#include "core/ProfileRecord.h"
#include "scene/Puzzle.h"
#include "scene/SceneManager.h"

#include "support/AudioWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies the characters byte for byte, with no terminator added, as the file contents AddFile
// takes.
std::vector<uint8_t> Text(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// An overlay in the current scene, with a node whose puzzles table numbers puz_clock 7 and puz_big 20.
class PuzzleTest : public ::testing::Test {
protected:
    PuzzleTest() {
        // In the puzzle rows the last column is the number GetPuzzleNumber returns: 7 for
        // puz_clock and 20 for puz_big. puz_free has no row at all.
        world.AddFile("text\\puzzles.txt", Text("puzzles\npuz_clock\tclock\t0\t7\npuz_big\tbig\t0\t20\n"));
        world.AddFile("text\\events.txt", Text("events\npuz_clock\tsay solved\n"));
        world.AddFile("text\\tags.txt", Text("tags\n0\tpuz_clock\n0\tpuz_free\n"));
        // kRate / 2 samples of tone, so the win effect has a real file to put on the effects
        // channel.
        world.AddFile("sounds\\puzzle_win.ogg", ToneOgg(AudioWorld::kRate / 2));
        world.Mount();
        world.StartAudio();
        for (const char* table : {"text\\events.txt", "text\\tags.txt", "text\\puzzles.txt"})
            node.LoadTable(table);
        // Loading with no path gives an empty scene. It is made current because wins act only for
        // the current scene, as the last test shows.
        scene.Load(nullptr);
        g_pCurrentScene = &scene;
        // Blocks 0 and 7 start out stored, so a test can tell which one a win clears.
        FillBlock(0);
        FillBlock(7);
    }
    // Clears the global so no later test sees a destroyed scene.
    ~PuzzleTest() override { g_pCurrentScene = nullptr; }

    void FillBlock(int16_t n) {
        uint8_t block[kPuzzleBlockSize];
        std::fill(std::begin(block), std::end(block), uint8_t(0x5A));
        world.state->SetPuzzleState(n, block);
    }
    // True while the profile still holds block n.
    bool BlockHeld(int16_t n) const {
        uint8_t block[kPuzzleBlockSize];
        return world.state->GetPuzzleState(n, block);
    }
    // Pumps the loop several times so the scripts a win queues all get to start.
    void RunScripts() {
        for (int i = 0; i < 4; ++i)
            world.Pump();
    }

    SceneTestWorld world;
    CNodeInfo node;
    CScene scene;
    CPuzzle puzzle;
};

// Puzzle 7 wins: its tag becomes 1, its event script starts ahead of "skip reset", block 7 is
// cleared while block 0 stays, and the win sound plays on the effects channel.
TEST_F(PuzzleTest, WinRecordsTheResult) {
    puzzle.Init("puz_clock", &scene);
    EXPECT_EQ(puzzle.GetPuzzleNumber(), 7);
    puzzle.Win();
    RunScripts();
    EXPECT_TRUE(puzzle.IsSolved());
    EXPECT_EQ(node.GetNodeTag("puz_clock"), 1);
    EXPECT_EQ(world.Started(), (std::vector<std::string>{"say solved", "skip reset"}));
    EXPECT_FALSE(BlockHeld(7));
    EXPECT_TRUE(BlockHeld(0));
    EXPECT_EQ(world.Tracks(AUDIO_CHANNEL_EFFECTS), std::vector<std::string>{"sounds\\puzzle_win.ogg"});
}

// Without a row, or with a number outside the profile's blocks, a win must not wipe another game's block 0.
TEST_F(PuzzleTest, WinWithoutAPuzzleNumberClearsNoBlock) {
    // puz_free has no row and puz_big's 20 lies past the profile's blocks, so both report
    // kNoPuzzleNumber and neither win clears a block. With no event row only "skip reset" starts,
    // once per win, and the tag is still set.
    for (const char* name : {"puz_free", "puz_big"}) {
        SCOPED_TRACE(name);
        CPuzzle other;
        other.Init(name, &scene);
        EXPECT_EQ(other.GetPuzzleNumber(), CPuzzle::kNoPuzzleNumber);
        other.Win();
        EXPECT_TRUE(BlockHeld(0));
        EXPECT_TRUE(BlockHeld(7));
    }
    RunScripts();
    EXPECT_EQ(world.Started(), (std::vector<std::string>{"skip reset", "skip reset"}));
    EXPECT_EQ(node.GetNodeTag("puz_free"), 1);
}

// The argument is ignored. Four 0.1 s updates add up to 0.4 s and stay silent. The fifth reaches
// 0.5 s, reports "win" once and puts the win state back to 0, and a further update adds nothing.
TEST_F(PuzzleTest, WinCommandReportsOnTheFifthTenthOfASecond) {
    puzzle.Init("puz_clock", &scene);
    puzzle.OnCommand("WIN", "anything");
    EXPECT_EQ(puzzle.GetWinState(), 1);
    for (int frame = 1; frame <= 4; ++frame) {
        puzzle.Update(0.1f);
        EXPECT_EQ(world.Reports("win"), 0) << frame;
    }
    puzzle.Update(0.1f);
    EXPECT_EQ(world.Reports("win"), 1);
    EXPECT_EQ(puzzle.GetWinState(), 0);
    puzzle.Update(0.1f);
    EXPECT_EQ(world.Reports("win"), 1);
}

// While another scene is current, a full second of updates does not finish the effect. Once the
// scene is current again, one 0.5 s update does.
TEST_F(PuzzleTest, WinEffectWaitsWhileAnotherSceneIsOnTop) {
    puzzle.Init("puz_clock", &scene);
    CScene above;
    g_pCurrentScene = &above;
    puzzle.StartWinEffect();
    for (int frame = 0; frame < 10; ++frame)
        puzzle.Update(0.1f);
    EXPECT_EQ(world.Reports("win"), 0);
    g_pCurrentScene = &scene;
    puzzle.Update(0.5f);
    EXPECT_EQ(world.Reports("win"), 1);
}

// The object handed over with SetOwnedObject is dropped from the puzzle when the 0.5 s win effect
// ends.
TEST_F(PuzzleTest, OwnedObjectGoesWithTheWinEffect) {
    puzzle.Init("puz_clock", &scene);
    auto* owned = new CObjSprite();
    puzzle.SetOwnedObject(owned);
    puzzle.StartWinEffect();
    puzzle.Update(0.5f);
    EXPECT_EQ(puzzle.GetOwnedObject(), nullptr);
}

// CURSOR holds for a plain puzzle. Lower-case cursor fails on an overlay whose HidesCursorLabel
// returns true. Other conditions and null arguments are false, and unknown or null commands leave
// the win state at 0.
TEST_F(PuzzleTest, ConditionsAndCommands) {
    struct Quiet : CPuzzle {
        bool HidesCursorLabel() override { return true; }
    } quiet;
    EXPECT_TRUE(puzzle.TestCondition("CURSOR", "x"));
    EXPECT_FALSE(quiet.TestCondition("cursor", "x"));
    EXPECT_FALSE(puzzle.TestCondition("find", "key"));
    EXPECT_FALSE(puzzle.TestCondition(nullptr, nullptr));
    puzzle.OnCommand("open", "door");
    puzzle.OnCommand(nullptr, nullptr);
    EXPECT_EQ(puzzle.GetWinState(), 0);
}

// puz_clock is registered with a null factory. HasPuzzleEvent copies the overlay's events row into
// the buffer; when there is none, as for puz_free, it empties the buffer and returns false.
TEST_F(PuzzleTest, SceneWinsAndAsksForTheEventOfItsOverlay) {
    CScene::RegisterPuzzle("puz_clock", nullptr);
    world.AddScene("room_clock", SceneWriter().Puzz("puz_clock").Done().Bytes());
    world.AddScene("room_free", SceneWriter().Puzz("puz_free").Done().Bytes());
    world.Mount();
    CScene clock, free;
    clock.Load(SceneTestWorld::ScenePath("room_clock").c_str());
    free.Load(SceneTestWorld::ScenePath("room_free").c_str());
    clock.CreatePuzzle();
    free.CreatePuzzle();
    char script[64] = "old";
    EXPECT_TRUE(clock.HasPuzzleEvent(script, sizeof script));
    EXPECT_STREQ(script, "say solved");
    EXPECT_FALSE(free.HasPuzzleEvent(script, sizeof script));
    EXPECT_STREQ(script, "");

    clock.WinPuzzle(); // not the current scene
    EXPECT_FALSE(clock.GetPuzzle()->IsSolved());
    // WinPuzzle takes effect only once its scene is the current one.
    g_pCurrentScene = &clock;
    clock.WinPuzzle();
    EXPECT_TRUE(clock.GetPuzzle()->IsSolved());
}

} // namespace
