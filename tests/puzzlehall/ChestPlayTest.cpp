#include "PuzzleHall.h"

#include "game/AppInventory.h"
#include "scene/Obj.h"
#include "scene/Scene.h"
#include "support/SteppedWindow.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <queue>
#include <set>
#include <string>
#include <vector>

// The carved chest, played in the hall of puzzles: the arrows on the lid's rim shift a row or a column of
// tiles by one cell, the tile pushed off coming back at the other end, until the four shape tiles stand on
// their home cells.
namespace {

constexpr int kSize = 4;
constexpr int kTiles = kSize * kSize;
const char* const kShapes[] = {"line", "square", "triangle", "circle"};
constexpr int kShapeCount = 4;
const char kSlideSound[] = "sounds\\chest_slide.ogg";

bool InChest() {
    return Ready("puzzle_chest");
}

// The rim's arrows: by rows top to bottom, or by columns left to right.
CObj* Arrow(const char* label, int n) {
    return g_pCurrentScene ? g_pCurrentScene->FindObjectByLabel(label, int16_t(n)) : nullptr;
}

// A move the player makes: the arrow's label and which of them (the row or column from 0).
struct Move {
    const char* arrow;
    int line;
};
const char kLeft[] = "chest_row_left", kRight[] = "chest_row_right", kUp[] = "chest_col_up",
           kDown[] = "chest_col_down";

void Press(SteppedWindow& w, const Move& move) {
    ClickAt(w, CentreOf(Arrow(move.arrow, move.line)));
}

Move Opposite(const Move& move) {
    const std::map<std::string, const char*> opposite = {
        {kLeft, kRight}, {kRight, kLeft}, {kUp, kDown}, {kDown, kUp}};
    return Move{opposite.at(move.arrow), move.line};
}

// Every tile of the board: the plain ones by their number, then the shapes.
std::vector<CObj*> Tiles() {
    std::vector<CObj*> tiles;
    for (int k = 0; CObj* tile = FindLabelled(std::to_string(k) + "_square"); ++k)
        tiles.push_back(tile);
    for (const char* shape : kShapes)
        tiles.push_back(FindLabelled(std::string("piece_") + shape));
    return tiles;
}

// The cell a tile stands in, as the player sees it: the row whose arrows it lines up with, and the column.
int Nearest(const std::vector<int>& centres, int at) {
    int best = 0;
    for (int i = 1; i < int(centres.size()); ++i)
        if (std::abs(centres[i] - at) < std::abs(centres[best] - at))
            best = i;
    return best;
}

int CellOf(CObj* tile) {
    std::vector<int> columns, rows;
    for (int i = 0; i < kSize; ++i) {
        columns.push_back(CentreOf(Arrow(kUp, i)).x);
        rows.push_back(CentreOf(Arrow(kLeft, i)).y);
    }
    const ScreenPoint centre = PictureCentreOf(tile);
    return Nearest(rows, centre.y) * kSize + Nearest(columns, centre.x);
}

// The tile (its index in Tiles) in each cell, row by row.
std::vector<int> Board() {
    std::vector<int> board(kTiles, -1);
    std::vector<CObj*> tiles = Tiles();
    for (int t = 0; t < int(tiles.size()); ++t)
        board[CellOf(tiles[t])] = t;
    return board;
}

// Where the shapes stand, and where they belong (each shape names its home cell, column x and row y).
using Shapes = std::array<int, kShapeCount>;

Shapes ShapeCells() {
    Shapes cells{};
    for (int s = 0; s < kShapeCount; ++s)
        cells[s] = CellOf(FindLabelled(std::string("piece_") + kShapes[s]));
    return cells;
}

Shapes Homes() {
    Shapes homes{};
    for (int s = 0; s < kShapeCount; ++s) {
        CObj* shape = FindLabelled(std::string("piece_") + kShapes[s]);
        char x[8], y[8];
        shape->FindLabelByKey("x", x, sizeof x);
        shape->FindLabelByKey("y", y, sizeof y);
        homes[s] = (std::atoi(y) - 1) * kSize + std::atoi(x) - 1;
    }
    return homes;
}

bool LampLit(int shape) {
    return FindLabelled(std::string(kShapes[shape]) + "_light")->m_nAlpha == 255;
}

bool AllLampsLit() {
    for (int s = 0; s < kShapeCount; ++s)
        if (!LampLit(s))
            return false;
    return true;
}

// Where a shift carries a cell.
int Shifted(int cell, const Move& move) {
    int row = cell / kSize, column = cell % kSize;
    const std::string arrow = move.arrow;
    if ((arrow == kLeft || arrow == kRight) && row == move.line)
        column = (column + (arrow == kLeft ? kSize - 1 : 1)) % kSize;
    if ((arrow == kUp || arrow == kDown) && column == move.line)
        row = (row + (arrow == kUp ? kSize - 1 : 1)) % kSize;
    return row * kSize + column;
}

std::vector<Move> AllMoves() {
    std::vector<Move> moves;
    for (const char* arrow : {kLeft, kRight, kUp, kDown})
        for (int line = 0; line < kSize; ++line)
            moves.push_back(Move{arrow, line});
    return moves;
}

// The fewest shifts that bring the shapes home (only the shapes matter; the plain tiles go where they
// go); empty when there is no way. The shapes' cells, four bits each, name a state of the search.
std::vector<Move> PlanShifts(const Shapes& from, const Shapes& homes) {
    const std::vector<Move> moves = AllMoves();
    std::vector<std::array<int, kTiles>> carried(moves.size());
    for (size_t m = 0; m < moves.size(); ++m)
        for (int cell = 0; cell < kTiles; ++cell)
            carried[m][cell] = Shifted(cell, moves[m]);
    auto code = [](const Shapes& cells) {
        int packed = 0;
        for (int s = kShapeCount - 1; s >= 0; --s)
            packed = packed * kTiles + cells[s];
        return packed;
    };
    auto unpack = [](int packed) {
        Shapes cells{};
        for (int& cell : cells) {
            cell = packed % kTiles;
            packed /= kTiles;
        }
        return cells;
    };
    constexpr int kStates = kTiles * kTiles * kTiles * kTiles;
    std::vector<int> cameFrom(kStates, -1), moveTo(kStates, -1);
    const int start = code(from), goal = code(homes);
    std::queue<int> open;
    cameFrom[start] = start;
    open.push(start);
    while (!open.empty() && cameFrom[goal] < 0) {
        const Shapes at = unpack(open.front());
        open.pop();
        for (size_t m = 0; m < moves.size(); ++m) {
            Shapes next{};
            for (int s = 0; s < kShapeCount; ++s)
                next[s] = carried[m][at[s]];
            const int reached = code(next);
            if (cameFrom[reached] >= 0)
                continue;
            cameFrom[reached] = code(at);
            moveTo[reached] = int(m);
            open.push(reached);
        }
    }
    std::vector<Move> plan;
    if (cameFrom[goal] < 0)
        return plan;
    for (int at = goal; at != start; at = cameFrom[at])
        plan.push_back(moves[moveTo[at]]);
    std::reverse(plan.begin(), plan.end());
    return plan;
}

// The player works out the shifts from what the board shows and makes them one by one, each once the
// tiles have settled. Remembers the last shift made.
void SolveByHand(PlayScript& script, std::shared_ptr<Move> last) {
    script.Until(
        "brings every shape home", [] { return InChest() && ShapeCells() == Homes(); }, InChest,
        [last](SteppedWindow& w) {
            const std::vector<Move> plan = PlanShifts(ShapeCells(), Homes());
            ASSERT_FALSE(plan.empty());
            *last = plan.front();
            Press(w, plan.front());
        },
        600);
}

class ChestInTheHall : public PuzzleHall {};

} // namespace

