/*
 * Tests the hour mini-game on a board of 24 cells, six to a row, whose fixture builds its scene
 * from sprites: a bracket under the hour panel, a square highlight, two dots per hour and a number
 * image per hour. Place selects an hour with a script, clicks a cell and reports the last sound on
 * the effects channel, so the place and refuse sounds tell whether the click took. Model and Dots
 * read the puzzle's cells and its dots' fade targets, and Block builds the byte layout the game is
 * expected to save, so saves and loads are compared byte for byte.
 */
#include "GameTestWorld.h"

#include "core/ViewLayers.h"
#include "game/AppPuzzleHour.h"
#include "scene/Obj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const char kSelect[] = "sounds\\cardslide.ogg";
const char kClear[] = "sounds\\switch2.ogg";
const char kRefuse[] = "sounds\\crest_click.ogg";
const char kPlace[] = "sounds\\button_right.ogg";

constexpr int kCells = CAppPuzzleHour::kCells;
// Where the bracket sits under hour 1; each later hour is 59 further on, so hour 7 is at x 654.
constexpr float kBracketX = 300, kBracketY = 640;

using Board = std::vector<int>; // hour 1..12 by cell, 0 for empty

// A full board: every hour twice, every path between neighbouring hours, the four fixed hours in place.
const Board kSolution = {10, 11, 12, 1, 12, 11, 9, 8, 1, 2, 3, 10, 6, 7, 2, 5, 4, 9, 5, 4, 3, 6, 7, 8};
// Only the four fixed hours of kSolution, in cells 0, 10, 13 and 23.
const Board kFresh = {10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8};

int Left(int cell) {
    // Squares are 93 wide and 96 apart, leaving a 3-pixel gap: cell 17 is column 5, row 2, at
    // (877, 299).
    return 397 + 96 * (cell % 6);
}
int Top(int cell) {
    return 107 + 96 * (cell / 6);
}

// The layout: the two used bytes of each hour, the selected hour minus one as int16, then each cell's hour
// minus one as int16 (-1 empty), all little-endian.
std::vector<uint8_t> Block(const Board& board, int selected) {
    // 74 bytes: 24 dot bytes (two per hour), the 2-byte selection at 24, and 24 cells of 2 bytes
    // from 26.
    std::vector<uint8_t> block(74, 0);
    for (int cell = 0; cell < kCells; ++cell) {
        const int hour = board[cell];
        if (hour > 0)
            ++block[2 * (hour - 1) + (block[2 * (hour - 1)] ? 1 : 0)];
        // An empty cell stores -1, written as 0xFF 0xFF.
        const int16_t value = int16_t(hour - 1);
        block[26 + 2 * cell] = uint8_t(value);
        block[27 + 2 * cell] = uint8_t(uint16_t(value) >> 8);
    }
    // Only the low byte is written; a selection of 1 to 12 keeps the high byte 0.
    block[24] = uint8_t(selected - 1);
    return block;
}

class HourTest : public ::testing::Test {
protected:
    // The highlight test moves the global mouse; resetting it keeps later tests from starting with
    // the pointer over the board.
    ~HourTest() override { g_MouseX = g_MouseY = 0; }

