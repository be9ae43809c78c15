#include "PuzzleHall.h"

#include "scene/Obj.h"
#include "support/SteppedWindow.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

// The switch board, played in the hall of puzzles: eight switches, each wired to one of eight numbered
// lamps, must be thrown in the order of the lamps' numbers; a switch out of turn drops every lit one back.
namespace {

constexpr int kSwitches = 8;
const char kDropSound[] = "sounds\\switch2.ogg";

bool InWires() {
    return Ready("puzzle_wires");
}

// The lamp a switch is wired to, as the board's wires show it: the number in the "light" its hot spot names.
int LampOf(int switchNumber) {
    CObj* hotSpot = FindLabelled(std::to_string(switchNumber) + "_switch_hotspot");
    char light[32] = "";
    if (!hotSpot || !hotSpot->FindLabelByKey("light", light, sizeof light))
        return 0;
    return std::atoi(light);
}

int SwitchFor(int lamp) {
    for (int k = 1; k <= kSwitches; ++k)
        if (LampOf(k) == lamp)
            return k;
    return 0;
}

bool Shown(const std::string& label) {
    CObj* object = FindLabelled(label);
    return object && object->IsVisible() && object->m_fAlpha > 0.5f;
}

// The lamps alight, by number.
std::vector<int> LitLamps() {
    std::vector<int> lit;
    for (int lamp = 1; lamp <= kSwitches; ++lamp)
        if (Shown(std::to_string(lamp) + "_light"))
            lit.push_back(lamp);
    return lit;
}

// The switches whose lever stands in the on position, with the green lamp lit and the red one out.
std::vector<int> SwitchesOn() {
    std::vector<int> on;
    for (int k = 1; k <= kSwitches; ++k) {
        const std::string n = std::to_string(k);
        const bool leverOn = Shown(n + "_switch_left") && !Shown(n + "_switch_right");
        const bool lampsOn = Shown(n + "_green_on") && !Shown(n + "_red_on");
        if (leverOn && lampsOn)
            on.push_back(k);
        else if (leverOn || lampsOn || !Shown(n + "_switch_right") || !Shown(n + "_red_on"))
            on.push_back(-k); // a switch shown half on, half off
    }
    return on;
}

// The board takes input and no lamp or lever is still fading.
bool Settled() {
    if (!InWires())
        return false;
    for (int k = 1; k <= kSwitches; ++k)
        for (const char* part : {"_light", "_green_on", "_red_on", "_switch_left", "_switch_right"}) {
            CObj* object = FindLabelled(std::to_string(k) + part);
            if (!object || object->m_bFadeActive)
                return false;
        }
    return true;
}

std::vector<int> Lamps(int from, int to) {
    std::vector<int> lamps;
    for (int lamp = from; lamp <= to; ++lamp)
        lamps.push_back(lamp);
    return lamps;
}

// The switch of each lamp (by lamp number, from 1), read from the board while it is open.
using Wiring = std::vector<int>;

Wiring ReadWiring() {
    Wiring wiring(kSwitches + 1, 0);
    for (int lamp = 1; lamp <= kSwitches; ++lamp)
        wiring[size_t(lamp)] = SwitchFor(lamp);
    return wiring;
}

// The switches the lamps are wired to, by number.
std::vector<int> SwitchesFor(const Wiring& wiring, const std::vector<int>& lamps) {
    std::vector<int> switches;
    for (int lamp : lamps)
        switches.push_back(wiring[size_t(lamp)]);
    std::sort(switches.begin(), switches.end());
    return switches;
}

void Throw(PlayScript& script, const std::string& what, int lamp) {
    script.Then(what, Settled, [lamp](SteppedWindow& w) {
        ClickAt(w, CentreOf(Find("hs_switch_" + std::to_string(SwitchFor(lamp)))));
    });
}

void ThrowInOrder(PlayScript& script, int from, int to) {
    for (int lamp = from; lamp <= to; ++lamp)
        Throw(script, "throws the switch of lamp " + std::to_string(lamp), lamp);
}

void ReadTheWires(PlayScript& script, Wiring& wiring) {
    script.Then("follows the wires", [&wiring] {
        wiring = ReadWiring();
        return true;
    });
}

class WiresInTheHall : public PuzzleHall {};

} // namespace

