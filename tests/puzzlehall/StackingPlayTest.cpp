#include "PuzzleHall.h"

#include "game/AppPuzzleStack.h"
#include "scene/Obj.h"
#include "support/SteppedWindow.h"

#include <algorithm>
#include <string>
#include <vector>

// The luggage rack, played in the hall of puzzles: a click picks a piece up, the piece follows the mouse and
// shows packed on the cell under it where it fits, a click there packs it, a click off the rack sends it
// home. All ten packed win. The rack's cells are 32 pixels from the top-left corner of its grid; its walls
// leave a shape the ten pieces fill with a few cells to spare.
namespace {

constexpr int kPieces = CAppPuzzleStack::kPieceCount;
constexpr int kCell = CAppPuzzleStack::kCellSize;
const char kPackSound[] = "sounds\\lugpuzzle.ogg";

struct Packed {
    int piece, column, row;
};
// A way to fill the rack, the big trunk first.
const std::vector<Packed> kFullRack = {
    {0, 3, 3}, {9, 1, 4}, {7, 11, 4}, {1, 11, 6}, {2, 4, 7},
    {5, 8, 7}, {8, 0, 8}, {6, 8, 10}, {3, 4, 12}, {4, 11, 12},
};

CAppPuzzleStack* Stack() {
    return CurrentPuzzle<CAppPuzzleStack>();
}

bool InStacking() {
    return Ready("puzzle_stacking") && Stack();
}

CObj* Image(int piece) {
    return Stack()->GetPiece(piece).image;
}

const RECT& Rack() {
    return FindLabelled("game_grid")->m_rcHit;
}

// Right of the rack, far enough that a piece held there by its middle reaches over none of its cells.
ScreenPoint OffTheRack() {
    return ScreenPoint{Rack().right + 200, (Rack().top + Rack().bottom) / 2};
}

void MoveOffTheRack(SteppedWindow& w) {
    const ScreenPoint to = OffTheRack();
    w.Push(w.MouseEvent(sys::EventType::MouseMove, to.x, to.y));
}

bool Holding(int piece) {
    return InStacking() && Stack()->GetHeld() == &Stack()->GetPiece(piece);
}

bool HoldingNothing() {
    return InStacking() && !Stack()->GetHeld();
}

// Where the mouse carries a piece so that its top-left lies a little inside the cell (it follows the mouse by
// its middle).
ScreenPoint CarryPoint(int piece, int column, int row) {
    return ScreenPoint{Rack().left + kCell * column + Image(piece)->m_nWidth / 2 + 8,
                       Rack().top + kCell * row + Image(piece)->m_nHeight / 2 + 8};
}

bool RestsInCell(int piece, int column, int row) {
    return int(Image(piece)->m_vPos.x) == Rack().left + kCell * column &&
           int(Image(piece)->m_vPos.y) == Rack().top + kCell * row;
}

// What the player sees of each piece: where it lies, and whether it shows packed (its outline shown, itself
// faded out) or loose (itself shown, its outline not).
struct PieceView {
    int x = 0, y = 0;
    bool packed = false, loose = false;
    bool operator==(const PieceView&) const = default;
};

std::vector<PieceView> Pieces() {
    std::vector<PieceView> pieces;
    for (int i = 0; i < kPieces; ++i) {
        const StackPiece& piece = Stack()->GetPiece(i);
        pieces.push_back(PieceView{int(piece.image->m_vPos.x), int(piece.image->m_vPos.y),
                                   piece.image->m_nAlpha == 0 && piece.outline->m_nAlpha == 255,
                                   piece.image->m_nAlpha == 255 && piece.outline->m_nAlpha == 0});
    }
    return pieces;
}

bool AllPacked(const std::vector<PieceView>& pieces) {
    return std::all_of(pieces.begin(), pieces.end(), [](const PieceView& piece) { return piece.packed; });
}

void PickUp(PlayScript& script, int piece) {
    script.Then("picks up piece " + std::to_string(piece + 1), HoldingNothing,
                [piece](SteppedWindow& w) { ClickAt(w, PictureCentreOf(Image(piece))); });
}

void CarryTo(PlayScript& script, int piece, int column, int row) {
    script.Then(
        "carries it over the rack", [piece] { return Holding(piece); },
        [piece, column, row](SteppedWindow& w) {
            const ScreenPoint to = CarryPoint(piece, column, row);
            w.Push(w.MouseEvent(sys::EventType::MouseMove, to.x, to.y));
        });
}

void Pack(PlayScript& script, const Packed& move) {
    PickUp(script, move.piece);
    CarryTo(script, move.piece, move.column, move.row);
    script.Then(
        "packs it", [move] { return Holding(move.piece) && RestsInCell(move.piece, move.column, move.row); },
        [move](SteppedWindow& w) { ClickAt(w, CarryPoint(move.piece, move.column, move.row)); });
}

class StackingInTheHall : public PuzzleHall {};

} // namespace

