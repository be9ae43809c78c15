#include "PuzzleHall.h"

#include "core/InventoryItem.h"
#include "game/AppInventory.h"
#include "scene/Obj.h"
#include "support/SteppedWindow.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <queue>
#include <set>
#include <string>
#include <vector>

// The wheel, played in the hall of puzzles: numbered pieces stand on anchors joined by tracks. A click on an
// anchor picks its piece up and lights the empty anchors it can reach; a click on one of them sends it
// there along the tracks, through empty anchors only. Each piece must come home to the anchor of its number.
namespace {

// The anchors in the middle of the wheel, on the siding and at the top of the rim.
constexpr int kHub = 0, kSiding = 7, kTop = 1;

bool AtWheel() {
    return Ready("puzzle_wheel");
}

CObj* Anchor(int anchor) {
    return FindLabelled(std::to_string(anchor) + "_anchor");
}

CObj* Piece(int piece) {
    return FindLabelled(std::to_string(piece) + "_piece");
}

// The tracks and homes as the wheel shows them, read from the anchors' layout labels (the number first, the
// word after).
struct Layout {
    std::vector<int> home;                // by anchor: the piece that belongs there, 0 for none
    std::vector<std::vector<int>> tracks; // by anchor: the anchors a piece can hop to from there
};

Layout ReadLayout() {
    Layout layout;
    for (int n = 0; CObj* anchor = Anchor(n); ++n) {
        layout.home.push_back(0);
        layout.tracks.emplace_back();
        for (const ConditionPair& pair : anchor->m_labels) {
            const int number = std::atoi(pair.condition.c_str());
            if (pair.value == "type")
                layout.home.back() = number;
            else if (pair.value == "connect")
                layout.tracks.back().push_back(number);
        }
    }
    return layout;
}

// Which piece stands on each anchor, as the player sees it: the piece whose picture stands where the
// anchor's does. -1 for two pieces on one anchor.
using Board = std::vector<int>;

Board Standing(size_t anchors) {
    Board board(anchors, 0);
    for (int p = 1; CObj* piece = Piece(p); ++p)
        for (size_t a = 0; a < anchors; ++a) {
            CObj* anchor = Anchor(int(a));
            if (piece->m_vPos.x == anchor->m_vPos.x && piece->m_vPos.y == anchor->m_vPos.y)
                board[a] = board[a] ? -1 : p;
        }
    return board;
}

bool Home(const Layout& layout, const Board& board) {
    return board == layout.home;
}

// The empty anchors a piece on the anchor can reach, through empty anchors.
std::set<int> Reachable(const Layout& layout, const Board& board, int from) {
    std::set<int> reached;
    std::vector<int> open = {from};
    while (!open.empty()) {
        const int at = open.back();
        open.pop_back();
        for (int next : layout.tracks[size_t(at)])
            if (board[size_t(next)] == 0 && reached.insert(next).second)
                open.push_back(next);
    }
    return reached;
}

// The fewest moves home, each a piece sent from one anchor to another; none when the board is home or can
// never get there.
std::vector<std::pair<int, int>> MovesHome(const Layout& layout, const Board& start) {
    std::map<Board, std::pair<Board, std::pair<int, int>>> cameFrom;
    std::queue<Board> open;
    open.push(start);
    cameFrom[start] = {start, {-1, -1}};
    while (!open.empty()) {
        const Board board = open.front();
        open.pop();
        if (Home(layout, board)) {
            std::vector<std::pair<int, int>> moves;
            for (Board at = board; at != start; at = cameFrom[at].first)
                moves.push_back(cameFrom[at].second);
            std::reverse(moves.begin(), moves.end());
            return moves;
        }
        for (size_t from = 0; from < board.size(); ++from) {
            if (board[from] <= 0)
                continue;
            for (int to : Reachable(layout, board, int(from))) {
                Board next = board;
                std::swap(next[from], next[size_t(to)]);
                if (cameFrom.emplace(next, std::make_pair(board, std::make_pair(int(from), to))).second)
                    open.push(next);
            }
        }
    }
    return {};
}

bool CanReachHome(const Layout& layout, const Board& board) {
    return Home(layout, board) || !MovesHome(layout, board).empty();
}

// The wheel takes clicks, and no piece travels, grows or shrinks, and no anchor fades.
bool Settled() {
    if (!AtWheel())
        return false;
    for (int p = 1; CObj* piece = Piece(p); ++p)
        if (piece->m_bMoveActive || piece->m_bPathActive || piece->m_scaleTween[0].active)
            return false;
    for (int a = 0; CObj* anchor = Anchor(a); ++a)
        if (anchor->m_bFadeActive)
            return false;
    return true;
}

// The anchors lit as reachable.
std::set<int> Lit() {
    std::set<int> lit;
    for (int a = 0; CObj* anchor = Anchor(a); ++a)
        if (anchor->IsVisible() && anchor->m_fAlpha > 0.5f)
            lit.insert(a);
    return lit;
}

void ClickAnchor(SteppedWindow& w, int anchor) {
    ClickAt(w, CentreOf(Find("hs_anchor_" + std::to_string(anchor))));
}

// One move the player makes: picks the piece up, then clicks where it goes.
void Move(PlayScript& script, const std::string& what, int from, int to) {
    script.Then(what, Settled, [from](SteppedWindow& w) { ClickAnchor(w, from); })
        .Then("sends it on", AtWheel, [to](SteppedWindow& w) { ClickAnchor(w, to); });
}

// The player brings the pieces home one move at a time, working out the fewest moves from what the wheel
// shows. Remembers the last move made.
struct Player {
    Layout layout;
    int target = -1; // the anchor to click once a piece is picked up
    std::pair<int, int> lastMove{-1, -1};
    int moves = 0;
};

void SolveByHand(PlayScript& script, std::shared_ptr<Player> player) {
    script.Until(
        "brings every piece home",
        [player] {
            return player->target < 0 && Settled() &&
                   Home(player->layout, Standing(player->layout.home.size()));
        },
        [player] { return player->target >= 0 ? AtWheel() : Settled(); },
        [player](SteppedWindow& w) {
            if (player->target >= 0) {
                ClickAnchor(w, player->target);
                player->target = -1;
                return;
            }
            const Board board = Standing(player->layout.home.size());
            const auto moves = MovesHome(player->layout, board);
            if (moves.empty())
                return;
            const auto [from, to] = moves.front();
            ++player->moves;
            player->lastMove = moves.front();
            player->target = to;
            ClickAnchor(w, from);
        },
        6000);
}

void ReadTheWheel(PlayScript& script, std::shared_ptr<Player> player, Board& start) {
    script.Then("looks at the wheel", [player, &start] {
        player->layout = ReadLayout();
        start = Standing(player->layout.home.size());
        return Settled();
    });
}

// Takes the disc from beside the wheel, picks it up from the bar and puts it in its socket.
void PutTheDiscIn(PlayScript& script, bool& discShown) {
    script
        .Then("takes the disc", Settled,
              [](SteppedWindow& w) { ClickAt(w, CentreOf(FindLabelled("take_disc"))); })
        .Then(
            "the disc is in the bar",
            [] {
                ScreenPoint slot;
                auto* bar = dynamic_cast<CAppInventory*>(g_pInventory);
                return Settled() && bar && bar->GetFlightState() == 0 && SlotOf("disc", slot);
            },
            [](SteppedWindow& w) {
                ScreenPoint slot;
                SlotOf("disc", slot);
                ClickAt(w, slot);
            })
        .Then(
            "the disc is held", [] { return AtWheel() && g_pInventory->m_pHeldItem == BarItem("disc"); },
            [](SteppedWindow& w) { ClickAt(w, CentreOf(Find("hs_wheel_socket"))); })
        .Then("the disc sits in its socket", [&discShown] {
            discShown = Find("wheel_disc_in")->IsVisible();
            return Settled() && g_pInventory->IsItemUsed("disc");
        });
}

class WheelInTheHall : public PuzzleHall {};

} // namespace

