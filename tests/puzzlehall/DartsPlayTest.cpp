#include "PuzzleHall.h"

#include "game/AppPuzzleDarts.h"
#include "scene/Obj.h"
#include "support/SteppedWindow.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

// The dart board, played in the hall of puzzles: five darts counted down from 101. A click on a section
// throws a dart into it, a click on a section that holds one takes it back; five darts leaving exactly 0 win.
namespace {

constexpr int kSections = 20;
constexpr int kDarts = 5;
constexpr int kStart = 101;
const char kThrowSound[] = "sounds\\throwdart.ogg";

bool InDarts() {
    return Ready("puzzle_darts");
}

CObj* Section(int n) {
    return FindLabelled(std::to_string(n) + "_section");
}

// The score printed on the section, as its tooltip tells it too.
int Score(int n) {
    char score[8];
    Section(n)->FindLabelByKey("score", score, sizeof score);
    return std::atoi(score);
}

void ClickSection(SteppedWindow& w, int n) {
    ClickAt(w, CentreOf(Section(n)));
}

// The slate: the sections of the darts on the board, in the order the slate lists them, and what is left.
CAppPuzzleDarts& Slate() {
    return *CurrentPuzzle<CAppPuzzleDarts>();
}

CObj* RackDart(int d) {
    return FindLabelled("Dart " + std::to_string(d));
}

// The darts still in the player's hand, as the rack shows them (a thrown dart has faded out).
int DartsOnTheRack() {
    int shown = 0;
    for (int d = 1; d <= kDarts; ++d)
        shown += RackDart(d)->m_nAlpha == 255 ? 1 : 0;
    return shown;
}

// The board takes input with no wait; the rack's darts fade in or out for a moment after a click.
bool DartsSettled() {
    for (int d = 1; d <= kDarts; ++d)
        if (RackDart(d)->m_bFadeActive)
            return false;
    return InDarts();
}

// Five sections whose scores add up to 101, read off the board; empty when there are none.
std::vector<int> FiveFor101(const std::vector<int>& scores) {
    std::vector<int> pick;
    auto search = [&](auto& self, int from, int left) -> bool {
        if (int(pick.size()) == kDarts)
            return left == 0;
        for (int n = from; n < kSections; ++n) {
            pick.push_back(n);
            if (self(self, n + 1, left - scores[n]))
                return true;
            pick.pop_back();
        }
        return false;
    };
    search(search, 0, kStart);
    return pick;
}

std::vector<int> Scores() {
    std::vector<int> scores;
    for (int n = 0; n < kSections; ++n)
        scores.push_back(Score(n));
    return scores;
}

class DartsInTheHall : public PuzzleHall {};

} // namespace

// The player reads the scores off the board and throws: four right darts and a wrong fifth leave the
// remainder above 0, a sixth click finds no dart in hand, and the wrong dart taken back and the right one
// thrown win, once (its sound, its tag, its node event). The win stays once when the player takes a dart
// back and throws it again, and presses the bar's button where the skip was.
TEST_F(DartsInTheHall, SolvedByThePlayersThrowsWinsOnce) {
    PlayScript script;
    std::vector<int> right, scores;
    int wrong = -1, spare = -1;
    int remainderWithWrong = -1, rackWithWrong = -1, throwsBeforeSixth = -1, throwsAfterSixth = -1;
    std::vector<int> listedWithWrong, listedAfterSixth, listedAtWin, listedTakenBack, listedAtEnd;
    int winsWithWrong = -1, remainderAtWin = -1;
    int rackTakenBack = -1;
    WinSeen won;
    BarAfterTheWin bar;
    ReachHall(script);
    OpenPuzzle(script, "darts");
    script.Then("reads the board", [&] {
        scores = Scores();
        right = FiveFor101(scores);
        for (int n = 0; n < kSections && (wrong < 0 || spare < 0); ++n)
            if (std::find(right.begin(), right.end(), n) == right.end())
                (wrong < 0 ? wrong : spare) = n;
        return right.size() == size_t(kDarts) && Slate().GetRemainder() == kStart &&
               DartsOnTheRack() == kDarts;
    });
    for (int i = 0; i < kDarts - 1; ++i)
        script.Then("throws a dart", InDarts, [&, i](SteppedWindow& w) { ClickSection(w, right[i]); });
    script.Then("throws the fifth dart astray", InDarts, [&](SteppedWindow& w) { ClickSection(w, wrong); })
        .Then(
            "five darts on the board",
            [&] {
                if (!DartsSettled())
                    return false;
                remainderWithWrong = Slate().GetRemainder();
                listedWithWrong = Slate().ThrownSections();
                rackWithWrong = DartsOnTheRack();
                winsWithWrong = Plays(kWinSound);
                throwsBeforeSixth = Plays(kThrowSound);
                return DartsSettled();
            },
            [&](SteppedWindow& w) { ClickSection(w, spare); })
        .Then(
            "no dart left to throw; takes the stray one back",
            [&] {
                listedAfterSixth = Slate().ThrownSections();
                throwsAfterSixth = Plays(kThrowSound);
                return InDarts();
            },
            [&](SteppedWindow& w) { ClickSection(w, wrong); })
        .Then("throws the last right one", InDarts, [&](SteppedWindow& w) { ClickSection(w, right.back()); });
    SeeTheWin(script, "darts", "puz_darts", won);
    script.Then("the slate at the win", [&] {
        listedAtWin = Slate().ThrownSections();
        remainderAtWin = Slate().GetRemainder();
        return true;
    });
    script.Then("takes the second dart back", InDarts, [&](SteppedWindow& w) { ClickSection(w, right[1]); })
        .Then(
            "and throws it again",
            [&] {
                if (!DartsSettled())
                    return false;
                listedTakenBack = Slate().ThrownSections();
                rackTakenBack = DartsOnTheRack();
                return true;
            },
            [&](SteppedWindow& w) { ClickSection(w, right[1]); })
        .Then("five darts again", [&] {
            listedAtEnd = Slate().ThrownSections();
            return DartsSettled() && DartsOnTheRack() == 0;
        });
    PressTheBarAfterTheWin(script, bar);

    ASSERT_TRUE(Run(script));
    std::vector<int> fourRight(right.begin(), right.end() - 1);
    int fourScore = 0;
    for (int n : fourRight)
        fourScore += scores[n];
    std::vector<int> expected = fourRight;
    expected.push_back(wrong);
    EXPECT_EQ(listedWithWrong, expected);
    EXPECT_EQ(remainderWithWrong, kStart - fourScore - scores[wrong]);
    EXPECT_EQ(rackWithWrong, 0);
    EXPECT_EQ(winsWithWrong, 0);
    EXPECT_EQ(listedAfterSixth, expected) << "no dart in hand, no throw";
    EXPECT_EQ(throwsAfterSixth, throwsBeforeSixth) << "and no sound";
    expected.back() = right.back();
    EXPECT_EQ(listedAtWin, expected);
    EXPECT_EQ(remainderAtWin, 0);
    ExpectOneWin(won);
    std::vector<int> withoutSecond = expected;
    withoutSecond.erase(withoutSecond.begin() + 1);
    EXPECT_EQ(listedTakenBack, withoutSecond) << "the slate's entries below move up";
    EXPECT_EQ(rackTakenBack, 1);
    withoutSecond.push_back(right[1]);
    EXPECT_EQ(listedAtEnd, withoutSecond);
    ExpectNothingToSkip(bar);
    EXPECT_EQ(Plays(kWinSound), 1);
    EXPECT_TRUE(SavedBlockCleared()) << "a won game keeps no block";
}