// Solved from its scramble by the player's shifts, with the bar shown: the lamps light, and the win comes
// once (its sound, its tag, its node event), also while the player goes on pressing arrows (the solved lid
// takes no more shifts) and presses the bar's button where the skip was.
TEST_F(ChestInTheHall, SolvedByThePlayersShiftsWinsOnce) {
    PlayScript script;
    Shapes scrambled{}, homes{};
    std::vector<int> boardAtWin, boardAfterPresses;
    int winsAtEnd = -1, countAtEnd = -1;
    bool lampsAtWin = false;
    WinSeen won;
    BarAfterTheWin bar;
    auto last = std::make_shared<Move>();
    ReachHall(script);
    OpenPuzzle(script, "chest");
    script.Then("the scrambled lid", [&] {
        scrambled = ShapeCells();
        homes = Homes();
        return true;
    });
    SolveByHand(script, last);
    SeeTheWin(script, "chest", "puz_chest", won);
    script.Then("the lid at the win", [&] {
        boardAtWin = Board();
        lampsAtWin = AllLampsLit();
        return true;
    });
    script.Then("takes the last shift back", InChest, [last](SteppedWindow& w) { Press(w, Opposite(*last)); })
        .Then("presses another arrow", InChest,
              [](SteppedWindow& w) {
                  Press(w, Move{kDown, 3});
              })
        .Then("the lid as it was", [&] {
            boardAfterPresses = Board();
            return InChest();
        });
    PressTheBarAfterTheWin(script, bar);
    script.Then("still solved", [&] {
        winsAtEnd = Plays(kWinSound);
        countAtEnd = Tag("puzzles_solved");
        return InChest();
    });

    ASSERT_TRUE(Run(script));
    EXPECT_NE(scrambled, homes);
    ExpectOneWin(won);
    EXPECT_TRUE(lampsAtWin);
    EXPECT_GT(Plays(kSlideSound), 0);
    EXPECT_EQ(boardAfterPresses, boardAtWin) << "a solved lid takes no more shifts";
    ExpectNothingToSkip(bar);
    EXPECT_EQ(winsAtEnd, 1);
    EXPECT_EQ(countAtEnd, 1);
    EXPECT_TRUE(SavedBlockCleared()) << "a won game keeps no block";
}