// From its shuffle to every piece home by the player's clicks, with the bar shown: a piece picked up lights
// the anchors it can reach, and the move that brings the last piece home wins, once. The last move taken
// back and made again, a piece picked up and put down, and the bar's button where the skip was win nothing
// more (a won game has nothing to skip: the bar offers its lamp).
TEST_F(WheelInTheHall, BroughtHomeByThePlayersMovesItWinsOnce) {
    PlayScript script;
    auto player = std::make_shared<Player>();
    Board shuffled, atTheEnd;
    int countAtTheEnd = -1;
    WinSeen won;
    std::set<int> litWhenPicked;
    BarAfterTheWin bar;
    bool discShown = false;
    ReachHall(script);
    OpenPuzzle(script, "wheel");
    ReadTheWheel(script, player, shuffled);
    PutTheDiscIn(script, discShown);
    SolveByHand(script, player);
    SeeTheWin(script, "wheel", "puz_wheel", won);
    script.Then("takes the last move back", Settled,
                [player](SteppedWindow& w) { ClickAnchor(w, player->lastMove.second); });
    script.Then("...", AtWheel, [player](SteppedWindow& w) { ClickAnchor(w, player->lastMove.first); });
    script.Then("makes it again", Settled,
                [player](SteppedWindow& w) { ClickAnchor(w, player->lastMove.first); });
    script.Then("...", AtWheel, [player](SteppedWindow& w) { ClickAnchor(w, player->lastMove.second); });
    script.Then("picks up the top piece", Settled, [](SteppedWindow& w) { ClickAnchor(w, kTop); })
        .Then(
            "the anchors it can reach light up", [] { return Settled() && !Lit().empty(); },
            [&](SteppedWindow& w) {
                litWhenPicked = Lit();
                ClickAnchor(w, kTop); // and puts it down
            });
    PressTheBarAfterTheWin(script, bar);
    script.Then("the wheel stays solved", [&] {
        countAtTheEnd = Tag("puzzles_solved");
        atTheEnd = Standing(player->layout.home.size());
        return Settled();
    });

    ASSERT_TRUE(Run(script));
    EXPECT_FALSE(Home(player->layout, shuffled));
    EXPECT_TRUE(discShown);
    EXPECT_GT(player->moves, 0);
    EXPECT_EQ(litWhenPicked, (std::set<int>{kHub, kSiding})) << "its neighbours on the rim are taken";
    ExpectOneWin(won);
    EXPECT_EQ(atTheEnd, player->layout.home);
    EXPECT_EQ(Plays(kWinSound), 1) << "after the move back and again, the pick and the press of the bar";
    ExpectNothingToSkip(bar);
    EXPECT_EQ(countAtTheEnd, 1) << "the node event ran once";
    EXPECT_TRUE(SavedBlockCleared()) << "a solved wheel keeps no block";
}

