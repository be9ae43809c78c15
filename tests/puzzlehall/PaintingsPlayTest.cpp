#include "PuzzleHall.h"

#include "scene/Obj.h"
#include "support/SteppedWindow.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <queue>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

// The sliding picture, played in the hall of puzzles: a click on a piece beside the gap slides it in. Piece N
// belongs in cell N, the gap in the last cell. The game centres the pieces on its cells: columns at x 408,
// 684 and 961, rows at y 117, 331 and 545 of the screen.
namespace {

constexpr int kCells = 9, kGap = 8, kNone = -1;
constexpr int kColumnCentres[] = {408, 684, 961};
constexpr int kRowCentres[] = {117, 331, 545};
const char kSlideSound[] = "sounds\\slide_long.ogg";

using Board = std::vector<int>; // the piece in each cell, kGap for the gap

CObj* Piece(int piece) {
    return Find("puz_painting" + std::to_string(piece + 1) + ".png");
}

CObj* Glow(int cell) {
    return FindLabelled("puz_glow" + std::to_string(cell + 1));
}

ScreenPoint CellCentre(int cell) {
    return ScreenPoint{kColumnCentres[cell % 3], kRowCentres[cell / 3]};
}

// The piece the player sees resting in each cell; the cell no piece rests in is the gap (kNone for a
// cell left over while a piece slides).
Board Seen() {
    Board board(kCells, kNone);
    for (int piece = 0; piece < kGap; ++piece) {
        CObj* object = Piece(piece);
        for (int cell = 0; cell < kCells; ++cell) {
            const ScreenPoint centre = CellCentre(cell);
            if (int(object->m_vPos.x) == centre.x - object->m_nWidth / 2 &&
                int(object->m_vPos.y) == centre.y - object->m_nHeight / 2)
                board[size_t(cell)] = piece;
        }
    }
    if (std::count(board.begin(), board.end(), kNone) == 1)
        *std::find(board.begin(), board.end(), kNone) = kGap;
    return board;
}

bool IsArrangement(Board board) {
    std::sort(board.begin(), board.end());
    return board == Board{0, 1, 2, 3, 4, 5, 6, 7, 8};
}

bool Whole(const Board& board) {
    return board == Board{0, 1, 2, 3, 4, 5, 6, 7, 8};
}

// The cells whose glow the player sees.
std::vector<int> Glowing() {
    std::vector<int> cells;
    for (int cell = 0; cell < kGap; ++cell)
        if (Glow(cell)->IsVisible())
            cells.push_back(cell);
    return cells;
}

std::vector<int> HomeCells(const Board& board) {
    std::vector<int> cells;
    for (int cell = 0; cell < kGap; ++cell)
        if (board[size_t(cell)] == cell)
            cells.push_back(cell);
    return cells;
}

// Every piece rests in a cell and the game takes clicks again (a slide holds them back for half a second).
bool AtRest() {
    return Ready("puzzle_paintings") && IsArrangement(Seen());
}

uint32_t Key(const Board& board) {
    uint32_t key = 0;
    for (int piece : board)
        key = key * kCells + uint32_t(piece);
    return key;
}

std::vector<int> Neighbours(int cell) {
    std::vector<int> cells;
    if (cell >= 3)
        cells.push_back(cell - 3);
    if (cell < 6)
        cells.push_back(cell + 3);
    if (cell % 3 > 0)
        cells.push_back(cell - 1);
    if (cell % 3 < 2)
        cells.push_back(cell + 1);
    return cells;
}

// What the player works out: every board the slides reach from the whole picture, each with the cell of the
// piece to slide next on the way home.
class SlideMap {
public:
    SlideMap() {
        Board whole{0, 1, 2, 3, 4, 5, 6, 7, 8};
        std::queue<Board> next;
        m_nextSlide[Key(whole)] = kNone;
        next.push(whole);
        while (!next.empty()) {
            Board board = next.front();
            next.pop();
            const int gap = int(std::find(board.begin(), board.end(), kGap) - board.begin());
            for (int cell : Neighbours(gap)) {
                Board moved = board;
                std::swap(moved[size_t(gap)], moved[size_t(cell)]);
                // From `moved`, sliding the piece now in `gap` takes it back to `board`.
                if (m_nextSlide.emplace(Key(moved), gap).second)
                    next.push(moved);
            }
        }
    }
    bool Solvable(const Board& board) const { return m_nextSlide.count(Key(board)) > 0; }
    int NextSlide(const Board& board) const { return m_nextSlide.at(Key(board)); }

private:
    std::unordered_map<uint32_t, int> m_nextSlide;
};

const SlideMap& Slides() {
    static const SlideMap map;
    return map;
}

void Slide(PlayScript& script, const std::string& what, int cell) {
    script.Then(what, AtRest, [cell](SteppedWindow& w) { ClickAt(w, CellCentre(cell)); });
}

void SolveByHand(PlayScript& script) {
    script.Until(
        "slides every piece home", [] { return AtRest() && Whole(Seen()); }, AtRest,
        [](SteppedWindow& w) { ClickAt(w, CellCentre(Slides().NextSlide(Seen()))); }, 6000);
}

// The board one slide from the whole picture.
bool OneSlideFromWhole(const Board& board) {
    const int cell = Slides().NextSlide(board);
    if (cell == kNone)
        return false;
    Board moved = board;
    std::iter_swap(std::find(moved.begin(), moved.end(), kGap), moved.begin() + cell);
    return Whole(moved);
}

// Slides every piece home but the last, slides that one, and quits at once: the win test, half a second
// after the slide, never comes.
void SlideTheLastPieceAndQuit(PlayScript& script) {
    script.Until(
        "slides every piece home but one", [] { return AtRest() && OneSlideFromWhole(Seen()); }, AtRest,
        [](SteppedWindow& w) { ClickAt(w, CellCentre(Slides().NextSlide(Seen()))); }, 6000);
    script.Then("slides the last piece home", AtRest,
                [](SteppedWindow& w) { ClickAt(w, CellCentre(Slides().NextSlide(Seen()))); });
    script.After(3, "quits before the win test");
}

class PaintingsInTheHall : public PuzzleHall {
protected:
    // Started again after SlideTheLastPieceAndQuit: the picture opens whole and won once, the bar's button
    // where the skip was offers nothing to skip, and the saved block is cleared.
    void ExpectTheWholePictureWonOnReturn() {
        PlayScript again;
        WinSeen won;
        Board found;
        BarAfterTheWin bar;
        ReachHall(again);
        OpenPuzzleAsLeft(again, "paintings");
        again.Then("the picture", [&] {
            won = SeeWin("puz_paintings");
            found = Seen();
            return AtRest();
        });
        PressTheBarAfterTheWin(again, bar);
        ASSERT_TRUE(Run(again));
        ExpectOneWin(won);
        EXPECT_TRUE(Whole(found));
        ExpectNothingToSkip(bar);
        EXPECT_TRUE(SavedBlockCleared());
    }
};

} // namespace