// A shift slides its tiles and keeps the lamps in step with the shapes: a shape pushed off its home puts
// its lamp out, and the shift back lights it again.
TEST_F(ChestInTheHall, TheLampsFollowTheShapes) {
    PlayScript script;
    std::shared_ptr<Move> last = std::make_shared<Move>();
    std::vector<bool> lampsBefore, lampsAfter, lampsBack, homeBefore, homeAfter;
    auto lamps = [] {
        std::vector<bool> lit;
        for (int s = 0; s < kShapeCount; ++s)
            lit.push_back(LampLit(s));
        return lit;
    };
    auto home = [] {
        std::vector<bool> at;
        for (int s = 0; s < kShapeCount; ++s)
            at.push_back(ShapeCells()[s] == Homes()[s]);
        return at;
    };
    ReachHall(script);
    OpenPuzzle(script, "chest");
    // Brought one shift from the win, the lid shows its lamps; the shift that wins is not made.
    script.Until(
        "brings the shapes within one shift of home",
        [] { return InChest() && PlanShifts(ShapeCells(), Homes()).size() == 1; }, InChest,
        [](SteppedWindow& w) { Press(w, PlanShifts(ShapeCells(), Homes()).front()); }, 600);
    script
        .Then("the lamps of the shapes at home",
              [&] {
                  lampsBefore = lamps();
                  homeBefore = home();
                  return InChest();
              })
        .Then("shifts a line with a shape at home away", InChest,
              [last](SteppedWindow& w) {
                  const Shapes cells = ShapeCells(), homes = Homes();
                  for (int s = 0; s < kShapeCount; ++s)
                      if (cells[s] == homes[s]) {
                          *last = Move{kLeft, cells[s] / kSize};
                          break;
                      }
                  Press(w, *last);
              })
        .Then(
            "the lamps again",
            [&] {
                lampsAfter = lamps();
                homeAfter = home();
                return InChest();
            },
            [last](SteppedWindow& w) { Press(w, Opposite(*last)); })
        .Then("and after the shift back", [&] {
            lampsBack = lamps();
            return InChest();
        });

    ASSERT_TRUE(Run(script));
    EXPECT_EQ(lampsBefore, homeBefore);
    EXPECT_EQ(lampsAfter, homeAfter);
    EXPECT_NE(homeAfter, homeBefore);
    EXPECT_EQ(lampsBack, lampsBefore);
    EXPECT_EQ(Plays(kWinSound), 0);
}

