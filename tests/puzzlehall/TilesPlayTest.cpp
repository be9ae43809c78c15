#include "PuzzleHall.h"

#include "scene/Obj.h"
#include "support/SteppedWindow.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The mosaic, played in the hall of puzzles: a click picks a tile, a click on another swaps the two, a click
// on the picked one puts it down. Tile N belongs in cell N; the first never moves. The cells lie on the
// screen where the scene puts the tiles: 132 pixels square on a pitch of 136, from (243, 67).
namespace {

constexpr int kTiles = 16;
constexpr int kNoTile = -1;
constexpr int kLeft = 243, kTop = 67, kPitch = 136, kHalfTile = 66;
const char kSwapSound[] = "sounds\\tilepuzzle.ogg";

CObj* Tile(int tile) {
    return FindLabelled(std::to_string(tile + 1) + "_tile");
}

ScreenPoint CellCentre(int cell) {
    return ScreenPoint{kLeft + kPitch * (cell % 4) + kHalfTile, kTop + kPitch * (cell / 4) + kHalfTile};
}

// The tile the player sees resting in each cell (kNoTile where none rests, as while two tiles fly).
std::vector<int> Board() {
    std::vector<int> board(kTiles, kNoTile);
    for (int tile = 0; tile < kTiles; ++tile) {
        CObj* object = Tile(tile);
        const int x = int(object->m_vPos.x) - kLeft, y = int(object->m_vPos.y) - kTop;
        if (x % kPitch == 0 && y % kPitch == 0 && x >= 0 && y >= 0 && x / kPitch < 4 && y / kPitch < 4)
            board[size_t(y / kPitch * 4 + x / kPitch)] = tile;
    }
    return board;
}

bool IsArrangement(std::vector<int> board) {
    std::sort(board.begin(), board.end());
    std::vector<int> all(kTiles);
    std::iota(all.begin(), all.end(), 0);
    return board == all;
}

bool Whole(const std::vector<int>& board) {
    for (int cell = 0; cell < kTiles; ++cell)
        if (board[size_t(cell)] != cell)
            return false;
    return true;
}

// Every tile rests in a cell and is drawn plainly, nothing picked.
bool AtRest() {
    if (!Ready("puzzle_tiles") || !IsArrangement(Board()))
        return false;
    for (int tile = 0; tile < kTiles; ++tile)
        if (Tile(tile)->m_nAlpha != 255 || Tile(tile)->m_nBlendMode != 0)
            return false;
    return true;
}

bool InTiles() {
    return Ready("puzzle_tiles") && IsArrangement(Board());
}

void ClickCell(PlayScript& script, const std::string& what, int cell) {
    script.Then(what, InTiles, [cell](SteppedWindow& w) { ClickAt(w, CellCentre(cell)); });
}

void Swap(PlayScript& script, int a, int b) {
    script.Then("picks a tile", AtRest, [a](SteppedWindow& w) { ClickAt(w, CellCentre(a)); });
    ClickCell(script, "and swaps it", b);
}

// The player brings the tiles home cell by cell: the first cell that holds a stranger is picked, and the
// tile that belongs there is clicked wherever it is.
void SolveByHand(PlayScript& script) {
    auto picked = std::make_shared<int>(kNoTile);
    script.Until(
        "brings every tile home", [] { return AtRest() && Whole(Board()); },
        [picked] { return *picked >= 0 ? InTiles() : AtRest(); },
        [picked](SteppedWindow& w) {
            std::vector<int> board = Board();
            if (*picked < 0) {
                for (int cell = 1; cell < kTiles; ++cell)
                    if (board[size_t(cell)] != cell) {
                        *picked = cell;
                        break;
                    }
                ClickAt(w, CellCentre(*picked));
                return;
            }
            const int home = *picked;
            *picked = kNoTile;
            ClickAt(w, CellCentre(int(std::find(board.begin(), board.end(), home) - board.begin())));
        },
        3000);
}

class TilesInTheHall : public PuzzleHall {};

} // namespace

