#include "PuzzleHall.h"

#include "game/AppPuzzleHour.h"
#include "scene/Obj.h"
#include "support/SteppedWindow.h"

#include <string>
#include <utility>
#include <vector>

// The board of hours, played in the hall of puzzles: a button chooses the hour, a click on an empty square
// puts it there when the paths agree, a click on a filled square clears it. The squares lie on the screen
// where the game looks for them: 93 pixels square on a pitch of 96, six across and four down.
namespace {

constexpr int kCells = CAppPuzzleHour::kCells;
constexpr int kBoardLeft = 397, kBoardTop = 107, kPitch = 96, kHalfSquare = 46;
const char kPlaceSound[] = "sounds\\button_right.ogg";
const char kClearSound[] = "sounds\\switch2.ogg";
const char kRefuseSound[] = "sounds\\crest_click.ogg";

// The printed hours: cell, hour.
const std::vector<std::pair<int, int>> kPrinted = {{0, 10}, {10, 3}, {13, 7}, {23, 8}};
// A full board, hour by hour: each cell with the hour it takes. Both loops count the hours round the clock,
// and the bridge joins 1 and 2.
const std::vector<std::pair<int, int>> kSolution = {
    {8, 1},  {3, 1},  {14, 2}, {9, 2}, {20, 3}, {19, 4},  {16, 4}, {18, 5}, {15, 5}, {12, 6},
    {21, 6}, {22, 7}, {7, 8},  {6, 9}, {17, 9}, {11, 10}, {1, 11}, {5, 11}, {2, 12}, {4, 12},
};

CAppPuzzleHour* Hours() {
    return CurrentPuzzle<CAppPuzzleHour>();
}

bool InHours() {
    return Ready("puzzle_hours") && Hours();
}

ScreenPoint SquareCentre(int cell) {
    return ScreenPoint{kBoardLeft + kPitch * (cell % 6) + kHalfSquare,
                       kBoardTop + kPitch * (cell / 6) + kHalfSquare};
}

CObj* HourButton(int hour) {
    return FindLabelled(std::to_string(hour) + "_num");
}

// The hour in each square, 0 for an empty one.
std::vector<int> Board() {
    std::vector<int> board;
    for (int cell = 0; cell < kCells; ++cell)
        board.push_back(Hours()->HourAt(cell));
    return board;
}

std::vector<int> PrintedOnly() {
    std::vector<int> board(kCells, 0);
    for (auto [cell, hour] : kPrinted)
        board[size_t(cell)] = hour;
    return board;
}

// How many dots the player sees lit under each hour's button.
std::vector<int> LitDots() {
    std::vector<int> lit;
    for (int hour = 1; hour <= 12; ++hour) {
        int count = 0;
        for (const char* which : {"a", "b"}) {
            CObj* dot = FindLabelled("dots_" + std::to_string(hour) + which);
            count += dot && dot->IsVisible() && dot->m_nAlpha > 0 ? 1 : 0;
        }
        lit.push_back(count);
    }
    return lit;
}

// The hour whose button the bracket frames.
int FramedHour() {
    CObj* bracket = FindLabelled("bracket");
    for (int hour = 1; hour <= 12; ++hour) {
        CObj* button = HourButton(hour);
        if (int(bracket->m_vPos.x) + 5 == int(button->m_vPos.x) &&
            int(bracket->m_vPos.y) + 5 == int(button->m_vPos.y))
            return hour;
    }
    return 0;
}

void ChooseHour(PlayScript& script, int hour) {
    script.Then("chooses the hour " + std::to_string(hour), InHours,
                [hour](SteppedWindow& w) { ClickAt(w, CentreOf(HourButton(hour))); });
}

// At a player's pace: once the last square's sound has ended (the effects channel plays five sounds at most,
// and the win's sound must find room).
void ClickSquare(PlayScript& script, const std::string& what, int cell) {
    script.Then(
        what, [] { return InHours() && !Playing(kPlaceSound); },
        [cell](SteppedWindow& w) { ClickAt(w, SquareCentre(cell)); });
}

// Each hour chosen once, then placed in its squares.
void Place(PlayScript& script, const std::vector<std::pair<int, int>>& moves) {
    int chosen = 0;
    for (auto [cell, hour] : moves) {
        if (hour != chosen)
            ChooseHour(script, hour);
        chosen = hour;
        ClickSquare(script, "puts it in square " + std::to_string(cell), cell);
    }
}

class HoursInTheHall : public PuzzleHall {};

} // namespace