// Packed by the player's clicks, with the bar shown. The big trunk carried where it reaches past the rack
// shows loose and stays in hand when clicked there; a click off the rack sends it home. Then every piece goes
// to its place; the win comes once (sound, tag, node event). The packed rack takes no more clicks, and the
// bar's button where the skip was wins nothing more (a won game has nothing to skip: the bar offers its
// lamp). The hall then shows the rack packed.
TEST_F(StackingInTheHall, PackedByThePlayersClicksWinsOnce) {
    PlayScript script;
    std::vector<PieceView> fresh, sentHome, full, afterMoreClicks;
    PieceView overTheEdge;
    bool heldAfterMisfit = false;
    int packsAfterMisfit = -1;
    int packsWhenFull = -1;
    WinSeen won;
    bool sealShown = false, heldAfterWin = true;
    BarAfterTheWin bar;
    int countAtEnd = -1;
    RECT rack = {};
    ReachHall(script);
    OpenPuzzle(script, "stacking");
    script.After(10, "the luggage beside the rack", [&](SteppedWindow&) { fresh = Pieces(); });
    // From column 10 the trunk's eight cells reach past the rack.
    PickUp(script, 0);
    CarryTo(script, 0, 10, 3);
    script.After(10, "it shows loose there, and the player clicks", [&](SteppedWindow& w) {
        overTheEdge = Pieces()[0];
        ClickAt(w, CarryPoint(0, 10, 3));
    });
    script.After(5, "the trunk stays in hand", [&](SteppedWindow& w) {
        heldAfterMisfit = Holding(0);
        packsAfterMisfit = Plays(kPackSound);
        MoveOffTheRack(w);
    });
    script.Then(
        "clicks off the rack", [] { return Holding(0); }, [](SteppedWindow& w) { ClickAt(w, OffTheRack()); });
    script.After(20, "the trunk is home", [&](SteppedWindow&) { sentHome = Pieces(); });
    for (const Packed& move : kFullRack)
        Pack(script, move);
    script.Then("the win", [&] {
        if (!HoldingNothing() || !AllPacked(Pieces()))
            return false;
        full = Pieces();
        rack = Rack();
        won = SeeWin("puz_stack");
        packsWhenFull = Plays(kPackSound);
        return true;
    });
    script.Then("clicks a packed piece", HoldingNothing,
                [](SteppedWindow& w) { ClickAt(w, PictureCentreOf(Image(2))); });
    script.After(10, "and moves the mouse", [&](SteppedWindow& w) {
        heldAfterWin = !HoldingNothing();
        MoveOffTheRack(w);
    });
    script.After(10, "nothing moved", [&](SteppedWindow&) { afterMoreClicks = Pieces(); });
    PressTheBarAfterTheWin(script, bar);
    script.Then("the rack stays packed", [&] {
        countAtEnd = Tag("puzzles_solved");
        return HoldingNothing();
    });
    LeaveForTheHall(script, "stacking", sealShown);

    ASSERT_TRUE(Run(script));
    ASSERT_EQ(fresh.size(), size_t(kPieces));
    EXPECT_TRUE(std::all_of(fresh.begin(), fresh.end(), [](const PieceView& piece) { return piece.loose; }));
    EXPECT_TRUE(overTheEdge.loose) << "a piece that does not fit shows as itself";
    EXPECT_TRUE(heldAfterMisfit);
    EXPECT_EQ(packsAfterMisfit, 0);
    EXPECT_EQ(sentHome, fresh);
    for (const Packed& move : kFullRack) {
        EXPECT_EQ(full[size_t(move.piece)].x, rack.left + kCell * move.column) << move.piece;
        EXPECT_EQ(full[size_t(move.piece)].y, rack.top + kCell * move.row) << move.piece;
    }
    EXPECT_EQ(packsWhenFull, int(kFullRack.size()));
    ExpectOneWin(won);
    EXPECT_FALSE(heldAfterWin) << "a packed rack takes no more clicks";
    EXPECT_EQ(afterMoreClicks, full);
    EXPECT_EQ(Plays(kWinSound), 1) << "after the clicks and the press of the bar";
    ExpectNothingToSkip(bar);
    EXPECT_EQ(countAtEnd, 1) << "the node event ran once";
    EXPECT_TRUE(sealShown);
    EXPECT_TRUE(SavedBlockCleared()) << "a won game keeps no block";
}

