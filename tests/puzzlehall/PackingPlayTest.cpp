#include "PuzzleHall.h"

#include "game/AppPuzzlePacking.h"
#include "scene/Obj.h"
#include "support/SteppedWindow.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The travel bag, played in the hall of puzzles: a click picks an item off the pile, the item follows the
// mouse, a click in the bag packs it where it fits, a click on the pile puts it down, any other click tosses
// it back on the pile. All eleven packed win. The bag's cells are 25 pixels from the top-left corner of its
// grid; the items fill 28 by 18 of them exactly.
namespace {

constexpr int kItems = CAppPuzzlePacking::kPieceCount;
constexpr int kCell = CAppPuzzlePacking::kCellSize;
const char* const kLabels[kItems] = {"Suit", "Pants",         "HairGel",   "Shoes",
                                     "Tie",  "ShoePolishKit", "Cufflings", "PocketWatch",
                                     "Comb", "Razor",         "Toothbrush"};
const char kPickUpSound[] = "sounds\\uwput1.ogg";
const char kPutDownSound[] = "sounds\\uwput2.ogg";

struct Packed {
    int item, column, row;
};
// A way to fill the bag: the suit and the shoes at the top, the tie across the middle, the razor's corner
// round the tie's end.
const std::vector<Packed> kFullBag = {
    {0, 0, 0},   {3, 15, 0},   {5, 15, 4}, {7, 21, 4},  {2, 0, 10},  {4, 4, 10},
    {9, 20, 10}, {10, 26, 10}, {1, 4, 13}, {8, 18, 13}, {6, 20, 16},
};

CAppPuzzlePacking* Packing() {
    return CurrentPuzzle<CAppPuzzlePacking>();
}

bool InPacking() {
    return Ready("puzzle_packing") && Packing();
}

CObj* Image(int item) {
    return FindLabelled(kLabels[item]);
}

CObj* Outline(int item) {
    return FindLabelled(std::string(kLabels[item]) + "_drag");
}

const RECT& Bag() {
    return FindLabelled("game_grid")->m_rcHit;
}

// The middle of the pile's table, where a click puts the held item down in place.
ScreenPoint OnThePile() {
    const RECT& pile = FindLabelled("game_pile")->m_rcHit;
    return ScreenPoint{(pile.left + pile.right) / 2, (pile.top + pile.bottom) / 2};
}

// The card of help under the bag, beside the bag and the pile: a click there tosses the held item back.
ScreenPoint BesideTheBagAndThePile() {
    return PictureCentreOf(Find("packing_help"));
}

bool Holding(int item) {
    return InPacking() && Packing()->GetHeld() == &Packing()->GetPiece(item);
}

bool HoldingNothing() {
    return InPacking() && !Packing()->GetHeld();
}

// Where the mouse carries an item so that its top-left lies a little inside the cell (it follows the mouse
// by its middle).
ScreenPoint CarryPoint(int item, int column, int row) {
    CObj* image = Image(item);
    return ScreenPoint{Bag().left + kCell * column + image->m_nWidth / 2 + 6,
                       Bag().top + kCell * row + image->m_nHeight / 2 + 6};
}

bool RestsInCell(int item, int column, int row) {
    return int(Image(item)->m_vPos.x) == Bag().left + kCell * column &&
           int(Image(item)->m_vPos.y) == Bag().top + kCell * row;
}

bool Inside(const RECT& area, int x, int y, int margin) {
    return x >= area.left + margin && x < area.right - margin && y >= area.top + margin &&
           y < area.bottom - margin;
}

// A point on the item that no item drawn over it covers, above the bar: where the player clicks to pick it.
ScreenPoint VisiblePoint(int item) {
    const std::vector<PackingPiece*>& pile = Packing()->GetPile();
    const PackingPiece& piece = Packing()->GetPiece(item);
    const auto above = std::find(pile.begin(), pile.end(), &piece) + 1;
    for (const RECT& part : PlacedShape(*piece.image, piece.shape))
        for (int y = part.top + 12; y < part.bottom - 12 && y < 650; y += 6)
            for (int x = part.left + 12; x < part.right - 12; x += 6) {
                bool covered = false;
                for (auto it = above; it != pile.end() && !covered; ++it)
                    for (const RECT& over : PlacedShape(*(*it)->image, (*it)->shape))
                        covered = covered || Inside(over, x, y, -2);
                if (!covered)
                    return ScreenPoint{x, y};
            }
    ADD_FAILURE() << kLabels[item] << " lies out of the player's reach";
    return ScreenPoint{};
}

void PickUp(PlayScript& script, int item) {
    script.Then(std::string("picks up the ") + kLabels[item], HoldingNothing,
                [item](SteppedWindow& w) { ClickAt(w, VisiblePoint(item)); });
}

// Carries the held item over the cell; it shows there once it has followed the mouse.
void CarryTo(PlayScript& script, int item, int column, int row) {
    script.Then(
        "carries it over the bag", [item] { return Holding(item); },
        [item, column, row](SteppedWindow& w) {
            const ScreenPoint to = CarryPoint(item, column, row);
            w.Push(w.MouseEvent(sys::EventType::MouseMove, to.x, to.y));
        });
}

// The held item carried to its cell and packed there.
void PutIn(PlayScript& script, const Packed& move) {
    CarryTo(script, move.item, move.column, move.row);
    script.Then(
        "packs it", [move] { return Holding(move.item) && RestsInCell(move.item, move.column, move.row); },
        [move](SteppedWindow& w) { ClickAt(w, CarryPoint(move.item, move.column, move.row)); });
}

void Pack(PlayScript& script, const Packed& move) {
    PickUp(script, move.item);
    PutIn(script, move);
}

// What the player sees of each item: where it lies, and whether it shows packed (its outline lit).
struct ItemView {
    int x = 0, y = 0;
    bool packed = false;
    bool operator==(const ItemView&) const = default;
};

std::vector<ItemView> Items() {
    std::vector<ItemView> items;
    for (int item = 0; item < kItems; ++item)
        items.push_back(
            ItemView{int(Image(item)->m_vPos.x), int(Image(item)->m_vPos.y), Outline(item)->m_nAlpha == 255});
    return items;
}

// The items in drawing order, bottom first.
std::vector<int> DrawingOrder() {
    std::vector<int> order;
    for (const PackingPiece* piece : Packing()->GetPile())
        order.push_back(piece->index);
    return order;
}

bool AllPacked(const std::vector<ItemView>& items) {
    return std::all_of(items.begin(), items.end(), [](const ItemView& item) { return item.packed; });
}

bool NonePacked(const std::vector<ItemView>& items) {
    return std::none_of(items.begin(), items.end(), [](const ItemView& item) { return item.packed; });
}

class PackingInTheHall : public PuzzleHall {};

} // namespace