    CAppPuzzleHour& Enter(const std::vector<uint8_t>& saved = {}) {
        world.Leave(); // saves the board entered before
        if (!saved.empty())
            world.SetBlock(Number(), saved);
        SceneWriter scene;
        scene.Puzz("puz_hour");
        // Every sprite gets an image of its own size; number images are 20 + h wide, so num11 is
        // 31 and num12 32, which the centring check relies on.
        auto add = [&](const std::string& image, const std::string& label, int w, int h, float x, float y) {
            world.AddImage(image.c_str(), w, h);
            scene.Object(GameTestWorld::Sprite(image.c_str(), label.c_str(), x, y));
        };
        add("bracket", "bracket", 50, 20, kBracketX, kBracketY);
        add("frame", "select", 93, 93, 0, 0);
        for (int h = 1; h <= 12; ++h) {
            const std::string n = std::to_string(h);
            // The dots of hour h sit under its panel slot, 10 apart.
            add("dotA" + n, "dots_" + n + "a", 8, 8, kBracketX + 59 * (h - 1), 700);
            add("dotB" + n, "dots_" + n + "b", 8, 8, kBracketX + 59 * (h - 1) + 10, 700);
            add("num" + n, n + "_num", 20 + h, 31, 0, 0);
        }
        world.Enter(scene.Done());
        CAppPuzzleHour* hour = world.Puzzle<CAppPuzzleHour>();
        EXPECT_NE(hour, nullptr);
        return *hour;
    }
    static int16_t Number() { return GameTestWorld::NumberOf("puz_hour"); }
    void Click(CAppPuzzleHour& puzzle, int cell) {
        puzzle.OnClick(int16_t(Left(cell) + 40), int16_t(Top(cell) + 40));
    }
    void Select(int hour) { world.Script(("action select_number " + std::to_string(hour)).c_str()); }
    // Selects the hour and clicks the cell; the sound it made.
    std::string Place(CAppPuzzleHour& puzzle, int hour, int cell) {
        Select(hour);
        world.Run(0.2f);
        Click(puzzle, cell);
        // Read right after the click, before Run lets the tenth-of-a-second tone end; with no
        // sound Place returns an empty string.
        const std::vector<std::string> sounds = world.Sounds();
        world.Run(0.2f);
        return sounds.empty() ? "" : sounds.back();
    }
    Board Model(const CAppPuzzleHour& puzzle) {
        Board board;
        for (int cell = 0; cell < kCells; ++cell)
            board.push_back(puzzle.HourAt(cell));
        return board;
    }
    CObj* Object(const std::string& label) { return world.Scene()->FindObjectByLabel(label.c_str()); }
    // The alpha the hour's two dots are heading for.
    std::vector<float> Dots(int hour) {
        const std::string n = std::to_string(hour);
        return {Object("dots_" + n + "a")->m_fFadeTarget, Object("dots_" + n + "b")->m_fFadeTarget};
    }

    GameTestWorld world{{}, {kSelect, kClear, kRefuse, kPlace}};
};

TEST_F(HourTest, AFreshBoardShowsOnlyTheFixedHoursWithTheirFirstDots) {
    CAppPuzzleHour& puzzle = Enter();
    world.Run(0.1f);
    EXPECT_EQ(Model(puzzle), kFresh);
    for (int h = 1; h <= 12; ++h) {
        const bool fixed = h == 10 || h == 3 || h == 7 || h == 8;
        EXPECT_EQ(Dots(h), (std::vector<float>{fixed ? 1.0f : 0.0f, 0.0f})) << h;
        EXPECT_EQ(Object("dots_" + std::to_string(h) + "a")->IsVisible(), fixed) << h;
    }
    EXPECT_EQ(puzzle.GetSelectedHour(), 1);
    world.base.device.Clear();
    puzzle.Render();
    EXPECT_TRUE(world.base.device.Draws().empty()) << "the fixed hours belong to the art";
}

TEST_F(HourTest, AnHourGoesOnlyBesideTheHoursBeforeAndAfterIt) {
    // Cells 1 and 6 lie beside cell 0, fixed at 10.
    const struct {
        int hour, cell;
        bool placed;
    } cases[] = {{11, 1, true},  {11, 6, true},  {9, 1, true},   {9, 6, true},
                 {12, 1, false}, {12, 6, false}, {10, 1, false}, {1, 6, false}};
    // 9 and 11 are the hours next to 10 and may go beside cell 0; 12, 10 and 1 may not, and each
    // placement lights one more dot of its hour.
    for (const auto& test : cases) {
        SCOPED_TRACE(std::to_string(test.hour) + " in " + std::to_string(test.cell));
        // Clears what the previous case saved on leaving, so each case starts on a fresh board.
        world.SetBlock(Number(), {});
        CAppPuzzleHour& puzzle = Enter();
        const int dots = puzzle.GetDots(test.hour).Count();
        EXPECT_EQ(Place(puzzle, test.hour, test.cell), test.placed ? kPlace : kRefuse);
        EXPECT_EQ(puzzle.HourAt(test.cell), test.placed ? test.hour : 0);
        EXPECT_EQ(puzzle.GetDots(test.hour).Count(), dots + (test.placed ? 1 : 0));
        world.SetBlock(Number(), {});
        world.Leave();
    }
}