// Solved from its shuffle by the player's clicks, with the bar shown: a click on a piece away from the gap
// does nothing, the pieces at home glow. The win comes once (sound, tag, node event) and stays once while the
// player slides a piece out and back, and presses the bar's button where the skip was (a won game has nothing
// to skip: the bar offers its lamp). The hall then shows the picture solved.
TEST_F(PaintingsInTheHall, SolvedByThePlayersClicksWinsOnce) {
    PlayScript script;
    Board shuffled, afterStrayClick, slidOut;
    std::vector<int> glowingAtStart, glowingWhenSlidOut;
    WinSeen won;
    bool allGlowing = false, sealShown = false;
    BarAfterTheWin bar;
    int countAtEnd = -1;
    ReachHall(script);
    OpenPuzzle(script, "paintings");
    script.Then("the shuffled picture", AtRest, [&](SteppedWindow& w) {
        shuffled = Seen();
        glowingAtStart = Glowing();
        // A piece two cells away from the gap (the gap starts at home, bottom right).
        ClickAt(w, CellCentre(0));
    });
    script.After(20, "nothing moved", [&](SteppedWindow&) { afterStrayClick = Seen(); });
    SolveByHand(script);
    script.Then("the win", [&] {
        if (!AtRest())
            return false;
        won = SeeWin("puz_paintings");
        allGlowing = Glowing() == std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7};
        return true;
    });
    Slide(script, "slides the piece above the gap out", 5);
    script.Then("the piece has left home", [&] {
        slidOut = Seen();
        glowingWhenSlidOut = Glowing();
        return AtRest();
    });
    Slide(script, "and back", kGap);
    PressTheBarAfterTheWin(script, bar);
    script.Then("the picture stays whole", [&] {
        countAtEnd = Tag("puzzles_solved");
        return AtRest() && Whole(Seen());
    });
    LeaveForTheHall(script, "paintings", sealShown);

    ASSERT_TRUE(Run(script));
    ASSERT_TRUE(IsArrangement(shuffled));
    EXPECT_EQ(shuffled[kGap], kGap) << "the shuffle keeps the gap at home";
    EXPECT_FALSE(Whole(shuffled));
    EXPECT_EQ(glowingAtStart, HomeCells(shuffled));
    EXPECT_EQ(afterStrayClick, shuffled);
    ExpectOneWin(won);
    EXPECT_TRUE(allGlowing);
    EXPECT_EQ(slidOut, (Board{0, 1, 2, 3, 4, 8, 6, 7, 5}));
    EXPECT_EQ(glowingWhenSlidOut, (std::vector<int>{0, 1, 2, 3, 4, 6, 7}));
    EXPECT_GT(Plays(kSlideSound), 0);
    EXPECT_EQ(Plays(kWinSound), 1) << "after the slide out and back and the press of the bar";
    ExpectNothingToSkip(bar);
    EXPECT_EQ(countAtEnd, 1) << "the node event ran once";
    EXPECT_TRUE(sealShown);
    EXPECT_TRUE(SavedBlockCleared()) << "a won game keeps no block";
}

