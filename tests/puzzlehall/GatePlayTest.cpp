#include "PuzzleHall.h"

#include "scene/Obj.h"
#include "scene/Scene.h"
#include "support/SteppedWindow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <queue>
#include <set>
#include <string>
#include <vector>

// The gate ornament, played in the hall of puzzles: thirteen jewels on three overlapping rings of six
// settings; a ring's buttons turn it a sixth of a circle, carrying its jewels one setting along, until the
// four yellow jewels fill the four settings in the middle.
namespace {

constexpr int kJewels = 13;
constexpr int kRings = 3;
constexpr int kRingSettings = 6;
// The settings each ring carries, in the order it carries them clockwise; every ring holds its first
// setting at twelve o'clock and the others a sixth of a circle apart.
constexpr int kRingOrder[kRings][kRingSettings] = {
    {0, 1, 2, 3, 4, 5}, {4, 3, 9, 8, 7, 6}, {2, 12, 11, 10, 9, 3}};
constexpr int kMiddle[] = {2, 3, 4, 9};
const char kTurnSound[] = "sounds\\gate_turn.ogg";

bool InGate() {
    return Ready("puzzle_gate");
}

CObj* Jewel(int id) {
    return FindLabelled(std::to_string(id + 1) + "_jewel");
}

bool IsYellow(CObj* jewel) {
    return std::string(jewel->GetName()).find("yellow") != std::string::npos;
}

struct Point {
    double x = 0, y = 0;
};

Point CentreOfPicture(CObj* object) {
    return Point{object->m_vPos.x + object->m_nWidth / 2.0, object->m_vPos.y + object->m_nHeight / 2.0};
}

// Where the settings lie on the screen, from the rings the player sees: three rings of one radius whose
// middles stand the radius times the root of three apart.
std::array<Point, kJewels> Settings() {
    std::array<Point, kJewels> settings{};
    Point middles[kRings];
    for (int r = 0; r < kRings; ++r)
        middles[r] = CentreOfPicture(FindLabelled(std::to_string(r + 1) + "_ring"));
    const double radius =
        std::hypot(middles[0].x - middles[1].x, middles[0].y - middles[1].y) / std::sqrt(3.0);
    for (int r = 0; r < kRings; ++r)
        for (int k = 0; k < kRingSettings; ++k) {
            const double angle = (-90.0 + 60.0 * k) * M_PI / 180.0;
            settings[kRingOrder[r][k]] = {middles[r].x + radius * std::cos(angle),
                                          middles[r].y + radius * std::sin(angle)};
        }
    return settings;
}

// The jewel in each setting, as the player sees them.
std::vector<int> Board() {
    const std::array<Point, kJewels> settings = Settings();
    std::vector<int> board(kJewels, -1);
    for (int id = 0; id < kJewels; ++id) {
        const Point at = CentreOfPicture(Jewel(id));
        int nearest = 0;
        for (int s = 1; s < kJewels; ++s)
            if (std::hypot(settings[s].x - at.x, settings[s].y - at.y) <
                std::hypot(settings[nearest].x - at.x, settings[nearest].y - at.y))
                nearest = s;
        board[nearest] = id;
    }
    return board;
}

// The settings that hold a yellow jewel.
using Yellows = std::set<int>;

Yellows YellowSettings(const std::vector<int>& board) {
    Yellows yellows;
    for (int s = 0; s < kJewels; ++s)
        if (board[s] >= 0 && IsYellow(Jewel(board[s])))
            yellows.insert(s);
    return yellows;
}

bool Opened(const Yellows& yellows) {
    return std::all_of(std::begin(kMiddle), std::end(kMiddle), [&](int s) { return yellows.count(s) > 0; });
}

struct Turn {
    int ring; // from 0
    bool clockwise;
};

// Where a turn carries a setting's jewel: clockwise one setting on along the ring, anticlockwise one back.
int Turned(int setting, const Turn& turn) {
    const int* order = kRingOrder[turn.ring];
    for (int k = 0; k < kRingSettings; ++k)
        if (order[k] == setting)
            return order[(k + (turn.clockwise ? 1 : kRingSettings - 1)) % kRingSettings];
    return setting;
}

// The fewest turns that open the gate; empty when there is no way.
std::vector<Turn> PlanTurns(const Yellows& from) {
    std::vector<Turn> turns;
    for (int r = 0; r < kRings; ++r)
        for (bool clockwise : {true, false})
            turns.push_back(Turn{r, clockwise});
    std::map<Yellows, std::pair<Yellows, int>> cameFrom{{from, {from, -1}}};
    std::queue<Yellows> open;
    open.push(from);
    Yellows goal;
    bool found = Opened(from);
    while (!open.empty() && !found) {
        const Yellows at = open.front();
        open.pop();
        for (int t = 0; t < int(turns.size()) && !found; ++t) {
            Yellows next;
            for (int s : at)
                next.insert(Turned(s, turns[t]));
            if (!cameFrom.emplace(next, std::make_pair(at, t)).second)
                continue;
            open.push(next);
            if (Opened(next)) {
                found = true;
                goal = next;
            }
        }
    }
    std::vector<Turn> plan;
    if (!found)
        return plan;
    for (Yellows at = goal; at != from; at = cameFrom[at].first)
        plan.push_back(turns[cameFrom[at].second]);
    std::reverse(plan.begin(), plan.end());
    return plan;
}

// The button that makes the turn: the ring's command is in its script.
void Press(SteppedWindow& w, const Turn& turn) {
    const std::string command =
        std::string("rotate_ring_") + (turn.clockwise ? "cw " : "ccw ") + std::to_string(turn.ring + 1);
    for (int n = 0; CObj* button = g_pCurrentScene->FindObjectByLabel(
                        turn.clockwise ? "gate_turn_cw" : "gate_turn_ccw", int16_t(n));
         ++n) {
        char action[128];
        button->GetAction(action, sizeof action, false, false, false);
        if (std::string(action).find(command) != std::string::npos) {
            ClickAt(w, CentreOf(button));
            return;
        }
    }
    ADD_FAILURE() << "no button for " << command;
}

// The player works out the turns from what the gate shows and makes them one by one, each once the ring has
// come to rest. Remembers the last turn made.
void SolveByHand(PlayScript& script, std::shared_ptr<Turn> last) {
    script.Until(
        "brings the yellow jewels to the middle", [] { return InGate() && Opened(YellowSettings(Board())); },
        InGate,
        [last](SteppedWindow& w) {
            const std::vector<Turn> plan = PlanTurns(YellowSettings(Board()));
            ASSERT_FALSE(plan.empty());
            *last = plan.front();
            Press(w, plan.front());
        },
        2000);
}

// The player brings all the yellow jewels to the middle but one turn's worth, makes that turn and quits at
// once: the win test, a second after the turn, never comes.
void MakeTheLastTurnAndQuit(PlayScript& script) {
    script.Until(
        "turns the rings until one turn opens the gate",
        [] { return InGate() && PlanTurns(YellowSettings(Board())).size() == 1; }, InGate,
        [](SteppedWindow& w) { Press(w, PlanTurns(YellowSettings(Board())).front()); }, 2000);
    script.Then("makes the last turn", InGate,
                [](SteppedWindow& w) { Press(w, PlanTurns(YellowSettings(Board())).front()); });
    script.After(3, "quits before the win test");
}

class GateInTheHall : public PuzzleHall {};

} // namespace