// The skip is withheld until the wooden disc is in its socket: the player takes the disc from beside the
// wheel, picks it up from the bar and puts it in. Then a full meter skips the wheel, which ends solved
// wherever its pieces stand. The hall keeps it solved across a restart; the wheel, opened again, is shuffled
// afresh, with the disc still in its socket.
TEST_F(WheelInTheHall, SkippedWithAFullMeterOnceTheDiscIsIn) {
    PlayScript script;
    float chargeBeforeTheDisc = -1;
    WinSeen skipped;
    bool discShown = false;
    ReachHall(script);
    OpenPuzzle(script, "wheel");
    script
        .Then("waits a minute and a half before the disc is in", Settled,
              [](SteppedWindow& w) { w.SetFrameMilliseconds(500); })
        .After(200, "the time has passed", [&](SteppedWindow& w) {
            chargeBeforeTheDisc = g_pInventory->m_fSkipCharge;
            w.SetFrameMilliseconds(kFrameMilliseconds);
        });
    PutTheDiscIn(script, discShown);
    ChargeSkip(script);
    PressSkip(script);
    script.Then("the wheel is won", [&] {
        if (!AtWheel() || Tag("puz_wheel") != 1)
            return false;
        skipped = SeeWin("puz_wheel");
        return true;
    });
    ASSERT_TRUE(Run(script));
    EXPECT_EQ(chargeBeforeTheDisc, 0.0f) << "no skip before the disc is in";
    EXPECT_TRUE(discShown);
    ExpectOneWin(skipped);

    PlayScript again;
    bool sealShown = false, discStillIn = false, discLyingAbout = true;
    Layout layout;
    Board reopened;
    ComeBackAfterTheWin(again, "wheel", sealShown);
    again.Then("the wheel, shuffled afresh", [&] {
        layout = ReadLayout();
        reopened = Standing(layout.home.size());
        discStillIn = Find("wheel_disc_in")->IsVisible();
        discLyingAbout = FindLabelled("take_disc")->IsVisible();
        return Settled();
    });
    ASSERT_TRUE(Run(again));
    EXPECT_TRUE(sealShown);
    EXPECT_FALSE(Home(layout, reopened));
    EXPECT_TRUE(discStillIn);
    EXPECT_FALSE(discLyingAbout);
}