// A full meter skips the shuffled picture; it ends solved. The hall keeps it solved across a restart, and
// the picture, opened again, is shuffled afresh.
TEST_F(PaintingsInTheHall, SkippedWithAFullMeterEndsSolved) {
    PlayScript script;
    WinSeen won;
    ReachHall(script);
    OpenPuzzle(script, "paintings");
    Slide(script, "slides a piece", 7);
    ChargeSkip(script);
    PressSkip(script);
    SeeTheWin(script, "paintings", "puz_paintings", won);

    ASSERT_TRUE(Run(script));
    ExpectOneWin(won);
    EXPECT_TRUE(SavedBlockCleared());

    PlayScript again;
    bool sealShown = false;
    Board reopened;
    ComeBackAfterTheWin(again, "paintings", sealShown);
    again.Then("the picture, shuffled afresh", [&] {
        reopened = Seen();
        return AtRest();
    });
    ASSERT_TRUE(Run(again));
    EXPECT_TRUE(sealShown);
    EXPECT_TRUE(IsArrangement(reopened));
    EXPECT_FALSE(Whole(reopened));
}

// The player quits the whole program with the picture open: once at once, once after a few slides, the last
// one still moving. Started again, the game shows the pieces where they were left, with the glows of the
// pieces at home.
TEST_F(PaintingsInTheHall, QuitWithThePictureOpenAndFindItAsLeft) {
    struct Visit {
        const char* what;
        std::vector<int> slides; // cells clicked, in order
        bool quitWhileSliding;
    };
    const Visit visits[] = {
        {"left as soon as opened", {}, false},
        {"three slides, the last still moving", {5, 4, 3}, true},
    };
    for (const Visit& visit : visits) {
        SCOPED_TRACE(visit.what);
        PlayScript script;
        Board left;
        ReachHall(script);
        OpenPuzzle(script, "paintings");
        auto board = std::make_shared<Board>();
        script.Then("the picture", [board] {
            *board = Seen();
            return AtRest();
        });
        for (size_t i = 0; i < visit.slides.size(); ++i) {
            const int cell = visit.slides[i];
            Slide(script, "slides a piece", cell);
            // Where the board goes: the piece slides into the gap.
            script.Then("the piece slides into the gap", [board, cell] {
                const auto gap = std::find(board->begin(), board->end(), kGap);
                std::iter_swap(gap, board->begin() + cell);
                return true;
            });
        }
        if (visit.quitWhileSliding)
            script.After(3, "quits at once", [&](SteppedWindow&) { left = *board; });
        else
            script.Then("the picture as the player leaves it", [&] {
                left = Seen();
                return AtRest();
            });

        ASSERT_TRUE(Run(script));
        ASSERT_TRUE(IsArrangement(left));
        std::vector<uint8_t> block = SavedBlock();
        EXPECT_EQ(std::vector<int>(block.begin(), block.begin() + kCells), left);

        PlayScript again;
        Board found;
        std::vector<int> glowing;
        ReachHall(again);
        OpenPuzzle(again, "paintings");
        again.Then("the picture", [&] {
            found = Seen();
            glowing = Glowing();
            return true;
        });
        ASSERT_TRUE(Run(again));
        EXPECT_EQ(found, left);
        EXPECT_EQ(glowing, HomeCells(left));
    }
}