// Packed from the pile by the player's clicks, with the bar shown: the suit carried where it does not fit
// stays in hand; every item then goes to its place. The win comes once (sound, tag, node event) and stays
// once while the player takes the comb out, tosses it back on the pile, packs it again, and presses the bar's
// button where the skip was (a won game has nothing to skip: the bar offers its lamp). The hall then shows
// the bag packed.
TEST_F(PackingInTheHall, PackedByThePlayersClicksWinsOnce) {
    PlayScript script;
    std::vector<ItemView> fresh, full, tossed, refilled;
    RECT bag = {};
    bool heldAfterMisfit = false;
    int putDownsAfterMisfit = -1;
    WinSeen won;
    bool sealShown = false;
    BarAfterTheWin bar;
    int countAtEnd = -1;
    ReachHall(script);
    OpenPuzzle(script, "packing");
    script.After(10, "the pile", [&](SteppedWindow&) { fresh = Items(); });
    // The suit is 15 cells wide: from column 20 it reaches past the bag.
    PickUp(script, kFullBag[0].item);
    CarryTo(script, kFullBag[0].item, 20, 0);
    script.Then(
        "tries it at the bag's right side", [] { return Holding(0); },
        [](SteppedWindow& w) { ClickAt(w, CarryPoint(0, 20, 0)); });
    script.After(5, "the suit stays in hand", [&](SteppedWindow&) {
        heldAfterMisfit = Holding(0);
        putDownsAfterMisfit = Plays(kPutDownSound);
    });
    PutIn(script, kFullBag[0]);
    for (size_t i = 1; i < kFullBag.size(); ++i)
        Pack(script, kFullBag[i]);
    script.Then("the win", [&] {
        if (!HoldingNothing() || !AllPacked(Items()))
            return false;
        full = Items();
        bag = Bag();
        won = SeeWin("puz_pack");
        return true;
    });
    // The comb out of the bag and tossed back (a click beside the bag and the pile), then packed again.
    PickUp(script, 8);
    script.Then(
        "tosses it back on the pile", [] { return Holding(8); },
        [](SteppedWindow& w) { ClickAt(w, BesideTheBagAndThePile()); });
    script.After(20, "the comb lies on the pile", [&](SteppedWindow&) { tossed = Items(); });
    Pack(script, {8, 18, 13});
    script.Then("the bag is full again", [&] {
        refilled = Items();
        return HoldingNothing() && AllPacked(refilled);
    });
    PressTheBarAfterTheWin(script, bar);
    script.Then("the bag stays packed", [&] {
        countAtEnd = Tag("puzzles_solved");
        return HoldingNothing();
    });
    LeaveForTheHall(script, "packing", sealShown);

    ASSERT_TRUE(Run(script));
    EXPECT_TRUE(NonePacked(fresh));
    EXPECT_TRUE(heldAfterMisfit) << "an item that does not fit stays in hand";
    EXPECT_EQ(putDownsAfterMisfit, 0);
    for (const Packed& move : kFullBag) {
        EXPECT_EQ(full[size_t(move.item)].x, bag.left + kCell * move.column) << kLabels[move.item];
        EXPECT_EQ(full[size_t(move.item)].y, bag.top + kCell * move.row) << kLabels[move.item];
    }
    ExpectOneWin(won);
    EXPECT_FALSE(tossed[8].packed);
    EXPECT_FALSE(Inside(bag, tossed[8].x, tossed[8].y, 0)) << "the comb lies on the pile";
    EXPECT_EQ(refilled, full);
    EXPECT_GT(Plays(kPickUpSound), 0);
    EXPECT_EQ(Plays(kWinSound), 1) << "after the comb taken out and packed again, and the press of the bar";
    ExpectNothingToSkip(bar);
    EXPECT_EQ(countAtEnd, 1) << "the node event ran once";
    EXPECT_TRUE(sealShown);
    EXPECT_TRUE(SavedBlockCleared()) << "a won game keeps no block";
}

