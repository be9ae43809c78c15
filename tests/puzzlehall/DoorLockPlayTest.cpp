#include "PuzzleHall.h"

#include "core/NodeRecords.h"
#include "core/PackFormat.h"
#include "game/AppInventory.h"
#include "scene/Obj.h"
#include "support/SteppedWindow.h"
#include "ui/Dialogue.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The door lock, played in the hall of puzzles: six buttons pressed in a hidden order, found by trying. A
// right press stays lit, a wrong one puts them all out. The buttons lie behind a screwed cover that the
// screwdriver from the tool box takes off.
namespace {

constexpr int kButtons = 6;
constexpr int kBytesPerButton = 5;
const char kPressSound[] = "sounds\\cross_down.ogg";
const char kResetSound[] = "sounds\\button_right.ogg";
const char kDoorSound[] = "sounds\\door_open1a.ogg";

bool InLock() {
    return Ready("puzzle_doorlock");
}

CObj* Light(int button) {
    return FindLabelled("image_" + std::to_string(button) + "_");
}

void PressButton(SteppedWindow& w, int button) {
    ClickAt(w, CentreOf(FindLabelled("hotspot_" + std::to_string(button) + "_")));
}

// The buttons lit, as the player sees them.
std::set<int> Lit() {
    std::set<int> lit;
    for (int b = 1; b <= kButtons; ++b)
        if (Light(b)->m_nAlpha == 255)
            lit.insert(b);
    return lit;
}

// The lock takes input and no light is fading in or out.
bool LockSettled() {
    if (!InLock())
        return false;
    for (int b = 1; b <= kButtons; ++b)
        if (Light(b)->m_bFadeActive)
            return false;
    return true;
}

// The order as far as the player has found it by trying: after a press that stays lit, the button is the
// next of the order; after a press that puts everything out, it is not, and the order is begun again.
struct Trial {
    std::vector<int> order;
    std::set<int> wrong; // tried for the next place of the order
    int pending = 0;     // the button tried last, 0 for none
};

// What the last press showed, once the lights have settled.
void Learn(Trial& trial) {
    if (!trial.pending)
        return;
    std::set<int> expected(trial.order.begin(), trial.order.end());
    expected.insert(trial.pending);
    if (Lit() == expected) {
        trial.order.push_back(trial.pending);
        trial.wrong.clear();
    } else {
        trial.wrong.insert(trial.pending);
    }
    trial.pending = 0;
}

// The order found so far, pressed again after a wrong press; then a button not yet tried for the next place.
void PressNext(SteppedWindow& w, Trial& trial) {
    const std::set<int> lit = Lit();
    if (lit.size() < trial.order.size()) {
        PressButton(w, trial.order[lit.size()]);
        return;
    }
    for (int b = 1; b <= kButtons; ++b)
        if (!lit.count(b) && !trial.wrong.count(b)) {
            trial.pending = b;
            PressButton(w, b);
            return;
        }
    ADD_FAILURE() << "every button was tried";
}

void FindTheOrder(PlayScript& script, std::shared_ptr<Trial> trial, size_t length) {
    script.Until(
        "tries the buttons",
        [trial, length] {
            if (Tag("puz_doorlock") == 1) {
                // The press that opened the lock was the last of the order.
                if (trial->pending)
                    trial->order.push_back(std::exchange(trial->pending, 0));
                return true;
            }
            if (!LockSettled())
                return false;
            Learn(*trial);
            return trial->order.size() >= length;
        },
        LockSettled, [trial](SteppedWindow& w) { PressNext(w, *trial); }, 6000);
}

// The ranks of the buttons in the saved block, in button order.
std::vector<int> Ranks(const std::vector<uint8_t>& block) {
    std::vector<int> ranks;
    for (int b = 0; b < kButtons; ++b)
        ranks.push_back(int(ReadLE32(block.data() + kBytesPerButton * b + 1)));
    return ranks;
}

bool IsOrder(std::vector<int> ranks) {
    std::sort(ranks.begin(), ranks.end());
    std::vector<int> all(kButtons);
    std::iota(all.begin(), all.end(), 1);
    return ranks == all;
}

class DoorLockInTheHall : public PuzzleHall {
protected:
    void TakeTheCoverOff(PlayScript& script) const {
        TakeAndUse(script, "screwdriver", "take_screwdriver", "lock_cover");
        script.Then("the buttons under the cover",
                    [] { return InLock() && !FindLabelled("lock_cover")->IsVisible(); });
    }
};

} // namespace