// Every start seeds the random numbers from the clock. Over many seeds the picture never starts whole, keeps
// its gap at home, and is always one the slides can bring home.
TEST_F(PaintingsInTheHall, OverManySeedsThePictureStartsShuffledAndSolvable) {
    PlayScript first;
    ReachHall(first);
    ASSERT_TRUE(Run(first));
    KeepSaves();
    std::set<Board> seen;
    for (uint32_t seed = 0; seed < 16; ++seed) {
        SCOPED_TRACE(seed);
        RestoreSaves();
        PlayScript script;
        Board board;
        ReachHall(script);
        OpenPuzzle(script, "paintings");
        script.Then("the shuffled picture", [&] {
            board = Seen();
            return true;
        });
        ASSERT_TRUE(Run(script, kStartClock + 7919 * seed));
        ASSERT_TRUE(IsArrangement(board));
        EXPECT_EQ(board[kGap], kGap);
        EXPECT_FALSE(Whole(board));
        EXPECT_TRUE(Slides().Solvable(board));
        seen.insert(board);
    }
    EXPECT_EQ(seen.size(), 16u) << "each seed shuffles its own way";
}

// The player slides the last piece home and quits the program before the game's win test, half a second
// later, has run: the profile keeps the whole picture unwon. Started again, the picture opens whole and wins
// then, once (its sound, tag, node event and banner), with the lamp on the bar instead of the skip; the next
// visit finds a fresh shuffle and no second win.
TEST_F(PaintingsInTheHall, QuitBeforeTheLastSlidesWinTestAndItWinsOnReturn) {
    PlayScript script;
    ReachHall(script);
    OpenPuzzle(script, "paintings");
    SlideTheLastPieceAndQuit(script);
    ASSERT_TRUE(Run(script));
    ASSERT_EQ(Plays(kWinSound), 0) << "quit before the win";
    const std::vector<uint8_t> block = SavedBlock();
    ASSERT_EQ(Board(block.begin(), block.begin() + kCells), (Board{0, 1, 2, 3, 4, 5, 6, 7, 8}));

    ExpectTheWholePictureWonOnReturn();
    if (HasFatalFailure())
        return;

    PlayScript third;
    WinSeen after;
    Board fresh;
    ReachHall(third);
    OpenPuzzle(third, "paintings");
    third.Then("the picture, shuffled afresh", [&] {
        after = SeeWin("puz_paintings");
        fresh = Seen();
        return AtRest();
    });
    ASSERT_TRUE(Run(third));
    ExpectOneWin(after);
    EXPECT_FALSE(Whole(fresh));
}

// Won once by the skip, the picture is played again and quit the same way. Its win is already in the
// profile: the picture comes back whole and won, without a second win sound or node event.
TEST_F(PaintingsInTheHall, QuitBeforeTheWinTestOfAPictureWonBeforeCountsItOnce) {
    PlayScript script;
    WinSeen first;
    ReachHall(script);
    OpenPuzzle(script, "paintings");
    ChargeSkip(script);
    PressSkip(script);
    SeeTheWin(script, "paintings", "puz_paintings", first);
    ASSERT_TRUE(Run(script));
    ExpectOneWin(first);

    PlayScript replay;
    bool sealShown = false;
    ComeBackAfterTheWin(replay, "paintings", sealShown);
    SlideTheLastPieceAndQuit(replay);
    ASSERT_TRUE(Run(replay));
    ASSERT_EQ(Plays(kWinSound), 1);

    ExpectTheWholePictureWonOnReturn();
}