// A full meter skips the bag half packed; it ends solved. The hall keeps it solved across a restart, and the
// bag, opened again, starts empty with every item on the pile.
TEST_F(PackingInTheHall, SkippedWithAFullMeterEndsSolved) {
    PlayScript script;
    std::vector<ItemView> fresh;
    WinSeen won;
    ReachHall(script);
    OpenPuzzle(script, "packing");
    script.After(10, "the pile", [&](SteppedWindow&) { fresh = Items(); });
    Pack(script, kFullBag[1]);
    Pack(script, kFullBag[4]);
    ChargeSkip(script);
    PressSkip(script);
    SeeTheWin(script, "packing", "puz_pack", won);

    ASSERT_TRUE(Run(script));
    ExpectOneWin(won);
    EXPECT_TRUE(SavedBlockCleared());

    PlayScript again;
    bool sealShown = false;
    std::vector<ItemView> reopened;
    ComeBackAfterTheWin(again, "packing", sealShown);
    again.After(10, "the pile", [&](SteppedWindow&) { reopened = Items(); });
    ASSERT_TRUE(Run(again));
    EXPECT_TRUE(sealShown);
    EXPECT_EQ(reopened, fresh);
}

// The player quits the whole program with the bag open: once at once; once with items packed, one put down
// elsewhere on the pile and a packed one in hand; once with an item from the pile in hand. Started again, the
// game shows every item where it lay, packed or not, in the same drawing order; the item in hand is back
// where it was picked up, packed again when it came out of the bag.
TEST_F(PackingInTheHall, QuitWithTheBagOpenAndFindItAsLeft) {
    struct Visit {
        const char* what;
        std::vector<Packed> packed;
        int movedOnThePile; // an item, or -1
        int inHand;         // an item, or -1
    };
    const Visit visits[] = {
        {"left as soon as opened", {}, -1, -1},
        {"three packed, one moved on the pile, a packed one in hand",
         {kFullBag[1], kFullBag[4], kFullBag[10]},
         7,
         2},
        {"an item from the pile in hand", {}, -1, 5},
    };
    KeepSaves(); // no player yet: each visit starts on a new game
    for (const Visit& visit : visits) {
        SCOPED_TRACE(visit.what);
        RestoreSaves();
        PlayScript script;
        std::vector<ItemView> left;
        std::vector<int> orderAtQuit;
        ReachHall(script);
        OpenPuzzle(script, "packing");
        for (const Packed& move : visit.packed)
            Pack(script, move);
        if (visit.movedOnThePile >= 0) {
            const int item = visit.movedOnThePile;
            PickUp(script, item);
            // Dropped in place in the middle of the pile.
            script
                .Then(
                    "moves it", [item] { return Holding(item); },
                    [](SteppedWindow& w) {
                        const ScreenPoint to = OnThePile();
                        w.Push(w.MouseEvent(sys::EventType::MouseMove, to.x, to.y));
                    })
                .Then(
                    "and puts it down on the pile",
                    [item] {
                        const ScreenPoint centre = PictureCentreOf(Image(item)), to = OnThePile();
                        return Holding(item) && std::abs(centre.x - to.x) <= 2 &&
                               std::abs(centre.y - to.y) <= 2;
                    },
                    [](SteppedWindow& w) { ClickAt(w, OnThePile()); });
        }
        script.After(20, "the bag as the player leaves it", [&](SteppedWindow&) { left = Items(); });
        if (visit.inHand >= 0) {
            PickUp(script, visit.inHand);
            script.Then(
                "carries it off", [&visit] { return Holding(visit.inHand); },
                [](SteppedWindow& w) { w.Push(w.MouseEvent(sys::EventType::MouseMove, 600, 200)); });
        }
        script.After(10, "and quits", [&](SteppedWindow&) { orderAtQuit = DrawingOrder(); });

        ASSERT_TRUE(Run(script));
        EXPECT_EQ(std::count_if(left.begin(), left.end(), [](const ItemView& item) { return item.packed; }),
                  int(visit.packed.size()));

        PlayScript again;
        std::vector<ItemView> found;
        std::vector<int> order;
        ReachHall(again);
        OpenPuzzle(again, "packing");
        again.After(10, "the bag", [&](SteppedWindow&) {
            found = Items();
            order = DrawingOrder();
        });
        ASSERT_TRUE(Run(again));
        EXPECT_EQ(found, left);
        EXPECT_EQ(order, orderAtQuit);
    }
}