// Solved from its scramble by the player's clicks, with the bar shown. A tile picked and clicked again is put
// down, back at full opacity. The win comes once (sound, tag, node event) while the last two tiles fly; the
// solved mosaic then takes no more swaps, and the bar's button where the skip was wins nothing more (a won
// game has nothing to skip: the bar offers its lamp). The hall then shows the mosaic solved.
TEST_F(TilesInTheHall, SolvedByThePlayersClicksWinsOnce) {
    PlayScript script;
    std::vector<int> scrambled, afterPutDown, afterMoreClicks;
    float pickedAlpha = 1;
    int pickedBlend = 0;
    int swapsWhenWhole = -1;
    WinSeen won;
    bool sealShown = false;
    BarAfterTheWin bar;
    int countAtEnd = -1;
    ReachHall(script);
    OpenPuzzle(script, "tiles");
    script.Then("the scrambled mosaic", AtRest, [&](SteppedWindow& w) {
        scrambled = Board();
        ClickAt(w, CellCentre(5));
    });
    script.After(10, "a tile is picked", [&](SteppedWindow& w) {
        pickedAlpha = float(Tile(scrambled[5])->m_nAlpha) / 255.0f;
        pickedBlend = Tile(scrambled[5])->m_nBlendMode;
        ClickAt(w, CellCentre(5));
    });
    script.Then("and put down", [&] {
        afterPutDown = Board();
        return AtRest();
    });
    SolveByHand(script);
    script.Then("the win", [&] {
        won = SeeWin("puz_tiles");
        swapsWhenWhole = Plays(kSwapSound);
        return true;
    });
    // Goes on clicking: two tiles, and the corner tile.
    script.Then("clicks a tile", AtRest, [](SteppedWindow& w) { ClickAt(w, CellCentre(6)); });
    ClickCell(script, "and another", 9);
    ClickCell(script, "and the corner tile", 0);
    script.After(30, "the mosaic stays whole", [&](SteppedWindow&) { afterMoreClicks = Board(); });
    PressTheBarAfterTheWin(script, bar);
    script.Then("the mosaic stays solved", [&] {
        countAtEnd = Tag("puzzles_solved");
        return AtRest();
    });
    LeaveForTheHall(script, "tiles", sealShown);

    ASSERT_TRUE(Run(script));
    ASSERT_TRUE(IsArrangement(scrambled));
    EXPECT_EQ(scrambled[0], 0) << "the corner tile stays";
    EXPECT_FALSE(Whole(scrambled));
    EXPECT_NEAR(pickedAlpha, 0.5f, 0.01f);
    EXPECT_EQ(pickedBlend, 1) << "the picked tile is drawn lit up";
    EXPECT_EQ(afterPutDown, scrambled);
    ExpectOneWin(won);
    EXPECT_TRUE(Whole(afterMoreClicks));
    EXPECT_EQ(Plays(kSwapSound), swapsWhenWhole) << "no swap after the win";
    EXPECT_EQ(Plays(kWinSound), 1) << "after the clicks and the press of the bar";
    ExpectNothingToSkip(bar);
    EXPECT_EQ(countAtEnd, 1) << "the node event ran once";
    EXPECT_TRUE(sealShown);
    EXPECT_TRUE(SavedBlockCleared()) << "a won game keeps no block";
}

// A full meter skips the scrambled mosaic; it ends solved. The hall keeps it solved across a restart, and
// the mosaic, opened again, is scrambled afresh.
TEST_F(TilesInTheHall, SkippedWithAFullMeterEndsSolved) {
    PlayScript script;
    WinSeen won;
    ReachHall(script);
    OpenPuzzle(script, "tiles");
    Swap(script, 3, 12);
    ChargeSkip(script);
    PressSkip(script);
    SeeTheWin(script, "tiles", "puz_tiles", won);

    ASSERT_TRUE(Run(script));
    ExpectOneWin(won);
    EXPECT_TRUE(SavedBlockCleared());

    PlayScript again;
    bool sealShown = false;
    std::vector<int> reopened;
    ComeBackAfterTheWin(again, "tiles", sealShown);
    again.Then("the mosaic, scrambled afresh", [&] {
        reopened = Board();
        return AtRest();
    });
    ASSERT_TRUE(Run(again));
    EXPECT_TRUE(sealShown);
    EXPECT_TRUE(IsArrangement(reopened));
    EXPECT_FALSE(Whole(reopened));
}

