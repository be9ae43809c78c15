#include "PuzzleHall.h"

#include "scene/Obj.h"
#include "support/SteppedWindow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The watch, played in the hall of puzzles: nine hands to bring to twelve. Each of four levers turns its
// hand a twelfth either way by its two buttons; a lit lamp links the hands around it, so that they turn
// together; of two lamps one above the other only one can be lit.
namespace {

constexpr int kHands = 9, kLamps = 8, kLevers = 4, kMarks = 12;
constexpr float kDegreesPerRadian = 57.295776f;
using Hands = std::array<int, kHands + 1>; // by hand number; [0] unused
using Lamps = std::set<int>;
const char kTickSound[] = "sounds\\watch_tick.ogg";

// What the lines drawn on the watch's face show: the hands each lamp links, and the hand of each lever.
const std::vector<int> kLampHands[kLamps + 1] = {
    {}, {1, 2}, {2, 3}, {1, 2, 4, 5}, {2, 3, 5, 6}, {4, 5, 7, 8}, {5, 6, 8, 9}, {7, 8}, {8, 9},
};
constexpr int kLeverHand[kLevers + 1] = {0, 1, 3, 7, 9};

bool AtWatch() {
    return Ready("puzzle_watch");
}

CObj* Hand(int hand) {
    return FindLabelled(std::to_string(hand) + "_hand");
}

float Degrees(CObj* object) {
    return object->m_vRot[0].z * kDegreesPerRadian;
}

// The mark a hand points at, or -1 while it points between two marks.
int Mark(int hand) {
    const float degrees = Degrees(Hand(hand));
    const int mark = int(std::lround(degrees / 30.0f));
    if (std::fabs(degrees - 30.0f * float(mark)) > 0.5f)
        return -1;
    return ((mark % kMarks) + kMarks) % kMarks;
}

Hands Marks() {
    Hands marks{};
    for (int h = 1; h <= kHands; ++h)
        marks[size_t(h)] = Mark(h);
    return marks;
}

bool AllAtTwelve(const Hands& marks) {
    return std::all_of(marks.begin() + 1, marks.end(), [](int mark) { return mark == 0; });
}

Lamps LitLamps() {
    Lamps lit;
    for (int lamp = 1; lamp <= kLamps; ++lamp) {
        CObj* light = FindLabelled(std::to_string(lamp) + "_lights");
        if (light && light->IsVisible() && light->m_fAlpha > 0.5f)
            lit.insert(lamp);
    }
    return lit;
}

// The watch takes clicks, and nothing on it turns or fades.
bool Settled() {
    if (!AtWatch())
        return false;
    for (int h = 1; h <= kHands; ++h)
        if (Hand(h)->m_rotation[0].active || Mark(h) < 0)
            return false;
    for (int lamp = 1; lamp <= kLamps; ++lamp)
        if (FindLabelled(std::to_string(lamp) + "_lights")->m_bFadeActive)
            return false;
    for (int lever = 1; lever <= kLevers; ++lever)
        if (FindLabelled(std::to_string(lever) + "_switch")->m_rotation[0].active)
            return false;
    return true;
}

void ClickLamp(SteppedWindow& w, int lamp) {
    ClickAt(w, CentreOf(Find("hs_lamp_" + std::to_string(lamp))));
}

void ClickLever(SteppedWindow& w, int lever, bool clockwise) {
    ClickAt(w, CentreOf(g_pCurrentScene->FindObjectByLabel(clockwise ? "watch_cw" : "watch_ccw",
                                                           int16_t(lever - 1))));
}

// The hands a lever turns with these lamps lit: its own, and every hand linked to it through lit lamps.
std::set<int> Turned(const Lamps& lit, int lever) {
    std::set<int> turned = {kLeverHand[lever]};
    for (bool grew = true; grew;) {
        grew = false;
        for (int lamp : lit)
            if (std::any_of(kLampHands[lamp].begin(), kLampHands[lamp].end(),
                            [&](int h) { return turned.count(h) != 0; }))
                for (int h : kLampHands[lamp])
                    grew = turned.insert(h).second || grew;
    }
    return turned;
}

// One step of the player's plan: light exactly these lamps, then throw the lever so many times (clockwise
// when positive).
struct Throws {
    Lamps lamps;
    int lever;
    int times;
};

// The plan that brings one hand to twelve, disturbing only hands dealt with after it (in kOrder). Each
// macro turns a set of hands by `amount`: {1,4} as all of 1 to 6 less {2,3,5,6}; {3,6} as 1 to 6 less
// {1,2,4,5}; {2,5} as {1,2,4,5} and {2,3,5,6} less 1 to 6; the rest directly.
constexpr int kOrder[kHands] = {4, 6, 5, 2, 1, 3, 8, 7, 9};

std::vector<Throws> PlanFor(int hand, int amount) {
    switch (hand) {
        case 4:
            return {{{3, 4}, 1, amount}, {{4}, 2, -amount}};
        case 6:
            return {{{3, 4}, 1, amount}, {{3}, 1, -amount}};
        case 5:
            return {{{3}, 1, amount}, {{4}, 2, amount}, {{3, 4}, 1, -amount}};
        case 2:
            return {{{1}, 1, amount}};
        case 8:
            return {{{7}, 3, amount}};
        default: // 1, 3, 7, 9: the lever's own hand
            return {{{}, int(std::find(kLeverHand, kLeverHand + kLevers + 1, hand) - kLeverHand), amount}};
    }
}

// The turns, clockwise or back (-5 to 6), that bring a hand at the mark to twelve.
int TurnsHome(int mark) {
    const int clockwise = (kMarks - mark) % kMarks;
    return clockwise <= kMarks / 2 ? clockwise : clockwise - kMarks;
}

std::vector<Throws> NextPlan(const Hands& marks) {
    for (int hand : kOrder)
        if (marks[size_t(hand)] != 0)
            return PlanFor(hand, TurnsHome(marks[size_t(hand)]));
    return {};
}

// The plans worked out on paper, from the marks the watch starts with: whether they bring every hand home.
bool PlansReachTwelve(Hands marks) {
    for (int round = 0; round < kHands; ++round)
        for (const Throws& step : NextPlan(marks))
            for (int h : Turned(step.lamps, step.lever))
                marks[size_t(h)] = ((marks[size_t(h)] + step.times) % kMarks + kMarks) % kMarks;
    return AllAtTwelve(marks);
}

// The player at the watch: works out a plan for the first hand not at twelve, lights the lamps it needs
// and throws the lever, one click each time the watch has settled.
struct Player {
    std::deque<Throws> plan;
    int throws = 0;
    float widestSwing = 0;
};

void OneClick(Player& player, SteppedWindow& w) {
    if (player.plan.empty()) {
        std::vector<Throws> next = NextPlan(Marks());
        player.plan.assign(next.begin(), next.end());
    }
    Throws& step = player.plan.front();
    const Lamps lit = LitLamps();
    for (int lamp : lit)
        if (!step.lamps.count(lamp))
            return ClickLamp(w, lamp);
    for (int lamp : step.lamps)
        if (!lit.count(lamp))
            return ClickLamp(w, lamp);
    ClickLever(w, step.lever, step.times > 0);
    ++player.throws;
    step.times += step.times > 0 ? -1 : 1;
    if (step.times == 0)
        player.plan.pop_front();
}

void SolveByHand(PlayScript& script, std::shared_ptr<Player> player) {
    script.Until(
        "brings every hand to twelve",
        [player] {
            for (int lever = 1; lever <= kLevers; ++lever)
                player->widestSwing = std::max(
                    player->widestSwing, std::fabs(Degrees(FindLabelled(std::to_string(lever) + "_switch"))));
            return Settled() && AllAtTwelve(Marks());
        },
        Settled, [player](SteppedWindow& w) { OneClick(*player, w); }, 8000);
}

void Throw(PlayScript& script, int lever, bool clockwise) {
    script.Then("throws lever " + std::to_string(lever), Settled,
                [lever, clockwise](SteppedWindow& w) { ClickLever(w, lever, clockwise); });
}

void LightLamp(PlayScript& script, int lamp) {
    script.Then("lights lamp " + std::to_string(lamp), Settled,
                [lamp](SteppedWindow& w) { ClickLamp(w, lamp); });
}

class WatchInTheHall : public PuzzleHall {};

} // namespace

