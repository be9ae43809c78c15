#include "PuzzleHall.h"

#include "game/AppInventory.h"
#include "game/AppPuzzleSuitcase.h"
#include "scene/Obj.h"
#include "support/SteppedWindow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

// The suitcase, played in the hall of puzzles: a click on a dial rolls it one digit; the three dials must
// show the owner's combination, which the luggage tag shows when it is turned over.
namespace {

constexpr int kDials = 3, kDigits = 10;
using Dials = std::array<int, kDials>;
const char* const kCardNames[kDials] = {"lock_", "lock1_", "lock2_"};
const char kRollSound[] = "sounds\\suitcase_roll.ogg";

bool InSuitcase() {
    return Ready("puzzle_suitcase");
}

CObj* Card(int dial, int k) {
    return Find(std::string("suitcase\\") + kCardNames[dial] + std::to_string(k) + ".png");
}

// The digit a dial shows in its window: the card standing there at full height. The card found for digit k
// is painted with the number (10 - k) mod 10. -1 when no card, or more than one, stands there.
int WindowDigit(int dial) {
    CObj* window = Find("suitcase_window");
    if (!window)
        return -1;
    const float windowTop = window->m_vPos.y + 5;
    int shown = -1, cards = 0;
    for (int k = 0; k < kDigits; ++k) {
        CObj* card = Card(dial, k);
        if (card && card->IsVisible() && std::fabs(card->m_vPos.y - windowTop) < 0.5f &&
            std::fabs(card->m_vScale[0].y - 1.0f) < 0.01f) {
            shown = (kDigits - k) % kDigits;
            ++cards;
        }
    }
    return cards == 1 ? shown : -1;
}

Dials Shown() {
    return {WindowDigit(0), WindowDigit(1), WindowDigit(2)};
}

// What the player sees of a dial's drum: each card's place and, when it shows, its height.
std::vector<float> Drum(int dial) {
    std::vector<float> drum;
    for (int k = 0; k < kDigits; ++k) {
        CObj* card = Card(dial, k);
        drum.push_back(card->m_vPos.y);
        drum.push_back(card->IsVisible() && card->m_vScale[0].y > 0 ? card->m_vScale[0].y : 0.0f);
    }
    return drum;
}

// The dials have stopped rolling and the lock takes clicks.
bool Still() {
    return InSuitcase() && Shown()[0] >= 0 && Shown()[1] >= 0 && Shown()[2] >= 0;
}

void Roll(PlayScript& script, int dial, int times) {
    for (int i = 0; i < times; ++i)
        script.Then("rolls dial " + std::to_string(dial), Still, [dial](SteppedWindow& w) {
            ClickAt(w, CentreOf(Find("hs_dial_" + std::to_string(dial))));
        });
}

// Rolls each dial on until it shows the digit wanted.
void RollTo(PlayScript& script, const Dials& to) {
    for (int dial = 0; dial < kDials; ++dial) {
        const int digit = to[size_t(dial)];
        script.Until(
            "rolls dial " + std::to_string(dial) + " to " + std::to_string(digit),
            [dial, digit] { return Still() && WindowDigit(dial) == digit; }, Still,
            [dial](SteppedWindow& w) { ClickAt(w, CentreOf(Find("hs_dial_" + std::to_string(dial)))); });
    }
}

// The combination, as the luggage tag shows it once turned over.
Dials TagCode() {
    return {CAppPuzzleSuitcase::kCombination[0], CAppPuzzleSuitcase::kCombination[1],
            CAppPuzzleSuitcase::kCombination[2]};
}

void TurnTheTagOver(PlayScript& script) {
    script
        .Then("turns the luggage tag over", InSuitcase,
              [](SteppedWindow& w) { ClickAt(w, CentreOf(FindLabelled("suitcase_tag"))); })
        .Then("reads the combination", [] {
            return InSuitcase() && Tag("fb0_code") == 1 && FindLabelled("suitcase_code")->IsVisible() &&
                   !FindLabelled("suitcase_tag")->IsVisible();
        });
}

class SuitcaseInTheHall : public PuzzleHall {};

} // namespace

