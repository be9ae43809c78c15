#include "PuzzleHall.h"

#include "game/AppPuzzlePool.h"
#include "scene/Obj.h"
#include "support/SteppedWindow.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The pool table, played in the hall of puzzles: a click picks a ball up, it follows the mouse, and the next
// click puts it into the tray spot under the mouse (or sends it back to the rack). The numbers in each
// pocket must add up to what its plate needs, three balls at most.
namespace {

constexpr int kBalls = 15, kPockets = 6, kSpots = 3;
const char* const kPrefixes[kPockets] = {"left_top_corner",    "middle_top_middle",    "right_top_corner",
                                         "left_bottom_corner", "middle_bottom_middle", "right_bottom_corner"};
// What the plates need, as painted on them.
constexpr std::array<int, kPockets> kNeeds = {18, 23, 20, 19, 24, 16};
const char kPickUpSound[] = "sounds\\poolpickup.ogg";
const char kDropSound[] = "sounds\\pooldrop.ogg";

void MoveMouse(SteppedWindow& w, int x, int y) {
    w.Push(w.MouseEvent(sys::EventType::MouseMove, x, y));
}

bool AtTable() {
    return Ready("puzzle_pool");
}

CObj* Ball(int number) {
    return Find("\\" + std::to_string(number) + ".png");
}

CObj* Spot(int pocket, int spot) {
    return g_pCurrentScene ? g_pCurrentScene->FindObjectByLabel(
                                 (std::string(kPrefixes[pocket]) + "_spot").c_str(), int16_t(spot))
                           : nullptr;
}

// The sum the game writes into the pocket's plate, each frame, as a number.
std::string ShownSum(int pocket) {
    auto* pool = CurrentPuzzle<CAppPuzzlePool>();
    return pool ? std::to_string(pool->GetPocket(pocket).sum) : "";
}

std::vector<std::string> ShownSums() {
    std::vector<std::string> sums;
    for (int p = 0; p < kPockets; ++p)
        sums.push_back(ShownSum(p));
    return sums;
}

std::vector<std::string> Sums(const std::array<int, kPockets>& values) {
    std::vector<std::string> sums;
    for (int value : values)
        sums.push_back(std::to_string(value));
    return sums;
}

// Where each ball lies, as the player sees it once the balls have come to rest: a pocket's spot
// (10 pocket + spot) or the rack (-1); -2 for a ball anywhere else.
using Table = std::array<int, kBalls + 1>;
constexpr int kRack = -1, kAstray = -2;

Table Lying(const std::map<int, std::pair<float, float>>& rack) {
    Table table{};
    for (int b = 1; b <= kBalls; ++b) {
        CObj* ball = Ball(b);
        table[size_t(b)] = kAstray;
        auto home = rack.find(b);
        if (home != rack.end() && ball->m_vPos.x == home->second.first &&
            ball->m_vPos.y == home->second.second)
            table[size_t(b)] = kRack;
        for (int p = 0; p < kPockets; ++p)
            for (int s = 0; s < kSpots; ++s) {
                const RECT& area = Spot(p, s)->m_rcHit;
                if (ball->m_vPos.x == float(area.left) && ball->m_vPos.y == float(area.top))
                    table[size_t(b)] = 10 * p + s;
            }
    }
    return table;
}

// The balls at rest on the table: none carried, none still rolling into place.
bool AtRest() {
    if (!AtTable())
        return false;
    for (int b = 1; b <= kBalls; ++b) {
        CObj* ball = Ball(b);
        if (!ball || ball->m_bMoveActive || ball->m_vScale[0].x != 1.0f)
            return false;
    }
    return true;
}

std::map<int, std::pair<float, float>> RackPlaces() {
    std::map<int, std::pair<float, float>> rack;
    for (int b = 1; b <= kBalls; ++b)
        rack[b] = {Ball(b)->m_vPos.x, Ball(b)->m_vPos.y};
    return rack;
}

// The balls of each pocket, found by trying the largest balls first: at most three a pocket, each pocket
// reaching what its plate needs.
using Plan = std::array<std::vector<int>, kPockets>;

bool Fill(Plan& plan, std::array<int, kPockets>& left, int ball) {
    if (ball == 0)
        return std::all_of(left.begin(), left.end(), [](int n) { return n == 0; });
    for (int p = 0; p < kPockets; ++p) {
        if (left[size_t(p)] < ball || plan[size_t(p)].size() == kSpots)
            continue;
        plan[size_t(p)].push_back(ball);
        left[size_t(p)] -= ball;
        if (Fill(plan, left, ball - 1))
            return true;
        left[size_t(p)] += ball;
        plan[size_t(p)].pop_back();
    }
    return false;
}

Plan PlanPockets() {
    Plan plan;
    std::array<int, kPockets> left = kNeeds;
    EXPECT_TRUE(Fill(plan, left, kBalls)) << "the plates' sums can be reached";
    return plan;
}

// Picks the ball up where it lies, carries it over the table and puts it down at the spot.
void Carry(PlayScript& script, const std::string& what, int ball, std::function<CObj*()> spot) {
    script.Then(what, AtRest, [ball, spot](SteppedWindow& w) {
        const ScreenPoint from = PictureCentreOf(Ball(ball)), to = CentreOf(spot());
        w.Carry(from.x, from.y, to.x, to.y);
    });
}

void CarryInto(PlayScript& script, int ball, int pocket, int spot) {
    Carry(script, "pockets ball " + std::to_string(ball), ball,
          [pocket, spot] { return Spot(pocket, spot); });
}

void PocketAll(PlayScript& script, const Plan& plan, int skipBall = 0) {
    for (int p = 0; p < kPockets; ++p)
        for (size_t s = 0; s < plan[size_t(p)].size(); ++s)
            if (plan[size_t(p)][s] != skipBall)
                CarryInto(script, plan[size_t(p)][s], p, int(s));
}

class PoolInTheHall : public PuzzleHall {};

} // namespace

