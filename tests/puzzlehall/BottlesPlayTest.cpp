#include "PuzzleHall.h"

#include "game/AppInventory.h"
#include "scene/Obj.h"
#include "support/BottleShelves.h"
#include "support/SteppedWindow.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <vector>

// The bottles on the bar shelves, played in the hall of puzzles: a click on a place picks its bottle, a click
// on another place swaps the two; bottle N belongs on place N.
namespace {

const char kSwapSound[] = "sounds\\bottlepuzzle.ogg";

// Every bottle stands on exactly one place: some order of the eighteen.
bool IsArrangement(std::vector<int> order) {
    std::sort(order.begin(), order.end());
    std::vector<int> all(kBottles);
    std::iota(all.begin(), all.end(), 0);
    return order == all;
}

bool InBottles() {
    return Ready("puzzle_bottles");
}

// Two clicks the player makes, a place and then another, each once the shelves take input again.
void SwapPlaces(PlayScript& script, const std::string& what, int a, int b) {
    script.Then("picks " + what, InBottles, [a](SteppedWindow& w) { ClickPlace(w, a); })
        .Then("and swaps it", InBottles, [b](SteppedWindow& w) { ClickPlace(w, b); });
}

void SolveByHand(PlayScript& script, std::shared_ptr<BottleSorter> sorter) {
    script.Until(
        "puts every bottle back on its place", [] { return InBottles() && InOrder(ShelfOrder()); }, InBottles,
        [sorter](SteppedWindow& w) { sorter->ClickNext(w); }, 3000);
}

// A click on the list reads it out; a click on the shelves' title, where nothing lies, ends the line.
void ReadTheList(PlayScript& script) {
    script
        .Then("reads the barkeeper's list", InBottles,
              [](SteppedWindow& w) { ClickAt(w, CentreOf(Find("hs_bottle_list"))); })
        .Then("the list is read out", DialogueShown, [](SteppedWindow& w) { w.Click(300, 60); })
        .Then("the shelves again, the list read", [] { return InBottles() && Tag("doc_menu") == 1; });
}

class BottlesInTheHall : public PuzzleHall {};

} // namespace

// Solved from its scramble by the player's own clicks, with the bar shown: the win comes once (its sound,
// its tag, its node event counting the solved puzzles), and stays once while the player takes the last move
// back and makes it again, goes on picking bottles, and presses the bar's button where the skip was (a won
// game has nothing to skip: the bar offers its lamp). The hall then shows the cabinet sealed and the
// journal's tasks count one puzzle solved.
TEST_F(BottlesInTheHall, SolvedByThePlayersClicksWinsOnce) {
    PlayScript script;
    std::vector<int> scrambled;
    WinSeen won;
    bool sealShown = false;
    std::string task;
    BarAfterTheWin bar;
    int countAtEnd = -1;
    auto solver = std::make_shared<BottleSorter>();
    ReachHall(script);
    OpenPuzzle(script, "bottles");
    script.Then("the scrambled shelves", [&] {
        scrambled = ShelfOrder();
        return true;
    });
    ReadTheList(script);
    SolveByHand(script, solver);
    SeeTheWin(script, "bottles", "puz_bar", won);
    // The last move taken back and made again.
    script
        .Then("takes the last move back", InBottles,
              [solver](SteppedWindow& w) { ClickPlace(w, solver->lastA); })
        .Then("...", InBottles, [solver](SteppedWindow& w) { ClickPlace(w, solver->lastB); })
        .Then(
            "the shelves are out of order", [] { return InBottles() && !InOrder(ShelfOrder()); },
            [solver](SteppedWindow& w) { ClickPlace(w, solver->lastB); })
        .Then("makes it again", InBottles, [solver](SteppedWindow& w) { ClickPlace(w, solver->lastA); })
        .Then("in order again", [] { return InBottles() && InOrder(ShelfOrder()); });
    // Goes on clicking: a bottle picked and put back, two bottles swapped and swapped back.
    SwapPlaces(script, "a bottle and puts it back", 4, 4);
    SwapPlaces(script, "two bottles", 0, 17);
    SwapPlaces(script, "them back", 17, 0);
    PressTheBarAfterTheWin(script, bar);
    script.Then("the shelves stay solved", [&] {
        countAtEnd = Tag("puzzles_solved");
        return InBottles() && InOrder(ShelfOrder());
    });
    LeaveForTheHall(script, "bottles", sealShown);
    ReadTheHallsTask(script, task);

    ASSERT_TRUE(Run(script));
    EXPECT_TRUE(IsArrangement(scrambled));
    EXPECT_FALSE(InOrder(scrambled));
    ExpectOneWin(won);
    EXPECT_EQ(Plays(kWinSound), 1) << "after the move back, the redo, the clicks and the skip";
    EXPECT_GT(Plays(kSwapSound), 0);
    ExpectNothingToSkip(bar);
    EXPECT_EQ(countAtEnd, 1) << "the node event ran once";
    EXPECT_TRUE(sealShown);
    EXPECT_EQ(task, "Solve the puzzles of the hall: 1 of sixteen solved.");
    EXPECT_TRUE(SavedBlockCleared()) << "a won game keeps no block";
}