TEST_F(HourTest, TheBridgeCellAgreesWithAllThreeOfItsNeighbours) {
    CAppPuzzleHour& puzzle = Enter();
    // Cell 8 lies beside 2, 9 and 14; 9 lies beside the fixed 3 of cell 10.
    ASSERT_EQ(Place(puzzle, 4, 2), kPlace);
    ASSERT_EQ(Place(puzzle, 4, 9), kPlace);
    ASSERT_EQ(Place(puzzle, 6, 14), kPlace);
    // Cell 8 must agree with the 4s in cells 2 and 9 and the 6 in cell 14: 3 and 4 fail beside the
    // 6, 6 and 7 fail beside the 4s, and only 5 fits all three.
    for (int refused : {3, 4, 6, 7})
        EXPECT_EQ(Place(puzzle, refused, 8), kRefuse) << refused;
    EXPECT_EQ(Place(puzzle, 5, 8), kPlace);
    EXPECT_EQ(Place(puzzle, 4, 1), kRefuse) << "both dots of 4 are lit";
    EXPECT_EQ(puzzle.HourAt(1), 0);
}

TEST_F(HourTest, ClearingASquareDarkensTheSecondDotFirst) {
    CAppPuzzleHour& puzzle = Enter();
    ASSERT_EQ(Place(puzzle, 5, 15), kPlace);
    ASSERT_EQ(Place(puzzle, 5, 18), kPlace);
    EXPECT_EQ(Dots(5), (std::vector<float>{1, 1}));
    // Cell 15 was filled first, yet it is the second dot of 5 that goes dark.
    Click(puzzle, 15);
    EXPECT_EQ(world.Sounds().back(), kClear);
    EXPECT_EQ(Dots(5), (std::vector<float>{1, 0}));
    EXPECT_EQ(puzzle.HourAt(15), 0);
    EXPECT_EQ(puzzle.HourAt(18), 5);
    // Lets the clear sound end, so the empty list below shows the fixed square made none.
    world.Run(0.4f);
    Click(puzzle, 0);
    EXPECT_TRUE(world.Sounds().empty()) << "a fixed square takes no clicks";
    EXPECT_EQ(puzzle.HourAt(0), 10);
}

TEST_F(HourTest, SelectingMovesTheBracketAndTheHighlightFollowsTheMouseOverTheBoard) {
    CAppPuzzleHour& puzzle = Enter();
    Select(7);
    EXPECT_EQ(world.Sounds(), std::vector<std::string>{kSelect});
    world.Run(0.25f);
    EXPECT_EQ(puzzle.GetSelectedHour(), 7);
    EXPECT_FLOAT_EQ(Object("bracket")->m_vPos.x, kBracketX + 59 * 6);
    EXPECT_FLOAT_EQ(Object("bracket")->m_vPos.y, kBracketY);
    // Hours outside 1 to 12 and a non-number leave the selection unchanged.
    for (const char* line : {"action select_number 0", "action select_number 13", "action select_number x"}) {
        world.Script(line);
        EXPECT_EQ(puzzle.GetSelectedHour(), 7) << line;
    }

    CObj* highlight = Object("select");
    // Left(17) is 877, so 969 is the square's last pixel and 970 below is the first of the gap.
    g_MouseX = float(Left(17) + 92); // the last pixel of the square
    g_MouseY = float(Top(17));
    world.Run(0.02f);
    EXPECT_EQ(highlight->m_vPos.x, Left(17));
    EXPECT_EQ(highlight->m_vPos.y, Top(17));
    g_MouseX = float(Left(17) + 93); // the gap between squares
    world.Run(0.02f);
    EXPECT_EQ(highlight->m_vPos.x, Left(17)) << "off the squares the highlight stays";
    g_MouseX = 10;
    world.Run(0.02f);
    EXPECT_EQ(highlight->m_vPos.x, Left(17));
}

TEST_F(HourTest, TheLastSquareWinsAndRefillingAfterTheWinDoesNotWinAgain) {
    Board almost = kSolution;
    almost[3] = 0; // 1, beside 12 in cell 4 and 2 in cell 9
    // The saved selection, hour 1, is what the click below places.
    CAppPuzzleHour& puzzle = Enter(Block(almost, 1));
    EXPECT_EQ(Model(puzzle), almost);
    Click(puzzle, 3);
    EXPECT_TRUE(puzzle.CPuzzle::IsSolved());
    EXPECT_EQ(world.node.GetNodeTag("puz_hour"), 1);
    world.Run(0.2f);

    // Clears and then refills the last square; the refill is not counted as a second win.
    Click(puzzle, 3);
    EXPECT_EQ(puzzle.HourAt(3), 0) << "clicks still work after the win";
    world.Run(0.2f);
    Click(puzzle, 3);
    EXPECT_EQ(puzzle.HourAt(3), 1);
    world.Run(0.2f);
    EXPECT_EQ(world.base.Started(), std::vector<std::string>{"skip reset"}) << "one win";
    world.Leave();
    EXPECT_EQ(world.Block(Number()), std::vector<uint8_t>(kPuzzleBlockSize, 0));
}