// The cover keeps the buttons from the player until the screwdriver takes it off; then the player finds the
// order by trying, and the last right press turns the handle and wins, once (its sound, its tag, its node
// event, and the door's own sound). Presses after the win do nothing, and the bar's button where the skip
// was does not win again.
TEST_F(DoorLockInTheHall, OpenedByTryingTheButtonsWinsOnce) {
    PlayScript script;
    std::string coverSays;
    auto trial = std::make_shared<Trial>();
    int pressesAtWin = -1, pressesAfter = -1;
    bool handleTurned = false;
    WinSeen won;
    std::set<int> litAfter;
    BarAfterTheWin bar;
    ReachHall(script);
    OpenPuzzle(script, "doorlock");
    script.Then("presses where the buttons are", InLock, [](SteppedWindow& w) { PressButton(w, 2); })
        .Then("the cover is in the way", DialogueShown,
              [&](SteppedWindow& w) {
                  coverSays = g_pDialogue->GetCurrentLine()->conversationId;
                  w.Click(244, 740);
              })
        .Then("the lock again", [] { return InLock() && !g_pDialogue->IsActive(); });
    TakeTheCoverOff(script);
    FindTheOrder(script, trial, kButtons);
    SeeTheWin(script, "doorlock", "puz_doorlock", won);
    script.Then("the handle has turned", [&] {
        handleTurned = FindLabelled("handle_down")->m_nAlpha == 255;
        pressesAtWin = Plays(kPressSound);
        return true;
    });
    // Presses the first button of the order and a wrong one: an open lock takes no more presses.
    script
        .Then("presses the first button", InLock,
              [trial](SteppedWindow& w) { PressButton(w, trial->order[0]); })
        .Then("presses it again", InLock, [trial](SteppedWindow& w) { PressButton(w, trial->order[0]); })
        .After(30, "the lock as opened", [&](SteppedWindow&) {
            pressesAfter = Plays(kPressSound);
            litAfter = Lit();
        });
    PressTheBarAfterTheWin(script, bar);

    ASSERT_TRUE(Run(script));
    EXPECT_EQ(coverSays, "lock_cover");
    ASSERT_EQ(trial->order.size(), size_t(kButtons));
    EXPECT_TRUE(handleTurned);
    ExpectOneWin(won);
    EXPECT_EQ(Plays(kDoorSound), 1);
    EXPECT_GT(Plays(kResetSound), 0) << "the player pressed wrong on the way";
    EXPECT_EQ(pressesAfter, pressesAtWin);
    EXPECT_EQ(litAfter, std::set<int>(trial->order.begin(), trial->order.end())) << "the open lock stays lit";
    ExpectNothingToSkip(bar);
    EXPECT_EQ(Plays(kWinSound), 1);
    EXPECT_TRUE(SavedBlockCleared()) << "a won game keeps no block";
}

// The skip meter stands still while the screwdriver is unused, whatever the time; once the cover is off, a
// full meter skips the lock, which ends solved.
TEST_F(DoorLockInTheHall, SkippedOnceTheScrewdriverIsUsed) {
    PlayScript script;
    float chargeBeforeScrewdriver = -1;
    WinSeen won;
    ReachHall(script);
    OpenPuzzle(script, "doorlock");
    script
        .Then("waits a minute and a half before opening the cover", InLock,
              [](SteppedWindow& w) { w.SetFrameMilliseconds(500); })
        .After(200, "the time has passed", [&](SteppedWindow& w) {
            chargeBeforeScrewdriver = g_pInventory->m_fSkipCharge;
            w.SetFrameMilliseconds(kFrameMilliseconds);
        });
    TakeTheCoverOff(script);
    ChargeSkip(script);
    PressSkip(script);
    SeeTheWin(script, "doorlock", "puz_doorlock", won);

    ASSERT_TRUE(Run(script));
    EXPECT_EQ(chargeBeforeScrewdriver, 0.0f) << "no skip before the screwdriver is used";
    ExpectOneWin(won);
    EXPECT_TRUE(SavedBlockCleared());
}