// Solved from its scramble by the player's turns, with the bar shown: the win comes once (its sound, its
// tag, its node event), also when the player turns the last ring back and forward again (the jewels come
// back to their settings), goes on turning, and presses the bar's button where the skip was.
TEST_F(GateInTheHall, SolvedByThePlayersTurnsWinsOnce) {
    PlayScript script;
    std::vector<int> atWin, turnedBack, redone, sixTurns;
    Yellows scrambled, yellowsAtWin;
    int countAtEnd = -1;
    WinSeen won;
    BarAfterTheWin bar;
    auto last = std::make_shared<Turn>();
    ReachHall(script);
    OpenPuzzle(script, "gate");
    script.Then("the scrambled gate", [&] {
        scrambled = YellowSettings(Board());
        return true;
    });
    SolveByHand(script, last);
    SeeTheWin(script, "gate", "puz_gate", won);
    script.Then("the gate at the win", [&] {
        atWin = Board();
        yellowsAtWin = YellowSettings(atWin);
        return true;
    });
    script
        .Then("turns the last ring back", InGate,
              [last](SteppedWindow& w) {
                  Press(w, Turn{last->ring, !last->clockwise});
              })
        .Then(
            "and forward again",
            [&] {
                turnedBack = Board();
                return InGate();
            },
            [last](SteppedWindow& w) { Press(w, *last); })
        .Then("the gate as won", [&] {
            redone = Board();
            return InGate();
        });
    // Goes on turning: six turns of a ring bring its jewels round to where they were.
    for (int i = 0; i < kRingSettings; ++i)
        script.Then("turns the silver ring", InGate, [](SteppedWindow& w) { Press(w, Turn{1, true}); });
    script.Then("the ring has gone round", [&] {
        sixTurns = Board();
        return InGate();
    });
    PressTheBarAfterTheWin(script, bar);
    script.Then("still won", [&] {
        countAtEnd = Tag("puzzles_solved");
        return InGate();
    });

    ASSERT_TRUE(Run(script));
    EXPECT_FALSE(Opened(scrambled));
    EXPECT_TRUE(Opened(yellowsAtWin));
    ExpectOneWin(won);
    EXPECT_NE(turnedBack, atWin);
    EXPECT_EQ(redone, atWin) << "a turn and the turn back put every jewel back in its setting";
    EXPECT_EQ(sixTurns, atWin);
    ExpectNothingToSkip(bar);
    EXPECT_EQ(Plays(kWinSound), 1);
    EXPECT_EQ(countAtEnd, 1);
    EXPECT_GT(Plays(kTurnSound), 0);
    EXPECT_TRUE(SavedBlockCleared()) << "a won game keeps no block";
}