// The player quits the whole program with the mosaic open: once at once, once after two swaps with one more
// tile picked. Started again, the game shows the tiles as they were left, the picked one put down.
TEST_F(TilesInTheHall, QuitWithTheMosaicOpenAndFindItAsLeft) {
    struct Visit {
        const char* what;
        std::vector<std::pair<int, int>> swaps;
        int pickedLast; // a cell, or -1
    };
    const Visit visits[] = {
        {"left as soon as opened", {}, -1},
        {"two swaps and a tile picked", {{1, 14}, {7, 10}}, 4},
    };
    for (const Visit& visit : visits) {
        SCOPED_TRACE(visit.what);
        PlayScript script;
        std::vector<int> left;
        float pickedAlphaWhenLeft = 1;
        ReachHall(script);
        OpenPuzzle(script, "tiles");
        for (auto [a, b] : visit.swaps)
            Swap(script, a, b);
        script.Then("the mosaic as the player leaves it", [&] {
            left = Board();
            return AtRest();
        });
        if (visit.pickedLast >= 0)
            script
                .Then("picks one more tile", AtRest,
                      [&](SteppedWindow& w) { ClickAt(w, CellCentre(visit.pickedLast)); })
                .After(10, "and quits", [&](SteppedWindow&) {
                    pickedAlphaWhenLeft = float(Tile(left[size_t(visit.pickedLast)])->m_nAlpha) / 255.0f;
                });

        ASSERT_TRUE(Run(script));
        ASSERT_TRUE(IsArrangement(left));
        if (visit.pickedLast >= 0) {
            EXPECT_LT(pickedAlphaWhenLeft, 0.6f) << "the picked tile shows picked";
        }
        std::vector<uint8_t> block = SavedBlock();
        std::vector<int> saved;
        for (int cell = 0; cell < kTiles; ++cell)
            saved.push_back(block[size_t(4 * cell)] | block[size_t(4 * cell + 1)] << 8);
        EXPECT_EQ(saved, left);

        PlayScript again;
        std::vector<int> found;
        bool restedAtOnce = false;
        ReachHall(again);
        OpenPuzzle(again, "tiles");
        again.Then("the mosaic", [&] {
            found = Board();
            restedAtOnce = AtRest();
            return true;
        });
        ASSERT_TRUE(Run(again));
        EXPECT_EQ(found, left);
        EXPECT_TRUE(restedAtOnce) << "every tile in its cell and none picked";
    }
}

// Every start seeds the random numbers from the clock. Over many seeds the mosaic never starts whole, keeps
// its corner tile, and holds each tile in a cell of its own: an arrangement the player's swaps can always
// sort (one swap brings at least one tile home).
TEST_F(TilesInTheHall, OverManySeedsTheMosaicStartsScrambledAndSortable) {
    PlayScript first;
    ReachHall(first);
    ASSERT_TRUE(Run(first));
    KeepSaves();
    std::set<std::vector<int>> seen;
    for (uint32_t seed = 0; seed < 16; ++seed) {
        SCOPED_TRACE(seed);
        RestoreSaves();
        PlayScript script;
        std::vector<int> board;
        ReachHall(script);
        OpenPuzzle(script, "tiles");
        script.Then("the scrambled mosaic", [&] {
            board = Board();
            return true;
        });
        ASSERT_TRUE(Run(script, kStartClock + 7919 * seed));
        EXPECT_TRUE(IsArrangement(board));
        EXPECT_EQ(board[0], 0);
        EXPECT_FALSE(Whole(board));
        seen.insert(board);
    }
    EXPECT_EQ(seen.size(), 16u) << "each seed scrambles its own way";
}