// From the rack to the solved table by the player's clicks, with the bar shown. A ball put on a taken spot
// rolls back to the rack; a ball picked out of a pocket lowers the pocket's sum at once. The last ball that
// makes every sum right wins, once: further clicks pick nothing up, and the bar's button where the skip was
// wins nothing more (a won game has nothing to skip: the bar offers its lamp).
TEST_F(PoolInTheHall, PocketedToThePlatesSumsItWinsOnce) {
    const Plan plan = PlanPockets();
    const int first = plan[0][0], stranger = plan[1][0];
    PlayScript script;
    std::map<int, std::pair<float, float>> rack;
    std::vector<std::string> sumsAtStart, sumsWithFirst, sumsWhileCarrying, sumsAfterSolving, sumsAtTheEnd;
    Table afterStranger{}, solved{}, atTheEnd{};
    int dropsBeforeStranger = -1, dropsAfterStranger = -1, pickUpsAfterSolving = -1;
    int countAtTheEnd = -1;
    WinSeen won;
    bool followsTheMouse = false;
    BarAfterTheWin bar;
    ReachHall(script);
    OpenPuzzle(script, "pool");
    script.Then("the rack", [&] {
        rack = RackPlaces();
        sumsAtStart = ShownSums();
        return AtRest();
    });
    CarryInto(script, first, 0, 0);
    script.Then("one ball in a pocket", [&] {
        sumsWithFirst = ShownSums();
        dropsBeforeStranger = Plays(kDropSound);
        return AtRest();
    });
    CarryInto(script, stranger, 0, 0);
    script.Then("a taken spot sends the ball back", [&] {
        afterStranger = Lying(rack);
        dropsAfterStranger = Plays(kDropSound);
        return AtRest();
    });
    script
        .Then("picks the ball out of its pocket", AtRest,
              [first](SteppedWindow& w) {
                  const ScreenPoint from = PictureCentreOf(Ball(first));
                  w.Click(from.x, from.y);
                  MoveMouse(w, 683, 330);
              })
        .After(4, "carries it", [&](SteppedWindow& w) {
            sumsWhileCarrying = ShownSums();
            const ScreenPoint centre = PictureCentreOf(Ball(first));
            followsTheMouse = std::abs(centre.x - 683) <= 1 && std::abs(centre.y - 330) <= 1;
            const ScreenPoint to = CentreOf(Spot(0, 0));
            w.Click(to.x, to.y);
        });
    PocketAll(script, plan, first);
    script.Then("the win", [&] {
        if (!AtRest())
            return false;
        solved = Lying(rack);
        sumsAfterSolving = ShownSums();
        won = SeeWin("puz_pool");
        pickUpsAfterSolving = Plays(kPickUpSound);
        return true;
    });
    Carry(script, "tries to take a ball out again", plan[2][1], [] { return Spot(0, 2); });
    Carry(script, "and another", plan[5][0], [] { return Spot(1, 2); });
    PressTheBarAfterTheWin(script, bar);
    script.Then("the table stays solved", [&] {
        countAtTheEnd = Tag("puzzles_solved");
        atTheEnd = Lying(rack);
        sumsAtTheEnd = ShownSums();
        return AtRest();
    });

    ASSERT_TRUE(Run(script));
    EXPECT_EQ(sumsAtStart, Sums({0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sumsWithFirst, Sums({first, 0, 0, 0, 0, 0}));
    EXPECT_EQ(afterStranger[size_t(first)], 0);
    EXPECT_EQ(afterStranger[size_t(stranger)], kRack);
    EXPECT_EQ(dropsAfterStranger, dropsBeforeStranger) << "no drop sound for a ball sent back";
    EXPECT_TRUE(followsTheMouse);
    EXPECT_EQ(sumsWhileCarrying, Sums({0, 0, 0, 0, 0, 0}));
    for (int p = 0; p < kPockets; ++p)
        for (size_t s = 0; s < plan[size_t(p)].size(); ++s)
            EXPECT_EQ(solved[size_t(plan[size_t(p)][s])], 10 * p + int(s)) << "ball " << plan[size_t(p)][s];
    EXPECT_EQ(sumsAfterSolving, Sums(kNeeds));
    ExpectOneWin(won);
    EXPECT_EQ(Plays(kPickUpSound), pickUpsAfterSolving) << "no ball is picked up once the table is solved";
    EXPECT_EQ(atTheEnd, solved);
    EXPECT_EQ(sumsAtTheEnd, Sums(kNeeds));
    EXPECT_EQ(Plays(kWinSound), 1) << "after the clicks and the press of the bar";
    ExpectNothingToSkip(bar);
    EXPECT_EQ(countAtTheEnd, 1) << "the node event ran once";
    EXPECT_TRUE(SavedBlockCleared()) << "a solved table keeps no block";
}

// A full meter skips the table with two balls pocketed: it ends solved and takes no more balls. Across a
// restart the hall keeps it solved, and the table, opened again, has every ball in the rack.
TEST_F(PoolInTheHall, SkippedWithAFullMeterEndsSolved) {
    const Plan plan = PlanPockets();
    PlayScript script;
    std::map<int, std::pair<float, float>> rack;
    int pickUps = -1;
    WinSeen skipped;
    Table afterTheClick{};
    ReachHall(script);
    OpenPuzzle(script, "pool");
    script.Then("the rack", [&] {
        rack = RackPlaces();
        return AtRest();
    });
    CarryInto(script, plan[3][0], 3, 0);
    CarryInto(script, plan[4][0], 4, 1);
    ChargeSkip(script);
    PressSkip(script);
    script.Then("the table is won", [&] {
        if (!AtRest() || Tag("puz_pool") != 1)
            return false;
        skipped = SeeWin("puz_pool");
        pickUps = Plays(kPickUpSound);
        return true;
    });
    Carry(script, "tries to pocket another ball", plan[0][0], [] { return Spot(0, 0); });
    script.Then("the ball stays in the rack", [&] {
        afterTheClick = Lying(rack);
        return AtRest();
    });
    ASSERT_TRUE(Run(script));
    ExpectOneWin(skipped);
    EXPECT_EQ(Plays(kPickUpSound), pickUps);
    EXPECT_EQ(afterTheClick[size_t(plan[0][0])], kRack);

    PlayScript again;
    bool sealShown = false;
    Table reopened{};
    std::vector<std::string> sums;
    ComeBackAfterTheWin(again, "pool", sealShown);
    again.Then("the table, afresh", [&] {
        reopened = Lying(RackPlaces());
        sums = ShownSums();
        return AtRest();
    });
    ASSERT_TRUE(Run(again));
    EXPECT_TRUE(sealShown);
    Table allInTheRack;
    allInTheRack.fill(kRack);
    allInTheRack[0] = 0; // no ball 0
    EXPECT_EQ(reopened, allInTheRack);
    EXPECT_EQ(sums, Sums({0, 0, 0, 0, 0, 0}));
}

// The player quits the whole program with the table open: at once, and with three balls pocketed and a
// fourth picked back out of its pocket and carried as the game ends. The profile on disk holds the balls
// in the pockets; started again, the game shows them there with their sums, the carried ball back in the
// rack, and goes on from there.
TEST_F(PoolInTheHall, QuitWithTheTableOpenAndFindItAsLeft) {
    const Plan plan = PlanPockets();
    struct Visit {
        const char* what;
        std::vector<std::array<int, 3>> pocketed; // ball, pocket, spot
        int carriedAsItQuits;                     // a ball pocketed last and picked out again, or 0
    };
    KeepSaves(); // no player yet: each visit starts with a new one
    const Visit visits[] = {
        {"left as soon as opened", {}, 0},
        {"three balls pocketed and a fourth carried",
         {{plan[0][0], 0, 0}, {plan[2][0], 2, 1}, {plan[5][0], 5, 2}, {plan[1][0], 1, 0}},
         plan[1][0]},
    };
    for (const Visit& visit : visits) {
        SCOPED_TRACE(visit.what);
        RestoreSaves();
        PlayScript script;
        std::map<int, std::pair<float, float>> rack;
        ReachHall(script);
        OpenPuzzle(script, "pool");
        script.Then("the rack", [&] {
            rack = RackPlaces();
            return AtRest();
        });
        for (const auto& [ball, pocket, spot] : visit.pocketed)
            CarryInto(script, ball, pocket, spot);
        if (visit.carriedAsItQuits)
            script.Then("picks a ball back out and quits while carrying it", AtRest,
                        [&visit](SteppedWindow& w) {
                            const ScreenPoint from = PictureCentreOf(Ball(visit.carriedAsItQuits));
                            w.Click(from.x, from.y);
                            MoveMouse(w, 683, 330);
                        });
        script.After(4, "quits");
        ASSERT_TRUE(Run(script));

        Table expected;
        expected.fill(kRack);
        expected[0] = 0; // no ball 0
        std::array<int, kPockets> sums{};
        std::vector<uint8_t> layout(2 * kPockets * kSpots, 0xFF);
        for (const auto& [ball, pocket, spot] : visit.pocketed) {
            if (ball == visit.carriedAsItQuits)
                continue;
            expected[size_t(ball)] = 10 * pocket + spot;
            sums[size_t(pocket)] += ball;
            // Pocket by pocket, spot by spot: the ball's index (its number less one), int16 little-endian.
            layout[size_t(2 * (kSpots * pocket + spot))] = uint8_t(ball - 1);
            layout[size_t(2 * (kSpots * pocket + spot) + 1)] = 0;
        }
        std::vector<uint8_t> block = SavedBlock();
        block.resize(layout.size());
        EXPECT_EQ(block, layout);

        PlayScript again;
        Table found{}, afterAnotherBall{};
        std::vector<std::string> shownSums;
        const int next = plan[3][0];
        ReachHall(again);
        OpenPuzzle(again, "pool");
        again.Then("the table at once", [&] {
            found = Lying(rack);
            shownSums = ShownSums();
            return AtRest();
        });
        CarryInto(again, next, 3, 0);
        again.Then("one more ball pocketed", [&] {
            afterAnotherBall = Lying(rack);
            return AtRest();
        });
        ASSERT_TRUE(Run(again));
        EXPECT_EQ(found, expected);
        EXPECT_EQ(shownSums, Sums(sums));
        expected[size_t(next)] = 30;
        EXPECT_EQ(afterAnotherBall, expected);
    }
}