// From its scramble to every hand at twelve by the player's clicks, with the bar shown: the levers swing
// out and back while their hands turn, and the last throw wins once. A throw taken back and made again,
// and the bar's button where the skip was, win nothing more (a won game has nothing to skip: the bar offers
// its lamp).
TEST_F(WatchInTheHall, BroughtToTwelveByTheLeversItWinsOnce) {
    PlayScript script;
    auto player = std::make_shared<Player>();
    Hands scrambled{}, atTheEnd{};
    int countAtTheEnd = -1;
    int ticksAfterSolving = -1;
    WinSeen won;
    BarAfterTheWin bar;
    ReachHall(script);
    OpenPuzzle(script, "watch");
    script.Then("the scrambled hands", [&] {
        scrambled = Marks();
        return Settled();
    });
    SolveByHand(script, player);
    script.Then("the win", [&] {
        won = SeeWin("puz_watch");
        ticksAfterSolving = Plays(kTickSound);
        return true;
    });
    Throw(script, 4, true);  // taken back...
    Throw(script, 4, false); // ...and made again
    PressTheBarAfterTheWin(script, bar);
    script.Then("the watch stays solved", [&] {
        countAtTheEnd = Tag("puzzles_solved");
        atTheEnd = Marks();
        return Settled();
    });

    ASSERT_TRUE(Run(script));
    EXPECT_FALSE(AllAtTwelve(scrambled));
    EXPECT_GT(player->widestSwing, 25.0f) << "the levers swing out as they are thrown";
    ExpectOneWin(won);
    EXPECT_EQ(ticksAfterSolving, player->throws) << "the works tick at every throw";
    EXPECT_TRUE(AllAtTwelve(atTheEnd));
    EXPECT_EQ(Plays(kWinSound), 1) << "after the throw taken back and made again, and the press of the bar";
    ExpectNothingToSkip(bar);
    EXPECT_EQ(countAtTheEnd, 1) << "the node event ran once";
    EXPECT_TRUE(SavedBlockCleared()) << "a solved watch keeps no block";
}