// The skip is withheld until the player has read the list; then a full meter skips the game, which ends
// solved wherever its bottles stand. The hall keeps it solved across a restart, and the bottles, opened
// again, are scrambled afresh.
TEST_F(BottlesInTheHall, SkippedWithAFullMeterEndsSolved) {
    PlayScript script;
    float chargeBeforeReading = -1;
    WinSeen won;
    ReachHall(script);
    OpenPuzzle(script, "bottles");
    script
        .Then("waits a minute and a half before reading the list", InBottles,
              [](SteppedWindow& w) { w.SetFrameMilliseconds(500); })
        .After(200, "the time has passed", [&](SteppedWindow& w) {
            chargeBeforeReading = g_pInventory->m_fSkipCharge;
            w.SetFrameMilliseconds(kFrameMilliseconds);
        });
    ReadTheList(script);
    ChargeSkip(script);
    PressSkip(script);
    SeeTheWin(script, "bottles", "puz_bar", won);

    ASSERT_TRUE(Run(script));
    EXPECT_EQ(chargeBeforeReading, 0.0f) << "no skip before the list is read";
    ExpectOneWin(won);
    EXPECT_TRUE(SavedBlockCleared());

    PlayScript again;
    bool sealShown = false;
    std::vector<int> reopened;
    ComeBackAfterTheWin(again, "bottles", sealShown);
    again.Then("the shelves, scrambled afresh", [&] {
        reopened = ShelfOrder();
        return true;
    });
    ASSERT_TRUE(Run(again));
    EXPECT_TRUE(sealShown);
    EXPECT_TRUE(IsArrangement(reopened));
    EXPECT_FALSE(InOrder(reopened));
}

// The player quits the whole program with the shelves open: once at once, once after a few swaps with one
// more bottle picked. The profile on disk holds the shelves as they were left; started again, the game shows
// them so, a picked bottle back at its size.
TEST_F(BottlesInTheHall, QuitWithTheShelvesOpenAndFindThemAsLeft) {
    struct Visit {
        const char* what;
        std::vector<std::pair<int, int>> swaps;
        int pickedLast; // a place, or -1
    };
    const Visit visits[] = {
        {"left as soon as opened", {}, -1},
        {"three swaps and a bottle picked", {{0, 7}, {12, 5}, {16, 2}}, 9},
    };
    for (const Visit& visit : visits) {
        SCOPED_TRACE(visit.what);
        PlayScript script;
        std::vector<int> left;
        float pickedScaleWhenLeft = 1;
        ReachHall(script);
        OpenPuzzle(script, "bottles");
        for (auto [a, b] : visit.swaps)
            SwapPlaces(script, "two bottles", a, b);
        script.Then("the shelves as the player leaves them", [&] {
            left = ShelfOrder();
            return InBottles();
        });
        if (visit.pickedLast >= 0)
            script
                .Then("picks one more bottle", InBottles,
                      [&](SteppedWindow& w) { ClickPlace(w, visit.pickedLast); })
                .After(10, "and quits", [&](SteppedWindow&) {
                    pickedScaleWhenLeft = Bottle(left[visit.pickedLast])->m_vScale[0].x;
                });

        ASSERT_TRUE(Run(script));
        ASSERT_TRUE(IsArrangement(left));
        if (visit.pickedLast >= 0) {
            EXPECT_GT(pickedScaleWhenLeft, 1.1f) << "the picked bottle stands out";
        }
        std::vector<uint8_t> block = SavedBlock();
        EXPECT_EQ(std::vector<int>(block.begin(), block.begin() + kBottles), left);

        PlayScript again;
        std::vector<int> found;
        std::vector<float> scales;
        ReachHall(again);
        OpenPuzzle(again, "bottles");
        again.Then("the shelves", [&] {
            found = ShelfOrder();
            for (int id = 0; id < kBottles; ++id)
                scales.push_back(Bottle(id)->m_vScale[0].x);
            return true;
        });
        ASSERT_TRUE(Run(again));
        EXPECT_EQ(found, left);
        EXPECT_EQ(scales, std::vector<float>(kBottles, 1.0f));
    }
}

// Over many seeds the shelves never start in order, and always hold each of the eighteen bottles on a place
// of its own: an arrangement that the player's swaps can always sort (one swap puts at least one bottle
// home).
TEST_F(BottlesInTheHall, OverManySeedsTheShelvesStartScrambledAndSortable) {
    std::vector<int> shelves;
    std::set<std::vector<int>> seen;
    OverManySeeds(
        "bottles", 16, [&] { shelves = ShelfOrder(); },
        [&] {
            EXPECT_TRUE(IsArrangement(shelves));
            EXPECT_FALSE(InOrder(shelves));
            seen.insert(shelves);
        });
    EXPECT_EQ(seen.size(), 16u) << "each seed scrambles its own way";
}