// The dials start at 0 0 0. Rolled to the combination read off the tag, the lock opens once, with the bar
// shown. A dial rolled round a whole turn and back to its digit, more rolls, and the bar's button where the
// skip was win nothing more (a won game has nothing to skip: the bar offers its lamp). Ten rolls of a dial
// bring back its drum exactly as it was.
TEST_F(SuitcaseInTheHall, RolledToTheCombinationItOpensOnce) {
    PlayScript script;
    Dials atStart{}, afterSolving{}, atTheEnd{};
    std::vector<float> drumBefore, drumAfterTenRolls;
    int countAtTheEnd = -1;
    WinSeen won;
    BarAfterTheWin bar;
    ReachHall(script);
    OpenPuzzle(script, "suitcase");
    script.Then("the dials", [&] {
        atStart = Shown();
        return Still();
    });
    TurnTheTagOver(script);
    RollTo(script, TagCode());
    script.Then("the lock opens", [&] {
        if (!Still())
            return false;
        afterSolving = Shown();
        won = SeeWin("puz_suitcase");
        drumBefore = Drum(2);
        return true;
    });
    Roll(script, 2, kDigits); // a whole turn, through the combination again
    script.Then("the dial after a whole turn", [&] {
        drumAfterTenRolls = Drum(2);
        return Still();
    });
    Roll(script, 0, 3);
    RollTo(script, TagCode());
    PressTheBarAfterTheWin(script, bar);
    script.Then("the lock stays open", [&] {
        countAtTheEnd = Tag("puzzles_solved");
        atTheEnd = Shown();
        return Still();
    });

    ASSERT_TRUE(Run(script));
    EXPECT_EQ(atStart, (Dials{0, 0, 0}));
    EXPECT_EQ(afterSolving, TagCode());
    ExpectOneWin(won);
    EXPECT_EQ(drumAfterTenRolls, drumBefore);
    EXPECT_EQ(atTheEnd, TagCode());
    EXPECT_EQ(Plays(kWinSound), 1)
        << "after the whole turn, the rolls back and forth and the press of the bar";
    EXPECT_EQ(Plays(kRollSound), TagCode()[0] + TagCode()[1] + TagCode()[2] + 2 * kDigits);
    ExpectNothingToSkip(bar);
    EXPECT_EQ(countAtTheEnd, 1) << "the node event ran once";
    EXPECT_TRUE(SavedBlockCleared()) << "an open lock keeps no block";
}

// The skip is withheld until the player has read the tag; then a full meter skips the lock, which ends open
// whatever the dials show. The hall keeps it solved across a restart, and the lock, opened again, starts at
// 0 0 0.
TEST_F(SuitcaseInTheHall, SkippedWithAFullMeterOnceTheTagIsRead) {
    PlayScript script;
    float chargeBeforeReading = -1;
    WinSeen skipped;
    ReachHall(script);
    OpenPuzzle(script, "suitcase");
    Roll(script, 1, 4);
    script
        .Then("waits a minute and a half before reading the tag", Still,
              [](SteppedWindow& w) { w.SetFrameMilliseconds(500); })
        .After(200, "the time has passed", [&](SteppedWindow& w) {
            chargeBeforeReading = g_pInventory->m_fSkipCharge;
            w.SetFrameMilliseconds(kFrameMilliseconds);
        });
    TurnTheTagOver(script);
    ChargeSkip(script);
    PressSkip(script);
    script.Then("the lock is open", [&] {
        if (!InSuitcase() || Tag("puz_suitcase") != 1)
            return false;
        skipped = SeeWin("puz_suitcase");
        return true;
    });
    ASSERT_TRUE(Run(script));
    EXPECT_EQ(chargeBeforeReading, 0.0f) << "no skip before the tag is read";
    ExpectOneWin(skipped);

    PlayScript again;
    bool sealShown = false;
    Dials reopened{-1, -1, -1};
    ComeBackAfterTheWin(again, "suitcase", sealShown);
    again.Then("the dials, afresh", [&] {
        reopened = Shown();
        return Still();
    });
    ASSERT_TRUE(Run(again));
    EXPECT_TRUE(sealShown);
    EXPECT_EQ(reopened, (Dials{0, 0, 0}));
}