// Every lamp is wired to a switch of its own. A switch out of turn drops the lit ones back one by one, each
// with its click; then the switches thrown in the order of their lamps win once, with the bar shown. The win
// stays once while the player goes on throwing switches and presses the bar's button where the skip was (a
// won game has nothing to skip: the bar offers its lamp); the hall then shows the board solved.
TEST_F(WiresInTheHall, ThrownInTheOrderOfTheLampsItWinsOnce) {
    PlayScript script;
    std::vector<int> litBeforeTheSlip, onBeforeTheSlip, litAfterTheSlip, onAfterTheSlip;
    int dropsBeforeTheSlip = -1, dropsAfterTheSlip = -1;
    WinSeen won;
    bool sealShown = false;
    std::vector<int> litAtTheEnd, onAtTheEnd;
    BarAfterTheWin bar;
    Wiring wiring;
    int countAtTheEnd = -1;
    ReachHall(script);
    OpenPuzzle(script, "wires");
    ReadTheWires(script, wiring);
    script.Then("every switch off", [&] { return Settled() && LitLamps().empty() && SwitchesOn().empty(); });
    ThrowInOrder(script, 1, 3);
    script.Then("three lamps lit", [&] {
        litBeforeTheSlip = LitLamps();
        onBeforeTheSlip = SwitchesOn();
        dropsBeforeTheSlip = Plays(kDropSound);
        return Settled();
    });
    Throw(script, "throws the switch of lamp 5 out of turn", 5);
    script.Then(
        "every switch drops back",
        [&] { return Settled() && Idle() && LitLamps().empty() && SwitchesOn().empty(); }, nullptr, 200);
    script.Then("the board after the slip", [&] {
        litAfterTheSlip = LitLamps();
        onAfterTheSlip = SwitchesOn();
        dropsAfterTheSlip = Plays(kDropSound);
        return true;
    });
    ThrowInOrder(script, 1, kSwitches);
    script.Then("the win", [&] {
        if (!Settled())
            return false;
        won = SeeWin("puz_wires");
        return true;
    });
    for (int lamp : {3, 8, 1})
        Throw(script, "goes on throwing switches", lamp);
    PressTheBarAfterTheWin(script, bar);
    script.Then("the board stays solved", [&] {
        countAtTheEnd = Tag("puzzles_solved");
        litAtTheEnd = LitLamps();
        onAtTheEnd = SwitchesOn();
        return Settled();
    });
    LeaveForTheHall(script, "wires", sealShown);

    ASSERT_TRUE(Run(script));
    std::vector<int> switches(wiring.begin() + 1, wiring.end());
    EXPECT_NE(switches, Lamps(1, kSwitches)) << "the wires cross: the order is not simply left to right";
    std::sort(switches.begin(), switches.end());
    EXPECT_EQ(switches, Lamps(1, kSwitches)) << "every lamp has a switch of its own";
    EXPECT_EQ(litBeforeTheSlip, Lamps(1, 3));
    EXPECT_EQ(onBeforeTheSlip, SwitchesFor(wiring, Lamps(1, 3)));
    EXPECT_EQ(dropsBeforeTheSlip, 0);
    EXPECT_EQ(dropsAfterTheSlip, 4) << "the three lit switches and the one thrown out of turn";
    ExpectOneWin(won);
    EXPECT_EQ(Plays(kWinSound), 1) << "after the throws and the press of the bar";
    EXPECT_EQ(Plays(kDropSound), 4) << "no throw after the win drops anything";
    EXPECT_EQ(litAtTheEnd, Lamps(1, kSwitches));
    EXPECT_EQ(onAtTheEnd, Lamps(1, kSwitches));
    ExpectNothingToSkip(bar);
    EXPECT_EQ(countAtTheEnd, 1) << "the node event ran once";
    EXPECT_TRUE(sealShown);
    EXPECT_TRUE(SavedBlockCleared()) << "a won board keeps no block";
}

