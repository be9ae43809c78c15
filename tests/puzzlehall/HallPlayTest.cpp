#include "PuzzleHall.h"

#include "core/EventLoop.h"
#include "scene/Puzzle.h"
#include "support/SteppedWindow.h"

#include <iterator>
#include <string>

// The hall of puzzles as a whole: the sixteen games as the hall counts their wins.
namespace {

struct Game {
    const char* name; // its cabinet, hs_place_<name>, opens the scene puzzle_<name>
    const char* tag;  // the overlay word: the game's node tag and its win event
};
const Game kGames[] = {
    {"bottles", "puz_bar"},       {"chest", "puz_chest"},         {"clock", "puz_clock"},
    {"darts", "puz_darts"},       {"doorlock", "puz_doorlock"},   {"gate", "puz_gate"},
    {"hours", "puz_hour"},        {"paintings", "puz_paintings"}, {"tiles", "puz_tiles"},
    {"packing", "puz_pack"},      {"stacking", "puz_stack"},      {"pool", "puz_pool"},
    {"suitcase", "puz_suitcase"}, {"watch", "puz_watch"},         {"wheel", "puz_wheel"},
    {"wires", "puz_wires"},
};
constexpr int kGameCount = int(std::size(kGames));

class HallOfPuzzles : public PuzzleHall {};

} // namespace

// Each of the sixteen games is opened from its cabinet and won, in the hall's order; then each is opened and
// won again. The game's own "skip" command wins it, as the bar's skip does (each game's play test wins it by
// the player's moves). Every win sets the game's tag and shows the banner, and the hall shows the cabinet
// sealed; the first win of each game counts it, so the count climbs to sixteen, and the second counts
// nothing.
TEST_F(HallOfPuzzles, EachGameCountsOnceHoweverOftenItIsWon) {
    constexpr int kRounds = 2;
    PlayScript script;
    WinSeen seen[kRounds][kGameCount];
    bool sealed[kRounds][kGameCount] = {};
    ReachHall(script);
    for (int round = 0; round < kRounds; ++round)
        for (int i = 0; i < kGameCount; ++i) {
            const Game game = kGames[i];
            const std::string scene = std::string("puzzle_") + game.name;
            WinSeen& win = seen[round][i];
            script
                .Then(
                    std::string("opens the ") + game.name, [] { return Ready("hall_puzzles"); },
                    [game](SteppedWindow& w) {
                        ClickAt(w, CentreOf(Find(std::string("hs_place_") + game.name)));
                    })
                .Then(
                    "its close-up", [scene] { return Ready(scene.c_str()) && g_pCurrentScene->GetPuzzle(); },
                    [](SteppedWindow&) { g_pEventLoop->RunScript("skip", nullptr); })
                .Then(std::string("the ") + game.name + " won", [this, scene, game, &win] {
                    if (!Ready(scene.c_str()) || !g_pCurrentScene->GetPuzzle()->IsSolved())
                        return false;
                    win = SeeWin(game.tag);
                    return true;
                });
            LeaveForTheHall(script, game.name, sealed[round][i]);
        }

    ASSERT_TRUE(Run(script));
    for (int round = 0; round < kRounds; ++round)
        for (int i = 0; i < kGameCount; ++i) {
            SCOPED_TRACE(std::string(kGames[i].name) + ", time " + std::to_string(round + 1));
            const WinSeen& win = seen[round][i];
            EXPECT_EQ(win.tag, 1);
            EXPECT_EQ(win.solved, round == 0 ? i + 1 : kGameCount) << "the solved puzzles counted";
            EXPECT_TRUE(win.banner);
            EXPECT_TRUE(sealed[round][i]);
        }
}