// The skip, once its meter is full, opens the gate as it stands; the hall keeps it solved across a restart,
// and the gate, opened again, is scrambled afresh.
TEST_F(GateInTheHall, SkippedWithAFullMeterEndsSolved) {
    PlayScript script;
    std::vector<int> beforeSkip, afterSkip;
    WinSeen won;
    ReachHall(script);
    OpenPuzzle(script, "gate");
    ChargeSkip(script);
    script.Then("the gate before the skip", [&] {
        beforeSkip = Board();
        return InGate();
    });
    PressSkip(script);
    SeeTheWin(script, "gate", "puz_gate", won);
    script.Then("the gate after the skip", [&] {
        afterSkip = Board();
        return true;
    });

    ASSERT_TRUE(Run(script));
    ExpectOneWin(won);
    EXPECT_EQ(afterSkip, beforeSkip) << "won as it stands";
    EXPECT_TRUE(SavedBlockCleared());

    PlayScript again;
    bool sealShown = false;
    Yellows reopened;
    ComeBackAfterTheWin(again, "gate", sealShown);
    again.Then("the gate, afresh", [&] {
        reopened = YellowSettings(Board());
        return true;
    });
    ASSERT_TRUE(Run(again));
    EXPECT_TRUE(sealShown);
    EXPECT_FALSE(Opened(reopened));
}