// The skip, once its meter is full, wins the chest as it stands; the hall keeps it solved across a restart,
// and the chest, opened again, is scrambled afresh.
TEST_F(ChestInTheHall, SkippedWithAFullMeterEndsSolved) {
    PlayScript script;
    std::vector<int> boardBeforeSkip, boardAfterSkip;
    WinSeen won;
    ReachHall(script);
    OpenPuzzle(script, "chest");
    ChargeSkip(script);
    script.Then("the lid before the skip", [&] {
        boardBeforeSkip = Board();
        return InChest();
    });
    PressSkip(script);
    SeeTheWin(script, "chest", "puz_chest", won);
    script.Then("the lid after the skip", [&] {
        boardAfterSkip = Board();
        return true;
    });

    ASSERT_TRUE(Run(script));
    ExpectOneWin(won);
    EXPECT_EQ(boardAfterSkip, boardBeforeSkip) << "won as it stands";
    EXPECT_TRUE(SavedBlockCleared());

    PlayScript again;
    bool sealShown = false;
    Shapes reopened{}, homes{};
    ComeBackAfterTheWin(again, "chest", sealShown);
    again.Then("the lid, scrambled afresh", [&] {
        reopened = ShapeCells();
        homes = Homes();
        return true;
    });
    ASSERT_TRUE(Run(again));
    EXPECT_TRUE(sealShown);
    EXPECT_NE(reopened, homes);
}

// The player quits the whole program with the lid open, once at once and once after a few shifts (the last
// one still sliding). The profile on disk holds every tile's cell, plain tiles included; started again, the
// game shows the lid exactly so.
TEST_F(ChestInTheHall, QuitWithTheLidOpenAndFindItAsLeft) {
    struct Visit {
        const char* what;
        std::vector<Move> shifts;
    };
    const Visit visits[] = {
        {"left as soon as opened", {}},
        {"three shifts, the last one sliding", {{kLeft, 1}, {kDown, 2}, {kRight, 3}}},
    };
    for (const Visit& visit : visits) {
        SCOPED_TRACE(visit.what);
        PlayScript script;
        std::vector<int> left;
        ReachHall(script);
        OpenPuzzle(script, "chest");
        for (size_t i = 0; i + 1 < visit.shifts.size(); ++i)
            script.Then("shifts", InChest, [move = visit.shifts[i]](SteppedWindow& w) { Press(w, move); });
        if (!visit.shifts.empty()) {
            script.Then("the lid before the last shift", [&] {
                left = Board();
                return InChest();
            });
            script.Then("makes the last shift and quits", InChest,
                        [&, move = visit.shifts.back()](SteppedWindow& w) {
                            // Where the tiles will be: each tile of the line one cell on.
                            std::vector<int> after(kTiles, -1);
                            for (int cell = 0; cell < kTiles; ++cell)
                                after[Shifted(cell, move)] = left[cell];
                            left = after;
                            Press(w, move);
                        });
        } else {
            script.Then("the lid as the player leaves it", [&] {
                left = Board();
                return InChest();
            });
        }

        ASSERT_TRUE(Run(script));
        ASSERT_EQ(std::set<int>(left.begin(), left.end()).size(), size_t(kTiles)) << "a tile on every cell";

        PlayScript again;
        std::vector<int> found;
        ReachHall(again);
        OpenPuzzle(again, "chest");
        again.Then("the lid", [&] {
            found = Board();
            return true;
        });
        ASSERT_TRUE(Run(again));
        EXPECT_EQ(found, left);
    }
}

// Over many seeds the lid never starts with the shapes home, and the player's shifts can always bring them
// there.
TEST_F(ChestInTheHall, OverManySeedsTheLidStartsScrambledAndSolvable) {
    Shapes shapes{}, homes{};
    std::vector<int> board;
    std::set<std::vector<int>> seen;
    OverManySeeds(
        "chest", 16,
        [&] {
            shapes = ShapeCells();
            homes = Homes();
            board = Board();
        },
        [&] {
            EXPECT_NE(shapes, homes);
            EXPECT_FALSE(PlanShifts(shapes, homes).empty());
            seen.insert(board);
        });
    EXPECT_EQ(seen.size(), 16u) << "each seed scrambles its own way";
}