// The player quits the whole program with the wheel open: at once, and while a piece travels two hops to
// the siding. The profile on disk holds the pieces where the moves put them; started again, the game shows
// them there at once, the travelling piece on the siding.
TEST_F(WheelInTheHall, QuitWithTheWheelOpenAndFindItAsLeft) {
    struct Visit {
        const char* what;
        bool sendsToTheSiding;
    };
    const Visit visits[] = {{"left as soon as opened", false}, {"a piece on its way to the siding", true}};
    for (const Visit& visit : visits) {
        SCOPED_TRACE(visit.what);
        PlayScript script;
        auto player = std::make_shared<Player>();
        Board start;
        bool travellingAsItQuits = false;
        ReachHall(script);
        OpenPuzzle(script, "wheel");
        ReadTheWheel(script, player, start);
        if (visit.sendsToTheSiding)
            Move(script, "sends the top piece to the siding", kTop, kSiding);
        script.After(3, "quits", [&](SteppedWindow&) {
            for (int p = 1; CObj* piece = Piece(p); ++p)
                travellingAsItQuits = travellingAsItQuits || piece->m_bMoveActive || piece->m_bPathActive;
        });
        ASSERT_TRUE(Run(script));
        EXPECT_EQ(travellingAsItQuits, visit.sendsToTheSiding);
        ASSERT_EQ(start[kHub], 0);
        ASSERT_EQ(start[kSiding], 0);
        Board left = start;
        if (visit.sendsToTheSiding)
            std::swap(left[kTop], left[kSiding]);
        // A byte per anchor: the number of the piece standing there, 0 for none.
        std::vector<uint8_t> block = SavedBlock();
        EXPECT_EQ(Board(block.begin(), block.begin() + std::ptrdiff_t(left.size())), left);

        PlayScript again;
        Board found;
        ReachHall(again);
        OpenPuzzle(again, "wheel");
        again.Then("the wheel as left", [&] {
            found = Standing(left.size());
            return Settled();
        });
        ASSERT_TRUE(Run(again));
        EXPECT_EQ(found, left);
    }
}

// Every start seeds the random numbers from the clock. Over many seeds the wheel never starts with every
// piece home, every piece stands on an anchor of its own, and the pieces can always be brought home.
TEST_F(WheelInTheHall, OverManySeedsTheWheelStartsShuffledAndSolvable) {
    PlayScript first;
    ReachHall(first);
    ASSERT_TRUE(Run(first));
    KeepSaves();
    std::set<Board> seen;
    for (uint32_t seed = 0; seed < 12; ++seed) {
        SCOPED_TRACE(seed);
        RestoreSaves();
        PlayScript script;
        auto player = std::make_shared<Player>();
        Board start;
        ReachHall(script);
        OpenPuzzle(script, "wheel");
        ReadTheWheel(script, player, start);
        ASSERT_TRUE(Run(script, kStartClock + 7919 * seed));
        Board pieces = start;
        std::sort(pieces.begin(), pieces.end());
        Board each = player->layout.home;
        std::sort(each.begin(), each.end());
        EXPECT_EQ(pieces, each) << "every piece once, on an anchor of its own";
        EXPECT_FALSE(Home(player->layout, start));
        EXPECT_TRUE(CanReachHome(player->layout, start));
        seen.insert(start);
    }
    EXPECT_GE(seen.size(), 10u) << "the seeds shuffle in many ways";
}