// With an item in hand the player can still leave: the first click on the way back is a click beside the bag,
// which tosses the item back on the pile; the next one leaves for the hall. Nothing is packed on the way.
TEST_F(PackingInTheHall, WithAnItemInHandTheWayBackTossesItThenLeaves) {
    PlayScript script;
    std::vector<ItemView> fresh, afterFirstClick;
    RECT bag = {};
    bool heldAtTheClick = false, stillInTheBag = false, sealShown = true;
    ReachHall(script);
    OpenPuzzle(script, "packing");
    script.After(10, "the pile", [&](SteppedWindow&) { fresh = Items(); });
    PickUp(script, 2);
    script
        .Then(
            "carries it off", [] { return Holding(2); },
            [](SteppedWindow& w) { w.Push(w.MouseEvent(sys::EventType::MouseMove, 400, 300)); })
        .After(5, "clicks the way back with the gel in hand", [&](SteppedWindow& w) {
            heldAtTheClick = Holding(2);
            ClickAt(w, CentreOf(FindLabelled("puzzle_leave")));
        });
    script.After(20, "the gel is back on the pile", [&](SteppedWindow&) {
        stillInTheBag = InPacking();
        bag = Bag();
        afterFirstClick = Items();
    });
    script.Then("holds nothing", HoldingNothing);
    LeaveForTheHall(script, "packing", sealShown);

    ASSERT_TRUE(Run(script));
    EXPECT_TRUE(heldAtTheClick);
    EXPECT_TRUE(stillInTheBag) << "the first click only tosses the item back";
    ASSERT_EQ(afterFirstClick.size(), fresh.size());
    for (int item = 0; item < kItems; ++item) {
        if (item != 2) {
            EXPECT_EQ(afterFirstClick[size_t(item)], fresh[size_t(item)]) << kLabels[item];
        }
    }
    EXPECT_FALSE(afterFirstClick[2].packed);
    EXPECT_FALSE(Inside(bag, afterFirstClick[2].x, afterFirstClick[2].y, 0)) << "the gel lies on the pile";
    EXPECT_FALSE(sealShown);
}