// From the board with only its printed hours, the player fills every square by choosing hours and clicking
// squares, with the bar shown. An hour that disagrees with its path is refused. The win comes once (sound,
// tag, node event), and stays once while the player clears the last square and fills it again, goes on
// clicking, and presses the bar's button where the skip was (a won game has nothing to skip: the bar offers
// its lamp). The hall then shows the board solved.
TEST_F(HoursInTheHall, FilledByThePlayersClicksWinsOnce) {
    PlayScript script;
    std::vector<int> fresh, afterRefusal, full;
    std::vector<int> freshDots, fullDots;
    int freshHour = 0;
    WinSeen won;
    bool emptiedByClear = false, refilled = false, sealShown = false;
    BarAfterTheWin bar;
    int countAtEnd = -1;
    ReachHall(script);
    OpenPuzzle(script, "hours");
    script.Then("the board with its printed hours", [&] {
        fresh = Board();
        freshDots = LitDots();
        freshHour = FramedHour();
        return true;
    });
    // 12 beside the printed 10 disagrees with the path.
    ChooseHour(script, 12);
    ClickSquare(script, "tries 12 beside the printed 10", 1);
    script.Then("the square stays empty", [&] {
        afterRefusal = Board();
        return InHours();
    });
    Place(script, kSolution);
    script.Then("the win", [&] {
        if (!InHours())
            return false;
        full = Board();
        fullDots = LitDots();
        won = SeeWin("puz_hour");
        return true;
    });
    // The last square cleared and filled again with the 12 still chosen.
    const int last = kSolution.back().first;
    ClickSquare(script, "clears the last square", last);
    script.Then("the square is empty", [&] {
        emptiedByClear = InHours() && Hours()->HourAt(last) == 0;
        return emptiedByClear;
    });
    ClickSquare(script, "fills it again", last);
    script.Then("the board is full again", [&] {
        refilled = InHours() && Board() == full;
        return refilled;
    });
    // Goes on clicking: another hour, a printed square, a square whose hour stays.
    ChooseHour(script, 5);
    ClickSquare(script, "clicks a printed square", 13);
    PressTheBarAfterTheWin(script, bar);
    script.Then("the board stays solved", [&] {
        countAtEnd = Tag("puzzles_solved");
        return InHours();
    });
    LeaveForTheHall(script, "hours", sealShown);

    ASSERT_TRUE(Run(script));
    EXPECT_EQ(fresh, PrintedOnly());
    EXPECT_EQ(freshDots, (std::vector<int>{0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0})) << "the printed hours";
    EXPECT_EQ(freshHour, 1);
    EXPECT_EQ(afterRefusal, PrintedOnly());
    EXPECT_GT(Plays(kRefuseSound), 0);
    std::vector<int> solved = PrintedOnly();
    for (auto [cell, hour] : kSolution)
        solved[size_t(cell)] = hour;
    EXPECT_EQ(full, solved);
    EXPECT_EQ(fullDots, std::vector<int>(12, 2));
    ExpectOneWin(won);
    EXPECT_TRUE(emptiedByClear);
    EXPECT_GT(Plays(kClearSound), 0);
    EXPECT_TRUE(refilled);
    EXPECT_GT(Plays(kPlaceSound), 0);
    EXPECT_EQ(Plays(kWinSound), 1)
        << "after the square cleared and filled again, the clicks and the press of the bar";
    ExpectNothingToSkip(bar);
    EXPECT_EQ(countAtEnd, 1) << "the node event ran once";
    EXPECT_TRUE(sealShown);
    EXPECT_TRUE(SavedBlockCleared()) << "a won game keeps no block";
}

// A full meter skips the board half filled; it ends solved. The hall keeps it solved across a restart, and
// the board, opened again, shows only its printed hours.
TEST_F(HoursInTheHall, SkippedWithAFullMeterEndsSolved) {
    PlayScript script;
    WinSeen won;
    ReachHall(script);
    OpenPuzzle(script, "hours");
    Place(script, {{8, 1}, {3, 1}, {14, 2}});
    ChargeSkip(script);
    PressSkip(script);
    SeeTheWin(script, "hours", "puz_hour", won);

    ASSERT_TRUE(Run(script));
    ExpectOneWin(won);
    EXPECT_TRUE(SavedBlockCleared());

    PlayScript again;
    bool sealShown = false;
    std::vector<int> reopened;
    ComeBackAfterTheWin(again, "hours", sealShown);
    again.Then("the board", [&] {
        reopened = Board();
        return true;
    });
    ASSERT_TRUE(Run(again));
    EXPECT_TRUE(sealShown);
    EXPECT_EQ(reopened, PrintedOnly());
}

// The player quits the whole program with the board open: once at once, once with hours placed, one of
// them cleared again and another hour chosen. Started again, the game shows the squares, the lit dots and
// the bracket as they were left.
TEST_F(HoursInTheHall, QuitWithTheBoardOpenAndFindItAsLeft) {
    struct Visit {
        const char* what;
        std::vector<std::pair<int, int>> placed;
        int cleared; // a cell, or -1
        int chosenLast;
    };
    const Visit visits[] = {
        {"left as soon as opened", {}, -1, 1},
        {"hours placed, one cleared, another chosen", {{8, 1}, {3, 1}, {14, 2}, {1, 11}, {5, 11}}, 3, 7},
    };
    for (const Visit& visit : visits) {
        SCOPED_TRACE(visit.what);
        PlayScript script;
        std::vector<int> left, leftDots;
        int leftHour = 0;
        ReachHall(script);
        OpenPuzzle(script, "hours");
        Place(script, visit.placed);
        if (visit.cleared >= 0)
            ClickSquare(script, "clears a square", visit.cleared);
        ChooseHour(script, visit.chosenLast);
        script.After(15, "the board as the player leaves it", [&](SteppedWindow&) {
            left = Board();
            leftDots = LitDots();
            leftHour = FramedHour();
        });

        ASSERT_TRUE(Run(script));
        std::vector<int> expected = PrintedOnly();
        for (auto [cell, hour] : visit.placed)
            expected[size_t(cell)] = hour;
        if (visit.cleared >= 0)
            expected[size_t(visit.cleared)] = 0;
        EXPECT_EQ(left, expected);
        EXPECT_EQ(leftHour, visit.chosenLast);

        PlayScript again;
        std::vector<int> found, foundDots;
        int foundHour = 0;
        ReachHall(again);
        OpenPuzzle(again, "hours");
        again.Then("the board", [&] {
            found = Board();
            foundDots = LitDots();
            foundHour = FramedHour();
            return true;
        });
        ASSERT_TRUE(Run(again));
        EXPECT_EQ(found, left);
        EXPECT_EQ(foundDots, leftDots);
        EXPECT_EQ(foundHour, leftHour);
    }
}