// The player quits the whole program with the gate open, once at once and once after a few turns (the last
// ring still turning). The profile on disk holds the jewel of every setting; started again, the game shows
// each jewel in the setting it was left in.
TEST_F(GateInTheHall, QuitWithTheGateOpenAndFindItAsLeft) {
    struct Visit {
        const char* what;
        std::vector<Turn> turns;
    };
    const Visit visits[] = {
        {"left as soon as opened", {}},
        {"three turns, the last one under way", {{0, true}, {2, false}, {1, true}}},
    };
    for (const Visit& visit : visits) {
        SCOPED_TRACE(visit.what);
        PlayScript script;
        std::vector<int> left;
        ReachHall(script);
        OpenPuzzle(script, "gate");
        for (size_t i = 0; i + 1 < visit.turns.size(); ++i)
            script.Then("turns a ring", InGate,
                        [turn = visit.turns[i]](SteppedWindow& w) { Press(w, turn); });
        script.Then("the gate as the player leaves it", [&] {
            left = Board();
            return InGate();
        });
        if (!visit.turns.empty())
            script.Then("makes the last turn and quits", InGate,
                        [&, turn = visit.turns.back()](SteppedWindow& w) {
                            std::vector<int> after = left;
                            for (int s = 0; s < kJewels; ++s)
                                after[Turned(s, turn)] = left[s];
                            left = after;
                            Press(w, turn);
                        });

        ASSERT_TRUE(Run(script));
        ASSERT_EQ(std::set<int>(left.begin(), left.end()).size(), size_t(kJewels))
            << "a jewel in every setting";
        std::vector<uint8_t> block = SavedBlock();
        for (int s = 0; s < kJewels; ++s)
            EXPECT_EQ(block[4 * s], left[s]) << "setting " << s;

        PlayScript again;
        std::vector<int> found;
        ReachHall(again);
        OpenPuzzle(again, "gate");
        again.Then("the gate", [&] {
            found = Board();
            return true;
        });
        ASSERT_TRUE(Run(again));
        EXPECT_EQ(found, left);
    }
}

// The player makes the turn that opens the gate and quits the program before the game's win test, a second
// later, has run: the profile keeps the open gate unwon. Started again, the gate opens won, once (its sound,
// tag, node event and banner), with the lamp on the bar instead of the skip; the next visit finds a fresh
// scramble and no second win.
TEST_F(GateInTheHall, QuitBeforeTheLastTurnsWinTestAndItWinsOnReturn) {
    PlayScript script;
    ReachHall(script);
    OpenPuzzle(script, "gate");
    MakeTheLastTurnAndQuit(script);
    ASSERT_TRUE(Run(script));
    ASSERT_EQ(Plays(kWinSound), 0) << "quit before the win";

    PlayScript again;
    WinSeen won;
    Yellows found;
    BarAfterTheWin bar;
    ReachHall(again);
    OpenPuzzleAsLeft(again, "gate");
    again.Then("the gate", [&] {
        won = SeeWin("puz_gate");
        found = YellowSettings(Board());
        return InGate();
    });
    PressTheBarAfterTheWin(again, bar);
    ASSERT_TRUE(Run(again));
    ExpectOneWin(won);
    EXPECT_TRUE(Opened(found));
    ExpectNothingToSkip(bar);
    EXPECT_TRUE(SavedBlockCleared());

    PlayScript third;
    WinSeen after;
    Yellows fresh;
    ReachHall(third);
    OpenPuzzle(third, "gate");
    third.Then("the gate, scrambled afresh", [&] {
        after = SeeWin("puz_gate");
        fresh = YellowSettings(Board());
        return InGate();
    });
    ASSERT_TRUE(Run(third));
    ExpectOneWin(after);
    EXPECT_FALSE(Opened(fresh));
}

// Over many seeds the gate never starts open, and the player's turns can always open it.
TEST_F(GateInTheHall, OverManySeedsTheGateStartsShutAndCanBeOpened) {
    std::vector<int> board;
    Yellows yellows;
    std::set<std::vector<int>> seen;
    OverManySeeds(
        "gate", 16,
        [&] {
            board = Board();
            yellows = YellowSettings(board);
        },
        [&] {
            EXPECT_FALSE(Opened(yellows));
            EXPECT_FALSE(PlanTurns(yellows).empty());
            seen.insert(board);
        });
    EXPECT_EQ(seen.size(), 16u) << "each seed scrambles its own way";
}