// A won game opened again from the hall starts afresh and can be won again, in the same visit and after a
// restart: each win plays its sound and shows its banner, but the hall counts the game once. The count of
// solved puzzles stays at one, the cabinet keeps its seal and the journal's task says one of sixteen.
TEST_F(SuitcaseInTheHall, WonAgainFromTheHallCountsOnce) {
    // The lock opened for the time given (its win sound played so often), seen once the lock takes input.
    auto seeItOpen = [this](PlayScript& script, int time, WinSeen& seen) {
        script.Then("the lock opens, time " + std::to_string(time), [this, time, &seen] {
            if (!Still() || Plays(kWinSound) < time)
                return false;
            seen = SeeWin("puz_suitcase");
            return true;
        });
    };
    PlayScript script;
    WinSeen first, second;
    bool sealAfterFirst = false, sealAfterSecond = false;
    Dials reopened{-1, -1, -1};
    ReachHall(script);
    OpenPuzzle(script, "suitcase");
    RollTo(script, TagCode());
    seeItOpen(script, 1, first);
    LeaveForTheHall(script, "suitcase", sealAfterFirst);
    OpenPuzzle(script, "suitcase");
    script.Then("the dials, afresh", [&] {
        reopened = Shown();
        return Still();
    });
    RollTo(script, TagCode());
    seeItOpen(script, 2, second);
    LeaveForTheHall(script, "suitcase", sealAfterSecond);
    ASSERT_TRUE(Run(script));
    ExpectOneWin(first);
    EXPECT_TRUE(sealAfterFirst);
    EXPECT_EQ(reopened, (Dials{0, 0, 0}));
    EXPECT_EQ(second, (WinSeen{2, 1, 1, true})) << "the second win is shown, and counts nothing";
    EXPECT_TRUE(sealAfterSecond);

    PlayScript again;
    WinSeen third;
    bool sealAtRestart = false, sealAfterThird = false;
    std::string task;
    ComeBackAfterTheWin(again, "suitcase", sealAtRestart);
    RollTo(again, TagCode());
    seeItOpen(again, 3, third);
    LeaveForTheHall(again, "suitcase", sealAfterThird);
    ReadTheHallsTask(again, task);
    ASSERT_TRUE(Run(again));
    EXPECT_TRUE(sealAtRestart);
    EXPECT_EQ(third, (WinSeen{3, 1, 1, true})) << "after a restart too";
    EXPECT_TRUE(sealAfterThird);
    EXPECT_EQ(task, "Solve the puzzles of the hall: 1 of sixteen solved.");
}

// The player quits the whole program with the suitcase open: at once, with the dials rolled, and while a
// dial is still rolling (that roll does not count). The profile on disk holds the digits shown; started
// again, the game shows the same digits on the same drums, at once, and the dials roll on from there.
TEST_F(SuitcaseInTheHall, QuitWithTheSuitcaseOpenAndFindItAsLeft) {
    struct Visit {
        const char* what;
        Dials rolls;
        int rollingAsItQuits; // a dial, or -1
    };
    const Visit visits[] = {
        {"left as soon as opened", {0, 0, 0}, -1},
        {"dials rolled", {2, 5, 9}, -1},
        {"a dial rolling as it quits", {4, 0, 1}, 1},
    };
    for (const Visit& visit : visits) {
        SCOPED_TRACE(visit.what);
        PlayScript script;
        Dials left{};
        std::array<std::vector<float>, kDials> drums;
        ReachHall(script);
        OpenPuzzle(script, "suitcase");
        RollTo(script, visit.rolls);
        script.Then("the dials as the player leaves them", [&] {
            left = Shown();
            for (int dial = 0; dial < kDials; ++dial)
                drums[size_t(dial)] = Drum(dial);
            return Still();
        });
        if (visit.rollingAsItQuits >= 0)
            Roll(script, visit.rollingAsItQuits, 1);
        script.After(5, "quits");
        ASSERT_TRUE(Run(script));
        EXPECT_EQ(left, visit.rolls);
        std::vector<uint8_t> block = SavedBlock();
        EXPECT_EQ(std::vector<int>(block.begin(), block.begin() + kDials),
                  std::vector<int>(visit.rolls.begin(), visit.rolls.end()));

        PlayScript again;
        Dials found{-1, -1, -1}, afterARoll{-1, -1, -1};
        std::array<std::vector<float>, kDials> foundDrums;
        ReachHall(again);
        OpenPuzzle(again, "suitcase");
        again.Then("the dials at once", [&] {
            found = Shown();
            for (int dial = 0; dial < kDials; ++dial)
                foundDrums[size_t(dial)] = Drum(dial);
            return true;
        });
        Roll(again, 0, 1);
        again.Then("one more digit", [&] {
            afterARoll = Shown();
            return Still();
        });
        ASSERT_TRUE(Run(again));
        EXPECT_EQ(found, visit.rolls);
        for (int dial = 0; dial < kDials; ++dial)
            EXPECT_EQ(foundDrums[size_t(dial)], drums[size_t(dial)]) << "dial " << dial;
        EXPECT_EQ(afterARoll, (Dials{(visit.rolls[0] + 1) % kDigits, visit.rolls[1], visit.rolls[2]}));
    }
}
