#include "LuggageRoom.h"

#include "core/NodeInfo.h"
#include "core/ProfileRecord.h"
#include "scene/Obj.h"
#include "ui/Inventory.h"

#include "support/GameLooks.h"
#include "support/InterpreterLog.h"
#include "support/ObjectWriter.h"
#include "support/SceneWriter.h"
#include "support/SteppedWindow.h"
#include "support/TestGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Tag and item indices: the rows of the tables below, in order.
enum Tag { kSeen, kOpened, kDoorOpen, kTally };
enum Item { kGem, kCoin, kRing };
constexpr int kUsedUp = 99;

// A vault that shows the bar. Its first entry gives a ring and asks whether the player wants tips; the chest
// gives a gem and a coin and counts itself in the tally through a node event; the gem opens the door, which
// counts too. Every script takes several commands and frames, so a quit can fall between any two of them.
void AddVault(TestGame& game) {
    game.AddTable("tags", "tags\tname\n0\tseen\n0\topened\n0\tdoor_open\n0\ttally\n");
    game.AddTable("inventory", "inventory\tname\ttext\tparts\n"
                               "1\tgem\tA gem\t1\n1\tcoin\tA coin\t1\n1\tring\tA ring\t1\n");
    game.AddTable("events", "events\tscript\nchest_counted\twait .2, tag tally +1\n");
    for (const char* item : {"gem", "coin", "ring"})
        game.AddImage(std::string("inventory\\") + item + ".png", 64, 64);
    game.AddBar();

    ObjectRecord chest;
    chest.name = "chest";
    chest.left = 300, chest.top = 200, chest.right = 500, chest.bottom = 400;
    chest.visibleIf = "!tag opened";
    chest.action = "tag opened, take gem, wait .3, take coin, event chest_counted";
    ObjectRecord door;
    door.name = "door";
    door.left = 800, door.top = 200, door.right = 1000, door.bottom = 400;
    door.actions = {{"using gem", "use gem, tag door_open, tag tally +1"}};
    game.AddScene("room_vault",
                  SceneWriter()
                      .Scen(ScenePathOf("room_vault"))
                      .Show(1)
                      .Evnt({{"!tag seen", "tag seen, wait .3, take ring, scene open ui_yesno asktutorial"}})
                      .Object(ObjectWriter::HotSpot(chest))
                      .Object(ObjectWriter::HotSpot(door))
                      .Done()
                      .Bytes());
    ObjectRecord yes;
    yes.name = "yes";
    yes.left = 500, yes.top = 500, yes.right = 600, yes.bottom = 550, yes.z = 20;
    yes.action = "action yes";
    game.AddScene("ui_yesno", SceneWriter()
                                  .Scen(ScenePathOf("ui_yesno"))
                                  .Puzz("ui_yesno")
                                  .Object(ObjectWriter::HotSpot(yes))
                                  .Done()
                                  .Bytes());
}

// What a saved profile holds of the vault's progress.
struct Progress {
    int seen, tips, opened, doorOpen, tally;
    int gem, coin, ring; // item states: 0 never taken, a place in the bar, or used up
};

Progress Read(const ProfileRecord& p) {
    return {p.tags[kSeen],  p.tutorial,         p.tags[kOpened],     p.tags[kDoorOpen],
            p.tags[kTally], p.itemStates[kGem], p.itemStates[kCoin], p.itemStates[kRing]};
}

std::string Describe(const Progress& p) {
    return "seen " + std::to_string(p.seen) + ", tips " + std::to_string(p.tips) + ", opened " +
           std::to_string(p.opened) + ", door " + std::to_string(p.doorOpen) + ", tally " +
           std::to_string(p.tally) + ", gem " + std::to_string(p.gem) + ", coin " + std::to_string(p.coin) +
           ", ring " + std::to_string(p.ring);
}

// Each script gave all it gives or nothing, and nothing twice.
void ExpectWhole(const Progress& p, const std::string& when) {
    SCOPED_TRACE(when + ": " + Describe(p));
    EXPECT_EQ(p.seen != 0, p.ring != 0) << "the first entry's script is half saved";
    EXPECT_EQ(p.seen != 0, p.tips != 0) << "the first entry's question is lost";
    EXPECT_EQ(p.opened != 0, p.coin != 0) << "the chest's script is half saved";
    EXPECT_EQ(p.opened != 0, p.gem != 0) << "the chest's script is half saved";
    EXPECT_EQ(p.doorOpen != 0, p.gem == kUsedUp) << "the door's script is half saved";
    EXPECT_EQ(p.tally, (p.opened ? 1 : 0) + (p.doorOpen ? 1 : 0)) << "a count is lost or doubled";
}

enum class Goal { Chest, Door };

bool Tagged(const char* tag) {
    return g_pNodeInfo && g_pNodeInfo->GetNodeTag(tag) > 0;
}

