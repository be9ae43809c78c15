#include "PuzzleHall.h"

#include "core/EventLoop.h"
#include "scene/Obj.h"
#include "scene/ObjectTable.h"
#include "scene/Puzzle.h"
#include "support/SteppedWindow.h"

#include <iterator>
#include <string>
#include <vector>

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

// The columns of the game's 1366-wide picture that a 4:3 display shows in full screen.
constexpr int kMiddleLeft = 171, kMiddleRight = 1195;

// What the player may click: a pickable object with an action, a label or a cursor.
bool Clickable(CObj& object) {
    return !object.m_bNotPickable &&
           (object.GetDefaultAction() || !object.m_actions.empty() || object.GetDefaultLabel() ||
            !object.m_labels.empty() || object.m_nDefaultCursor != 0 || !object.m_cursors.empty());
}

// Where a click reaches the object on the screen: its hit rectangle, its polygon's bounds, or its picture.
RECT HitArea(CObj& object) {
    RECT area = object.m_rcHit;
    if (object.HasPolygon())
        object.GetPolygonBounds(&area);
    else if (area.right <= area.left)
        area = object.PictureRect();
    return area;
}

// The current scene's clickable objects, and the banner of a solved game, that reach beyond the middle
// columns: each as its name and its left and right edges.
std::vector<std::string> BeyondTheMiddle() {
    std::vector<std::string> beyond;
    for (CObj* object : g_pCurrentScene->GetObjects()->Objects()) {
        const bool banner = std::string(object->GetName()).find("solved_banner") != std::string::npos;
        if (!banner && !Clickable(*object))
            continue;
        const RECT area = banner ? object->PictureRect() : HitArea(*object);
        if (area.left < kMiddleLeft || area.right > kMiddleRight)
            beyond.push_back(std::string(object->GetName()) + " at x " + std::to_string(area.left) + ".." +
                             std::to_string(area.right));
    }
    return beyond;
}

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

// On a display narrower than 16:9 full screen shows only the middle 1024 columns of the picture. The hall and
// each of the sixteen games, as the player first opens them, put everything to click there (the cabinets,
// the way back, the pieces the games place on their boards and the buttons), and the banner a won game shows.
TEST_F(HallOfPuzzles, EverythingToClickLiesInTheMiddleColumns) {
    PlayScript script;
    std::vector<std::string> beyond[kGameCount + 1];
    bool sealShown = false;
    ReachHall(script);
    script.Then("the hall", [&] {
        beyond[kGameCount] = BeyondTheMiddle();
        return true;
    });
    for (int i = 0; i < kGameCount; ++i) {
        const std::string game = kGames[i].name;
        std::vector<std::string>& found = beyond[i];
        OpenPuzzleAsLeft(script, game);
        script.Then("the " + game + " as it starts", [&found] {
            found = BeyondTheMiddle();
            return true;
        });
        LeaveForTheHall(script, game, sealShown);
    }

    ASSERT_TRUE(Run(script));
    EXPECT_EQ(beyond[kGameCount], std::vector<std::string>{}) << "the hall";
    for (int i = 0; i < kGameCount; ++i)
        EXPECT_EQ(beyond[i], std::vector<std::string>{}) << kGames[i].name;
}