TEST_F(HourTest, ABoardLeftHalfDoneComesBackWithItsDotsBracketAndSprites) {
    CAppPuzzleHour& puzzle = Enter();
    ASSERT_EQ(Place(puzzle, 11, 1), kPlace);
    ASSERT_EQ(Place(puzzle, 12, 2), kPlace);
    ASSERT_EQ(Place(puzzle, 11, 6), kPlace);
    Select(4);
    world.Run(0.3f);
    world.Leave();
    Board board = kFresh;
    board[1] = 11;
    board[2] = 12;
    board[6] = 11;
    std::vector<uint8_t> expected = Block(board, 4);
    // Hour 11 fills both its dot bytes, 20 and 21; cell 1's int16 at 28 is 11 - 1 = 10, and cell
    // 3's at 32 is -1, low byte 0xFF.
    ASSERT_EQ(expected[20], 1);
    ASSERT_EQ(expected[21], 1);
    ASSERT_EQ(expected[26 + 2], 10); // cell 1 holds 11
    ASSERT_EQ(expected[26 + 3], 0);
    ASSERT_EQ(expected[26 + 6], 0xFF); // cell 3 is empty
    expected.resize(kPuzzleBlockSize);
    EXPECT_EQ(world.Block(Number()), expected);

    CAppPuzzleHour& again = Enter();
    EXPECT_EQ(Model(again), board);
    EXPECT_EQ(again.GetSelectedHour(), 4);
    EXPECT_FLOAT_EQ(Object("bracket")->m_vPos.x, kBracketX + 59 * 3);
    world.Run(0.05f);
    EXPECT_EQ(Dots(11), (std::vector<float>{1, 1}));
    EXPECT_EQ(Dots(12), (std::vector<float>{1, 0}));
    EXPECT_EQ(Dots(1), (std::vector<float>{0, 0}));

    world.base.device.Clear();
    again.Render();
    std::vector<std::string> drawn;
    for (const DrawCall& call : world.base.device.Draws())
        drawn.push_back(call.texture + "@" + std::to_string(int(call.X())) + "," +
                        std::to_string(int(call.Y())));
    // Centred: num11 is 31 wide (15 a half), num12 32; both 31 high.
    const std::string cell1 = std::to_string(Left(1) + 46 - 15) + "," + std::to_string(Top(1) + 46 - 15);
    const std::string cell2 = std::to_string(Left(2) + 46 - 16) + "," + std::to_string(Top(2) + 46 - 15);
    const std::string cell6 = std::to_string(Left(6) + 46 - 15) + "," + std::to_string(Top(6) + 46 - 15);
    EXPECT_EQ(drawn, (std::vector<std::string>{"num11@" + cell1, "num12@" + cell2, "num11@" + cell6}));
}

TEST_F(HourTest, ABlockTheBoardCannotPlayStartsFresh) {
    auto with = [](std::vector<uint8_t> block, int offset, uint8_t value) {
        block[offset] = value;
        return block;
    };
    Board board = kFresh;
    board[1] = 11;
    const std::vector<uint8_t> good = Block(board, 3);
    // Byte 24 set to 12 selects hour 13; byte 30, cell 2's low byte, set to 12 holds hour 13; byte
    // 26 set to 4 makes cell 0 hour 5 instead of the fixed 10; byte 21 lights the second dot of 11
    // while one 11 is on the board.
    const std::vector<std::vector<uint8_t>> bad = {
        with(good, 24, 12),        // selected past the panel
        with(good, 26 + 4, 12),    // an hour past 12 in cell 2
        with(good, 26 + 0, 4),     // the fixed 10 of cell 0 replaced
        with(good, 2 * 10 + 1, 1), // a lit dot without its square
    };
    // Every bad block gives a fresh board with hour 1 selected, not part of what it held; the good
    // block loads whole.
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        CAppPuzzleHour& puzzle = Enter(bad[i]);
        EXPECT_EQ(Model(puzzle), kFresh);
        EXPECT_EQ(puzzle.GetSelectedHour(), 1);
        world.SetBlock(Number(), {});
    }
    CAppPuzzleHour& puzzle = Enter(good);
    EXPECT_EQ(Model(puzzle), board);
}

} // namespace