// The player finds the first two buttons of the order, presses the first again (a wrong press: everything
// goes dark), presses the two again and quits with them lit. The profile on disk holds the order; started
// again, the lock shows every button dark and the cover off, and the same two buttons stay lit.
TEST_F(DoorLockInTheHall, QuitHalfwayAndFindTheSameOrder) {
    PlayScript script;
    auto trial = std::make_shared<Trial>();
    std::set<int> litAfterRepeat, litWhenLeft;
    ReachHall(script);
    OpenPuzzle(script, "doorlock");
    TakeTheCoverOff(script);
    FindTheOrder(script, trial, 2);
    script
        .Then("presses the first button again", LockSettled,
              [trial](SteppedWindow& w) { PressButton(w, trial->order[0]); })
        .Then(
            "everything goes dark",
            [&] {
                litAfterRepeat = Lit();
                return LockSettled();
            },
            [trial](SteppedWindow& w) { PressButton(w, trial->order[0]); })
        .Then("presses the second", LockSettled,
              [trial](SteppedWindow& w) { PressButton(w, trial->order[1]); })
        .Then("the lock as the player leaves it", [&] {
            litWhenLeft = Lit();
            return LockSettled();
        });

    ASSERT_TRUE(Run(script));
    ASSERT_EQ(trial->order.size(), 2u);
    EXPECT_TRUE(litAfterRepeat.empty()) << "a button pressed twice is a wrong press";
    EXPECT_EQ(litWhenLeft, std::set<int>(trial->order.begin(), trial->order.end()));
    const std::vector<int> ranks = Ranks(SavedBlock());
    EXPECT_TRUE(IsOrder(ranks));
    EXPECT_EQ(ranks[trial->order[0] - 1], 1);
    EXPECT_EQ(ranks[trial->order[1] - 1], 2);

    PlayScript again;
    std::set<int> litOnReturn, litAfterTwo;
    bool coverOff = false;
    ReachHall(again);
    OpenPuzzle(again, "doorlock");
    again
        .Then(
            "the lock, dark",
            [&] {
                litOnReturn = Lit();
                coverOff = !FindLabelled("lock_cover")->IsVisible();
                return LockSettled();
            },
            [trial](SteppedWindow& w) { PressButton(w, trial->order[0]); })
        .Then("presses the first two of the order", LockSettled,
              [trial](SteppedWindow& w) { PressButton(w, trial->order[1]); })
        .Then("both stay lit", [&] {
            litAfterTwo = Lit();
            return LockSettled();
        });
    ASSERT_TRUE(Run(again));
    EXPECT_TRUE(litOnReturn.empty());
    EXPECT_TRUE(coverOff);
    EXPECT_EQ(litAfterTwo, std::set<int>(trial->order.begin(), trial->order.end()));
}

// Over many seeds the lock starts with no button lit, and its order, as the profile keeps it, gives each
// button a place of its own (so it can always be opened); the orders differ from seed to seed.
TEST_F(DoorLockInTheHall, OverManySeedsTheOrderIsShuffledAndWhole) {
    std::set<int> lit = {0};
    std::set<std::vector<int>> seen;
    OverManySeeds(
        "doorlock", 16, [&] { lit = Lit(); },
        [&] {
            EXPECT_TRUE(lit.empty());
            const std::vector<uint8_t> block = SavedBlock();
            const std::vector<int> ranks = Ranks(block);
            EXPECT_TRUE(IsOrder(ranks));
            for (int b = 0; b < kButtons; ++b)
                EXPECT_EQ(block[kBytesPerButton * b], 0) << "button " << b + 1 << " starts dark";
            seen.insert(ranks);
        });
    EXPECT_GT(seen.size(), 8u) << "the seeds shuffle the order their own ways";
}