// The skip, once its meter is full, wins the darts with a dart still in hand; the hall keeps the game solved
// across a restart, and the board, opened again, has every dart in hand.
TEST_F(DartsInTheHall, SkippedWithAFullMeterEndsSolved) {
    PlayScript script;
    WinSeen won;
    ReachHall(script);
    OpenPuzzle(script, "darts");
    script.Then("throws a dart", InDarts, [](SteppedWindow& w) { ClickSection(w, 4); });
    ChargeSkip(script);
    PressSkip(script);
    SeeTheWin(script, "darts", "puz_darts", won);

    ASSERT_TRUE(Run(script));
    ExpectOneWin(won);
    EXPECT_TRUE(SavedBlockCleared());

    PlayScript again;
    bool sealShown = false;
    int rack = -1, remainder = -1;
    ComeBackAfterTheWin(again, "darts", sealShown);
    again.Then("the board, afresh", [&] {
        rack = DartsOnTheRack();
        remainder = Slate().GetRemainder();
        return true;
    });
    ASSERT_TRUE(Run(again));
    EXPECT_TRUE(sealShown);
    EXPECT_EQ(rack, kDarts);
    EXPECT_EQ(remainder, kStart);
}

// The player quits the whole program with three darts on the board, thrown out of section order. The profile
// on disk holds the sections that hold a dart; started again, the game shows the same darts on the board
// and on the rack, the slate listing them in section order.
TEST_F(DartsInTheHall, QuitWithDartsOnTheBoardAndFindThemAsLeft) {
    const std::vector<int> thrown = {12, 3, 17};
    PlayScript script;
    int remainderLeft = -1;
    ReachHall(script);
    OpenPuzzle(script, "darts");
    for (int n : thrown)
        script.Then("throws a dart", InDarts, [n](SteppedWindow& w) { ClickSection(w, n); });
    script.Then("the board as the player leaves it", [&] {
        remainderLeft = Slate().GetRemainder();
        return InDarts();
    });

    ASSERT_TRUE(Run(script));
    std::vector<uint8_t> block = SavedBlock();
    for (int n = 0; n < kSections; ++n)
        EXPECT_EQ(block[n], std::count(thrown.begin(), thrown.end(), n)) << "section " << n;

    PlayScript again;
    std::vector<int> listed;
    int remainder = -1, rack = -1;
    ReachHall(again);
    OpenPuzzle(again, "darts");
    again.Then("the board", [&] {
        if (!DartsSettled())
            return false;
        listed = Slate().ThrownSections();
        remainder = Slate().GetRemainder();
        rack = DartsOnTheRack();
        return true;
    });
    ASSERT_TRUE(Run(again));
    std::vector<int> inSectionOrder = thrown;
    std::sort(inSectionOrder.begin(), inSectionOrder.end());
    EXPECT_EQ(listed, inSectionOrder);
    EXPECT_EQ(remainder, remainderLeft);
    EXPECT_EQ(rack, kDarts - int(thrown.size()));
}