// One session in the vault, from the start of the game: once the vault takes input, the player does what the
// goal needs next (the chest while it is closed; then, for the door, the gem from the bar onto the door).
// With a quit point, the window closes once that many commands of the main interpreter have started (0: at
// once); otherwise, and in any case, a few frames after the goal is reached. True when the goal was reached
// before the quit.
bool PlaySession(TestGame& game, Goal goal, int quitAfterCommands = -1) {
    InterpreterLog log;
    bool reached = false;
    int framesSinceReached = 0;
    game.Run([&](SteppedWindow& w) {
        // Long frames: the fades and flights between the commands need not be watched closely.
        w.SetFrameMilliseconds(50);
        if (quitAfterCommands >= 0 && log.Started().size() >= size_t(quitAfterCommands))
            return true;
        if (w.Frames() > 2000)
            return true;
        if (Ready("ui_yesno")) {
            ClickAt(w, CentreOf(Find("yes")));
            return false;
        }
        if (!Ready("room_vault") || !g_pInventory)
            return false;
        CObj* chest = Find("chest");
        reached = reached || (goal == Goal::Chest ? Tagged("opened") : Tagged("door_open"));
        if (reached)
            return ++framesSinceReached > 3;
        ScreenPoint point;
        if (chest->IsVisible())
            point = CentreOf(chest);
        else if (g_pInventory->m_pHeldItem)
            point = CentreOf(Find("door"));
        else if (!SlotOf("gem", point))
            return false;
        ClickAt(w, point);
        return false;
    });
    return reached;
}

// The player quits at every command boundary of one of the vault's scripts and starts again: what was saved
// holds each script whole or not at all, and the player can always finish, with every item and every count
// exactly once. The chest's goal takes in the first entry's script too.
void QuitAtEveryCommandOf(Goal goal) {
    for (int quitAt = 0;; ++quitAt) {
        SCOPED_TRACE("quit after " + std::to_string(quitAt) + " commands");
        TestGame game("room_vault");
        AddVault(game);
        game.AddPlayer("Ann");
        if (goal == Goal::Door) {
            ASSERT_TRUE(PlaySession(game, Goal::Chest));
        }

        const bool reachedBeforeQuit = PlaySession(game, goal, quitAt);
        ExpectWhole(Read(game.SavedProfile()), "saved at the quit");

        ASSERT_TRUE(PlaySession(game, Goal::Chest));
        ASSERT_TRUE(PlaySession(game, Goal::Door));
        const Progress end = Read(game.SavedProfile());
        ExpectWhole(end, "at the end");
        EXPECT_EQ(end.tally, 2);
        EXPECT_EQ(end.gem, kUsedUp);
        EXPECT_NE(end.coin, 0);
        EXPECT_NE(end.ring, 0);
        if (::testing::Test::HasFailure() || reachedBeforeQuit)
            return;
    }
}

} // namespace

TEST(ProgressAtQuitEndToEnd, AQuitInTheFirstEntryOrTheChestsScriptNeitherLosesNorDoublesProgress) {
    QuitAtEveryCommandOf(Goal::Chest);
}

TEST(ProgressAtQuitEndToEnd, AQuitInTheDoorsScriptOrItsFadeNeitherLosesNorDoublesProgress) {
    QuitAtEveryCommandOf(Goal::Door);
}

// The player skips the stacking game with a full meter, and quits while its win's script still runs. The win
// is taken back whole: no count, and the skip meter is full again; the next time, the skip wins it once.
TEST(ProgressAtQuitEndToEnd, ASkipWhoseWinAQuitCutsOffIsThePlayersAgain) {
    TestGame game("room_luggage");
    ObjectRecord skipper;
    skipper.name = "skipper";
    skipper.left = 20, skipper.top = 600, skipper.right = 80, skipper.bottom = 660;
    skipper.action = "skip";
    luggage::AddRoom(game, {ObjectWriter::HotSpot(skipper)});
    game.AddTable("tags", "tags\tname\n0\tpuz_stack\n0\tsolved\n");
    game.AddTable("events", "events\tscript\npuz_stack\twait .5, tag solved +1\n");
    game.AddPlayer("Ann").skipCharge = 90;

    auto skipAndQuit = [&](bool quitInTheWin) {
        bool skipped = false;
        game.Run([&](SteppedWindow& w) {
            if (skipped) // in the win's wait, or once it is over
                return quitInTheWin || Tagged("solved") || w.Frames() > 2000;
            if (!luggage::ReadyStack())
                return w.Frames() > 2000;
            skipped = true;
            ClickAt(w, CentreOf(Find("skipper")));
            return false;
        });
        return skipped;
    };

    ASSERT_TRUE(skipAndQuit(true));
    ProfileRecord saved = game.SavedProfile();
    EXPECT_EQ(saved.tags[0], 0) << "the win stays taken back";
    EXPECT_EQ(saved.tags[1], 0);
    EXPECT_EQ(saved.skipCharge, 90) << "the skip the taken-back win used up";

    ASSERT_TRUE(skipAndQuit(false));
    saved = game.SavedProfile();
    EXPECT_EQ(saved.tags[0], 1);
    EXPECT_EQ(saved.tags[1], 1);
    EXPECT_EQ(saved.skipCharge, 0);
}