// A full meter skips the watch wherever its hands point: it ends solved. Across a restart the hall keeps it
// solved, and the watch, opened again, is scrambled afresh.
TEST_F(WatchInTheHall, SkippedWithAFullMeterEndsSolved) {
    PlayScript script;
    WinSeen skipped;
    ReachHall(script);
    OpenPuzzle(script, "watch");
    LightLamp(script, 5);
    Throw(script, 3, true);
    ChargeSkip(script);
    PressSkip(script);
    script.Then("the watch is won", [&] {
        if (!Settled() || Tag("puz_watch") != 1)
            return false;
        skipped = SeeWin("puz_watch");
        return true;
    });
    ASSERT_TRUE(Run(script));
    ExpectOneWin(skipped);

    PlayScript again;
    bool sealShown = false;
    Hands reopened{};
    ComeBackAfterTheWin(again, "watch", sealShown);
    again.Then("the hands, scrambled afresh", [&] {
        reopened = Marks();
        return Settled();
    });
    ASSERT_TRUE(Run(again));
    EXPECT_TRUE(sealShown);
    EXPECT_FALSE(AllAtTwelve(reopened));
}

// The player quits the whole program with the watch open: at once, and with lamps 3 and 6 lit in the middle
// of a throw of lever 1, its hands still turning. The profile on disk holds every hand at the mark the throw
// takes it to, and the lamps; started again, the game shows the hands on those marks and the lamps lit, and
// the lever thrown back returns the hands to where they were before.
TEST_F(WatchInTheHall, QuitWithTheWatchOpenAndFindItAsLeft) {
    struct Visit {
        const char* what;
        Lamps lamps;
        int throwsLeverOne; // as it quits: 0 for none
    };
    const Visit visits[] = {
        {"left as soon as opened", {}, 0},
        {"lamps 3 and 6 lit, lever 1 thrown as it quits", {3, 6}, 1},
    };
    for (const Visit& visit : visits) {
        SCOPED_TRACE(visit.what);
        PlayScript script;
        Hands before{};
        bool turningAsItQuits = false;
        ReachHall(script);
        OpenPuzzle(script, "watch");
        for (int lamp : visit.lamps)
            LightLamp(script, lamp);
        script.Then("the hands before the throw", [&] {
            before = Marks();
            return Settled() && LitLamps() == visit.lamps;
        });
        if (visit.throwsLeverOne)
            Throw(script, 1, true);
        script.After(3, "quits",
                     [&](SteppedWindow&) { turningAsItQuits = Hand(1)->m_rotation[0].active != 0; });
        ASSERT_TRUE(Run(script));
        EXPECT_EQ(turningAsItQuits, visit.throwsLeverOne != 0);
        Hands after = before;
        if (visit.throwsLeverOne)
            for (int h : Turned(visit.lamps, 1))
                after[size_t(h)] = (after[size_t(h)] + 1) % kMarks;

        // Per hand its mark (int16) and angle (float32 radians), little-endian; then a byte per lamp.
        std::vector<uint8_t> block = SavedBlock();
        for (int h = 1; h <= kHands; ++h)
            EXPECT_EQ(block[size_t(6 * (h - 1))] | block[size_t(6 * (h - 1) + 1)] << 8, after[size_t(h)])
                << "hand " << h;
        for (int lamp = 1; lamp <= kLamps; ++lamp)
            EXPECT_EQ(block[size_t(6 * kHands + lamp - 1)], visit.lamps.count(lamp)) << "lamp " << lamp;

        PlayScript again;
        Hands found{}, thrownBack{};
        Lamps litOnArrival;
        ReachHall(again);
        OpenPuzzle(again, "watch");
        again.Then("the watch as left", [&] {
            found = Marks();
            litOnArrival = LitLamps();
            return Settled();
        });
        if (visit.throwsLeverOne)
            Throw(again, 1, false);
        again.Then("the hands after the lever is thrown back", [&] {
            thrownBack = Marks();
            return Settled();
        });
        ASSERT_TRUE(Run(again));
        EXPECT_EQ(found, after) << "every hand on a mark";
        EXPECT_EQ(litOnArrival, visit.lamps);
        EXPECT_EQ(thrownBack, before);
    }
}