// A full meter skips the rack half packed; it ends solved. The hall keeps it solved across a restart, and the
// rack, opened again, starts empty with the luggage beside it.
TEST_F(StackingInTheHall, SkippedWithAFullMeterEndsSolved) {
    PlayScript script;
    std::vector<PieceView> fresh;
    WinSeen won;
    ReachHall(script);
    OpenPuzzle(script, "stacking");
    script.After(10, "the luggage", [&](SteppedWindow&) { fresh = Pieces(); });
    Pack(script, kFullRack[0]);
    Pack(script, kFullRack[6]);
    ChargeSkip(script);
    PressSkip(script);
    SeeTheWin(script, "stacking", "puz_stack", won);

    ASSERT_TRUE(Run(script));
    ExpectOneWin(won);
    EXPECT_TRUE(SavedBlockCleared());

    PlayScript again;
    bool sealShown = false;
    std::vector<PieceView> reopened;
    ComeBackAfterTheWin(again, "stacking", sealShown);
    again.After(10, "the luggage", [&](SteppedWindow&) { reopened = Pieces(); });
    ASSERT_TRUE(Run(again));
    EXPECT_TRUE(sealShown);
    EXPECT_EQ(reopened, fresh);
}

// The player quits the whole program with the rack open: once at once, once with pieces packed and a packed
// one in hand. Started again, the game shows every piece where it lay, packed or loose; the piece in hand is
// back home, loose.
TEST_F(StackingInTheHall, QuitWithTheRackOpenAndFindItAsLeft) {
    struct Visit {
        const char* what;
        std::vector<Packed> packed;
        int inHand; // a piece, or -1
    };
    const Visit visits[] = {
        {"left as soon as opened", {}, -1},
        {"three packed, a packed one in hand", {kFullRack[0], kFullRack[4], kFullRack[8]}, 2},
    };
    KeepSaves(); // no player yet: each visit starts on a new game
    for (const Visit& visit : visits) {
        SCOPED_TRACE(visit.what);
        RestoreSaves();
        PlayScript script;
        std::vector<PieceView> fresh, left;
        ReachHall(script);
        OpenPuzzle(script, "stacking");
        script.After(10, "the luggage", [&](SteppedWindow&) { fresh = Pieces(); });
        for (const Packed& move : visit.packed)
            Pack(script, move);
        script.After(10, "the rack as the player leaves it", [&](SteppedWindow&) { left = Pieces(); });
        if (visit.inHand >= 0) {
            PickUp(script, visit.inHand);
            script.Then(
                "carries it off", [&visit] { return Holding(visit.inHand); }, MoveOffTheRack);
        }
        script.After(10, "and quits");

        ASSERT_TRUE(Run(script));
        ASSERT_EQ(left.size(), size_t(kPieces));
        EXPECT_EQ(
            std::count_if(left.begin(), left.end(), [](const PieceView& piece) { return piece.packed; }),
            int(visit.packed.size()));
        std::vector<PieceView> expected = left;
        if (visit.inHand >= 0)
            expected[size_t(visit.inHand)] = fresh[size_t(visit.inHand)];

        PlayScript again;
        std::vector<PieceView> found;
        ReachHall(again);
        OpenPuzzle(again, "stacking");
        again.After(10, "the rack", [&](SteppedWindow&) { found = Pieces(); });
        ASSERT_TRUE(Run(again));
        EXPECT_EQ(found, expected);
    }
}