// A full meter skips the board with two lamps lit: it ends solved. Across a restart the hall keeps it
// solved, and the board, opened again, starts with every switch off.
TEST_F(WiresInTheHall, SkippedWithAFullMeterEndsSolved) {
    PlayScript script;
    WinSeen skipped;
    ReachHall(script);
    OpenPuzzle(script, "wires");
    ThrowInOrder(script, 1, 2);
    ChargeSkip(script);
    PressSkip(script);
    script.Then("the board is won", [&] {
        if (!InWires() || Tag("puz_wires") != 1)
            return false;
        skipped = SeeWin("puz_wires");
        return true;
    });
    ASSERT_TRUE(Run(script));
    ExpectOneWin(skipped);

    PlayScript again;
    bool sealShown = false;
    std::vector<int> lit = {-1}, on = {-1};
    ComeBackAfterTheWin(again, "wires", sealShown);
    again.Then("the board, afresh", [&] {
        lit = LitLamps();
        on = SwitchesOn();
        return Settled();
    });
    ASSERT_TRUE(Run(again));
    EXPECT_TRUE(sealShown);
    EXPECT_TRUE(lit.empty());
    EXPECT_TRUE(on.empty());
}

// The player quits the whole program with the board open: at once, with three lamps lit, and just after a
// switch out of turn (the model has dropped back while the levers still fall). The profile on disk holds
// the board as the game sees it; started again, the board shows it at once and takes the next switch in turn.
TEST_F(WiresInTheHall, QuitWithTheBoardOpenAndFindItAsLeft) {
    struct Visit {
        const char* what;
        std::vector<int> lamps; // thrown in this order
        std::vector<int> litAfter;
    };
    const Visit visits[] = {
        {"left as soon as opened", {}, {}},
        {"three lamps lit", {1, 2, 3}, {1, 2, 3}},
        {"a switch out of turn as it quits", {1, 2, 6}, {}},
    };
    for (const Visit& visit : visits) {
        SCOPED_TRACE(visit.what);
        PlayScript script;
        Wiring wiring;
        ReachHall(script);
        OpenPuzzle(script, "wires");
        ReadTheWires(script, wiring);
        for (size_t i = 0; i < visit.lamps.size(); ++i)
            Throw(script, "throws a switch", visit.lamps[i]);
        script.After(3, "quits");
        ASSERT_TRUE(Run(script));
        // The on flags of the eight switches, then the lamp next in turn (int32, little-endian).
        const int expected = int(visit.litAfter.size()) + 1;
        std::vector<uint8_t> layout(kSwitches + 4, 0);
        for (int k : SwitchesFor(wiring, visit.litAfter))
            layout[size_t(k - 1)] = 1;
        layout[kSwitches] = uint8_t(expected);
        std::vector<uint8_t> block = SavedBlock();
        block.resize(layout.size());
        EXPECT_EQ(block, layout);

        PlayScript again;
        std::vector<int> litOnArrival = {-1}, onOnArrival = {-1}, litAfterThrow;
        const int wrongThrowsBefore = Plays(kDropSound);
        int wrongThrows = -1;
        ReachHall(again);
        OpenPuzzle(again, "wires");
        again.Then("the board at once", [&] {
            litOnArrival = LitLamps();
            onOnArrival = SwitchesOn();
            return Settled();
        });
        Throw(again, "throws the next switch in turn", expected);
        again.Then("one more lamp", [&] {
            litAfterThrow = LitLamps();
            wrongThrows = Plays(kDropSound) - wrongThrowsBefore;
            return Settled() && Idle();
        });
        ASSERT_TRUE(Run(again));
        EXPECT_EQ(litOnArrival, visit.litAfter);
        EXPECT_EQ(onOnArrival, SwitchesFor(wiring, visit.litAfter));
        EXPECT_EQ(litAfterThrow, Lamps(1, expected));
        EXPECT_EQ(wrongThrows, 0);
    }
}