// Every start seeds the random numbers from the clock. Over many seeds the hands never all start at twelve,
// each stands on a mark, and the player's plan, worked out from them, brings every hand home.
TEST_F(WatchInTheHall, OverManySeedsTheHandsStartScrambledAndSolvable) {
    PlayScript first;
    ReachHall(first);
    ASSERT_TRUE(Run(first));
    KeepSaves();
    std::set<std::vector<int>> seen;
    for (uint32_t seed = 0; seed < 12; ++seed) {
        SCOPED_TRACE(seed);
        RestoreSaves();
        PlayScript script;
        Hands marks{};
        ReachHall(script);
        OpenPuzzle(script, "watch");
        script.Then("the scrambled hands", [&] {
            marks = Marks();
            return Settled();
        });
        ASSERT_TRUE(Run(script, kStartClock + 7919 * seed));
        EXPECT_TRUE(std::all_of(marks.begin() + 1, marks.end(), [](int m) { return m >= 0 && m < kMarks; }));
        EXPECT_FALSE(AllAtTwelve(marks));
        EXPECT_TRUE(PlansReachTwelve(marks));
        seen.insert(std::vector<int>(marks.begin() + 1, marks.end()));
    }
    EXPECT_EQ(seen.size(), 12u) << "each seed scrambles its own way";
}
