#include "LuggageRoom.h"

#include "core/EventLoop.h"
#include "core/NodeInfo.h"
#include "core/ProfileRecord.h"
#include "core/State.h"
#include "game/AppInventory.h"
#include "platform/Display.h"
#include "platform/FontManager.h"
#include "scene/Obj.h"
#include "scene/Scene.h"
#include "sys/Device.h"
#include "ui/Interface.h"
#include "ui/Inventory.h"
#include "ui/Journal.h"
#include "ui/Movie.h"

#include "support/GameLooks.h"
#include "support/PlayScript.h"
#include "support/SampleGame.h"
#include "support/SampleGameCopy.h"
#include "support/SamplePlay.h"
#include "support/SteppedWindow.h"
#include "support/TestGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace luggage;

// In a room that shows the bar, the player picks a piece of the stacking game up and puts it down on the
// board with two clicks: the bar keeps only the presses on itself while the piece is carried.
TEST(BarAndOverlayEndToEnd, APieceCarriedOverABarSceneIsPutDownByTheNextClick) {
    TestGame game("room_luggage");
    AddRoom(game);

    enum Stage { Entering, PickedUp, OnBar, OverBoard, PutDown, Done } stage = Entering;
    bool heldAfterPickUp = false, heldAfterBarClick = false, heldAtEnd = true;
    size_t placed = 0;
    int waited = 0;
    game.Run([&](SteppedWindow& w) {
        CAppPuzzleStack* stack = ReadyStack();
        switch (stage) {
            case Entering:
                if (!stack)
                    return false;
                ClickPiece(w, 2);
                stage = PickedUp;
                return false;
            case PickedUp:
                heldAfterPickUp = stack->GetHeld() == &stack->GetPiece(2);
                w.Click(683, 720); // on the bar: the bar takes it, the piece stays carried
                stage = OnBar;
                return false;
            case OnBar:
                heldAfterBarClick = stack->GetHeld() == &stack->GetPiece(2);
                CarryOver(w, 2, 0, 0);
                stage = OverBoard;
                return false;
            case OverBoard:
                ClickCell(w, 2, 0, 0);
                stage = PutDown;
                return false;
            case PutDown:
                if (++waited < 3)
                    return false;
                heldAtEnd = stack->GetHeld() != nullptr;
                placed = stack->GetGrid().placed.size();
                stage = Done;
                return true;
            case Done:
                return true;
        }
        return true;
    });

    ASSERT_EQ(stage, Done) << "the room never opened";
    EXPECT_TRUE(heldAfterPickUp);
    EXPECT_TRUE(heldAfterBarClick);
    EXPECT_FALSE(heldAtEnd) << "the press outside the bar never reached the game";
    EXPECT_EQ(placed, 1u);
}

namespace {

std::vector<uint8_t> Spot(const char* name, int left, int top, int right, int bottom, const char* action) {
    ObjectRecord spot;
    spot.name = name;
    spot.left = left, spot.top = top, spot.right = right, spot.bottom = bottom;
    spot.action = action;
    spot.defaultCursor = 1;
    return ObjectWriter::HotSpot(spot);
}

// "room_hall", which shows the bar, and its drawer at (400,200)-(600,400), which opens the close-up
// "closeup_drawer" with the given objects.
void AddHallAndDrawer(TestGame& game, int16_t drawerShowsBar,
                      const std::vector<std::vector<uint8_t>>& inDrawer) {
    game.AddScene("room_hall", SceneWriter()
                                   .Scen(ScenePathOf("room_hall"))
                                   .Show(1)
                                   .Object(Spot("drawer", 400, 200, 600, 400, "scene open closeup_drawer"))
                                   .Done()
                                   .Bytes());
    SceneWriter drawer;
    drawer.Scen(ScenePathOf("closeup_drawer")).Show(drawerShowsBar);
    for (const std::vector<uint8_t>& object : inDrawer)
        drawer.Object(object);
    game.AddScene("closeup_drawer", drawer.Done().Bytes());
}

bool Shown(const char* name) {
    CObj* object = Find(name);
    return object && object->IsVisible();
}

} // namespace

// A close-up that does not show the bar gives an item: its take ends there, the script after it runs, and
// the close-up takes clicks again. The item is in the bar back in the room.
TEST(BarAndOverlayEndToEnd, ATakeInACloseUpWithoutTheBarEndsAndTheGameGoesOn) {
    TestGame game("room_hall");
    game.AddBar();
    game.AddTable("inventory", "inventory\n0\tkey\tA key\n");
    game.AddImage("inventory\\key.png", 256, 260);
    AddHallAndDrawer(game, 0,
                     {Spot("key", 600, 300, 700, 400, "take key, hide this"),
                      Spot("shut", 100, 100, 200, 200, "scene close")});

    enum Stage { Entering, Opening, Taking, Closing, Done } stage = Entering;
    int frames = 0;
    game.Run([&](SteppedWindow& w) {
        ++frames;
        switch (stage) {
            case Entering:
                if (!Ready("room_hall"))
                    return false;
                w.Click(500, 300);
                stage = Opening;
                frames = 0;
                return false;
            case Opening:
                if (!Ready("closeup_drawer"))
                    return frames > 180;
                w.Click(650, 350);
                stage = Taking;
                frames = 0;
                return false;
            case Taking:
                if (Shown("key") || !Idle())
                    return frames > 600; // a flight to the bar lasts about three seconds
                w.Click(150, 150);
                stage = Closing;
                frames = 0;
                return false;
            case Closing:
                if (!Ready("room_hall"))
                    return frames > 180;
                stage = Done;
                return true;
            case Done:
                return true;
        }
        return true;
    });
    ASSERT_NE(stage, Entering) << "the room never opened";
    ASSERT_NE(stage, Opening) << "the close-up never opened";
    ASSERT_NE(stage, Taking) << "the take never ended, or the close-up took no click after it";
    EXPECT_EQ(stage, Done) << "the close-up never closed";
}

// A saved player uses an item of the bar, and the window closes while it fades out of its place. The
// game starts again with the item used up and the items after it moved up: none comes back, no place is
// empty.
TEST(BarAndOverlayEndToEnd, AnItemUsedJustBeforeAQuitStaysUsedUpAndTheBarStaysPacked) {
    TestGame game("room_hall");
    game.AddBar();
    game.AddTable("inventory", "inventory\n1\tkey\tA key\n1\tlamp\tA lamp\n1\trope\tA rope\n");
    for (const char* icon : {"inventory\\key.png", "inventory\\lamp.png", "inventory\\rope.png"})
        game.AddImage(icon, 256, 260);
    game.AddScene("room_hall", SceneWriter()
                                   .Scen(ScenePathOf("room_hall"))
                                   .Show(1)
                                   .Object(Spot("altar", 400, 200, 600, 400, "use lamp"))
                                   .Done()
                                   .Bytes());
    ProfileRecord& player = game.AddPlayer("Ann");
    for (int index = 0; index < 3; ++index) {
        player.itemStates[index] = uint8_t(index + 1); // key, lamp and rope in places 1 to 3
        player.itemValues[index] = 1;
    }

    enum Stage { Entering, Used, Done } stage = Entering;
    bool fadingAtQuit = false;
    int frames = 0;
    game.Run([&](SteppedWindow& w) {
        ++frames;
        switch (stage) {
            case Entering:
                if (!Ready("room_hall") || !BarItem("rope"))
                    return frames > 600;
                w.Click(500, 300);
                stage = Used;
                return false;
            case Used:
                // The script's queue has run empty (the game saved), and the lamp still fades.
                if (!g_pInventory->GetConsumedItem() || g_pEventLoop->IsBusy())
                    return frames > 600;
                fadingAtQuit = true;
                stage = Done;
                return true; // the window closes
            case Done:
                return true;
        }
        return true;
    });
    ASSERT_TRUE(fadingAtQuit) << "the window did not close while the lamp faded";

    const ProfileRecord saved = game.SavedProfile();
    EXPECT_EQ(saved.itemStates[0], 1);
    EXPECT_EQ(saved.itemStates[1], 99);
    EXPECT_EQ(saved.itemStates[2], 2);

    int16_t key = -1, lamp = -1, rope = -1;
    game.Run([&](SteppedWindow& w) {
        if (!Ready("room_hall") || !BarItem("rope"))
            return w.Frames() > 600;
        key = BarItem("key")->state;
        lamp = BarItem("lamp")->state;
        rope = BarItem("rope")->state;
        return true;
    });
    ASSERT_NE(rope, -1) << "the room never opened again";
    EXPECT_EQ(key, 1);
    EXPECT_EQ(lamp, 99) << "the used lamp came back";
    EXPECT_EQ(rope, 2) << "the rope's place is not next to the key's";
}

namespace {

// The bar's scroll buttons, shown while the bar says there is something to scroll to.
std::vector<std::vector<uint8_t>> ScrollArrows() {
    std::vector<std::vector<uint8_t>> arrows;
    for (const char* side : {"left", "right"}) {
        ObjectRecord arrow;
        arrow.name = std::string("arrow_") + side;
        const bool left = side[0] == 'l';
        arrow.left = left ? 200 : 1070, arrow.right = arrow.left + 50;
        arrow.top = 690, arrow.bottom = 740, arrow.z = 40;
        arrow.action = std::string("action inv scroll_") + side;
        arrow.visibleIf = std::string("action inv scroll_") + side;
        arrow.defaultCursor = 1;
        arrows.push_back(ObjectWriter::HotSpot(arrow));
    }
    return arrows;
}

bool ArrowShown(const char* name) {
    CScene* bar = g_pInventory ? g_pInventory->GetBarScene() : nullptr;
    CObj* arrow = bar ? bar->FindObject(name) : nullptr;
    return arrow && arrow->IsVisible();
}

int FirstVisibleSlot() {
    auto* bar = dynamic_cast<CAppInventory*>(g_pInventory);
    return bar ? bar->GetFirstVisibleSlot() : -1;
}

} // namespace

// The bar's arrows follow its view whenever a take or a use moves it or changes what lies beside it: a use
// that leaves eight items pulls the view back and takes the left arrow with it; a ninth item taken in a
// close-up scrolls the bar and brings the left arrow, which scrolls back; a use that leaves eight items in an
// unscrolled view takes the right arrow.
TEST(BarAndOverlayEndToEnd, TheScrollArrowsFollowTheViewThatATakeOrAUseMoves) {
    TestGame game("room_hall");
    game.AddBar(ScrollArrows());
    std::string table = "inventory\n";
    for (int i = 1; i <= 10; ++i) {
        const std::string name = "item" + std::to_string(i);
        table += "1\t" + name + "\tItem " + std::to_string(i) + "\n";
        game.AddImage("inventory\\" + name + ".png", 256, 260);
    }
    game.AddTable("inventory", table);
    AddHallAndDrawer(game, 1,
                     {Spot("fire", 100, 100, 200, 200, "use item2"),
                      Spot("well", 100, 450, 200, 550, "use item3"),
                      Spot("box", 600, 300, 700, 400, "take item10, hide this")});
    ProfileRecord& player = game.AddPlayer("Ann");
    for (int index = 0; index < 9; ++index) { // items 1 to 9 in places 1 to 9
        player.itemStates[index] = uint8_t(index + 1);
        player.itemValues[index] = 1;
    }

    // Each step waits until its scene takes input, the script has ended and its frames have passed (a use
    // fades the item out of its place for a third of a second, a take's flight lasts about three), looks at
    // what the bar shows after the click before, and clicks.
    struct Seen {
        int first;
        bool left, right;
    };
    struct Step {
        const char* scene;
        int frames;
        std::optional<Seen> expected;
        const char* click;
        int x, y;
    } steps[] = {
        {"room_hall", 0, {}, "the drawer", 500, 300},
        {"closeup_drawer", 0, {}, "the right arrow", 1095, 715},
        {"closeup_drawer", 10, Seen{1, true, false}, "a use that leaves eight items", 150, 150},
        {"closeup_drawer", 60, Seen{0, false, false}, "a take of a ninth item", 650, 350},
        {"closeup_drawer", 10, Seen{1, true, false}, "the left arrow", 225, 715},
        {"closeup_drawer", 10, Seen{0, false, true}, "a use that leaves eight items", 150, 500},
        {"closeup_drawer", 60, Seen{0, false, false}, nullptr, 0, 0},
    };
    std::vector<Seen> seen;
    int since = 0;
    game.Run([&](SteppedWindow& w) {
        if (seen.size() == std::size(steps))
            return true;
        const Step& step = steps[seen.size()];
        if (w.Frames() - since < step.frames || !Ready(step.scene) || g_pEventLoop->IsBusy() ||
            !BarItem("item9"))
            return w.Frames() - since > 600;
        seen.push_back(Seen{FirstVisibleSlot(), ArrowShown("arrow_left"), ArrowShown("arrow_right")});
        if (!step.click)
            return true;
        w.Click(step.x, step.y);
        since = w.Frames();
        return false;
    });
    ASSERT_EQ(seen.size(), std::size(steps)) << "the game did not come back to idle after a click";
    for (size_t i = 1; i < seen.size(); ++i) {
        if (!steps[i].expected)
            continue;
        SCOPED_TRACE(std::string("after ") + steps[i - 1].click);
        EXPECT_EQ(seen[i].first, steps[i].expected->first);
        EXPECT_EQ(seen[i].left, steps[i].expected->left) << "the left arrow";
        EXPECT_EQ(seen[i].right, steps[i].expected->right) << "the right arrow";
    }
}

namespace {

// Plays the sample game past its splash to the main menu, then the script; WinMain's status.
int PlayFromTheMainMenu(SampleGame& game, PlayScript& script) {
    ToTheMainMenu toMenu;
    bool atMenu = false;
    return game.Run([&](SteppedWindow& w) {
        if (!atMenu) {
            atMenu = toMenu(w);
            return w.Frames() > 3000;
        }
        return script(w);
    });
}

// The sample's bar arrow of that label, and whether it shows.
CObj* SampleArrow(const char* label) {
    return g_pInventory ? g_pInventory->GetBarScene()->FindObjectByLabel(label) : nullptr;
}
bool SampleArrowShown(const char* label) {
    CObj* arrow = SampleArrow(label);
    return arrow && arrow->IsVisible();
}

// Ann, the one saved player of the sample game, resumes in the scene with tips off and nine things: the
// lantern to the key in places 1 to 8 and the shell ninth, more than the bar shows.
void SavePlayerWithNineThings(const char* scene) {
    CState state;
    state.NewGame();
    ProfileRecord& player = state.GetCurrentProfile();
    std::snprintf(player.name, kProfileNameSize, "%s", "Ann");
    std::snprintf(player.sceneName, sizeof player.sceneName, "%s", scene);
    player.node = 1;
    player.tutorial = 0;
    const int taken[] = {0, 1, 2, 3, 4, 5, 6, 7, 9};
    for (int place = 0; place < 9; ++place) {
        player.itemStates[taken[place]] = uint8_t(place + 1);
        player.itemValues[taken[place]] = 1;
    }
    state.SaveProfile();
    state.SaveOptions();
}

} // namespace

// In a hidden-object game the find list takes the place of the bar's slots, and the scroll arrows go with
// them: a player with nine things who resumes in the sample's library sees neither arrow, and a click where
// the right one stands scrolls nothing; back in the hall, the right arrow is there.
TEST(BarAndOverlayEndToEnd, TheScrollArrowsStayHiddenInAHiddenObjectGame) {
    SampleGame game;
    SavePlayerWithNineThings("hog_study");

    enum Stage { ToMenu, Playing, Clicked, Hall, Done } stage = ToMenu;
    ToTheMainMenu toMenu;
    bool leftInList = true, rightInList = true, rightInHall = false;
    int firstAfterClick = -1, since = 0;
    ScreenPoint right;
    EXPECT_EQ(game.Run([&](SteppedWindow& w) {
        switch (stage) {
            case ToMenu:
                if (toMenu(w)) {
                    ClickAt(w, CentreOf(FindLabelled("menu_play")));
                    stage = Playing;
                }
                return w.Frames() > 3000;
            case Playing:
                if (!Ready("hog_study") || g_pEventLoop->IsBusy() || !SampleArrow("bar_right"))
                    return w.Frames() > 3000;
                leftInList = SampleArrowShown("bar_left");
                rightInList = SampleArrowShown("bar_right");
                right = CentreOf(SampleArrow("bar_right"));
                ClickAt(w, right);
                since = w.Frames();
                stage = Clicked;
                return false;
            case Clicked:
                if (w.Frames() - since < 10)
                    return false;
                firstAfterClick = dynamic_cast<CAppInventory*>(g_pInventory)->GetFirstVisibleSlot();
                ClickAt(w, CentreOf(Find("hs_leave")));
                stage = Hall;
                return false;
            case Hall:
                if (Ready("ui_yesno") && !g_pEventLoop->IsBusy())
                    Key(w, 27); // no tips, the hall asks the first time
                if (!Ready("room_hall") || g_pEventLoop->IsBusy())
                    return w.Frames() > 3000;
                rightInHall = SampleArrowShown("bar_right");
                stage = Done;
                return true;
            case Done:
                return true;
        }
        return true;
    }),
              0);
    ASSERT_EQ(stage, Done) << "the library never opened";
    EXPECT_FALSE(leftInList) << "the left arrow beside the find list";
    EXPECT_FALSE(rightInList) << "the right arrow beside the find list";
    EXPECT_EQ(firstAfterClick, 0) << "a click beside the find list scrolled the hidden slots";
    EXPECT_TRUE(rightInHall) << "back in the hall, the bar has a ninth thing to scroll to";
}

// A player with nine things scrolls the bar in the hall, goes back to the main menu with the bar's button,
// makes a new player in the players' list and plays: the new player's bar starts at its first place, with no
// left arrow over it.
TEST(BarAndOverlayEndToEnd, ANewPlayersBarStartsAtItsFirstPlace) {
    SampleGame game;
    SavePlayerWithNineThings("room_hall");

    struct Seen {
        int first = -1;
        bool left = true, right = true;
    } scrolled, fresh;
    auto look = [](Seen& seen) {
        seen = Seen{FirstVisibleSlot(), SampleArrowShown("bar_left"), SampleArrowShown("bar_right")};
    };
    auto click = [](const char* label) {
        return [label](SteppedWindow& w) { ClickAt(w, CentreOf(FindLabelled(label))); };
    };
    auto idleIn = [](const char* scene) {
        return [scene] { return Ready(scene) && !g_pEventLoop->IsBusy(); };
    };
    // The hall greets a player who has not seen it with its first words and the question about tips.
    auto answerTheHall = [](PlayScript& script, bool& answered) {
        script.Until(
            "the hall's first words and the question about tips", [&answered] { return answered; },
            [] { return Talking("hall_arrive", 0) || (Ready("ui_yesno") && !g_pEventLoop->IsBusy()); },
            [&answered](SteppedWindow& w) {
                answered = Ready("ui_yesno");
                if (answered)
                    Key(w, 27); // no tips
                else
                    w.Click(683, 300);
            });
    };
    bool annAnswered = false, newAnswered = false;
    PlayScript script;
    script.Then(
        "the main menu", [] { return Ready("menu_main") && !g_pEventLoop->IsBusy(); }, click("menu_play"),
        3000);
    answerTheHall(script, annAnswered);
    script
        .Then(
            "the hall, with the right arrow",
            [] { return Ready("room_hall") && SampleArrowShown("bar_right"); },
            [](SteppedWindow& w) { ClickAt(w, CentreOf(SampleArrow("bar_right"))); })
        .Then(
            "the bar scrolled", [] { return FirstVisibleSlot() == 1 && !g_pEventLoop->IsBusy(); },
            [&](SteppedWindow& w) {
                look(scrolled);
                ClickAt(w, CentreOf(SampleArrow("bar_menu")));
            })
        .Then("the main menu again", idleIn("menu_main"), click("menu_players"))
        .Then("the players' list", idleIn("ui_profiles"), click("profiles_new"))
        .Then("the name dialog", idleIn("ui_name"),
              [](SteppedWindow& w) {
                  Type(w, "Bo");
                  Key(w, 13);
              })
        .Then(
            "the players' list with the new player chosen",
            [] {
                return Ready("ui_profiles") && !g_pEventLoop->IsBusy() &&
                       std::string(g_pState->GetCurrentProfile().name) == "Bo";
            },
            click("help_close"))
        .Then("the main menu for the new player", idleIn("menu_main"), click("menu_play"))
        .Then(
            "the opening movie",
            [] {
                auto* movie = g_pCurrentScene ? dynamic_cast<CMovie*>(g_pCurrentScene->GetMovie()) : nullptr;
                return movie && movie->GetSkipRect().right > movie->GetSkipRect().left;
            },
            [](SteppedWindow& w) {
                const RECT& skip = dynamic_cast<CMovie&>(*g_pCurrentScene->GetMovie()).GetSkipRect();
                w.Click((skip.left + skip.right) / 2, (skip.top + skip.bottom) / 2);
            });
    answerTheHall(script, newAnswered);
    script.Then("the new player's hall", idleIn("room_hall"), [&](SteppedWindow&) { look(fresh); });

    EXPECT_EQ(PlayFromTheMainMenu(game, script), 0);
    ASSERT_TRUE(script.Finished()) << "stalled at: " << script.Stalled();
    ASSERT_EQ(scrolled.first, 1);
    ASSERT_TRUE(scrolled.left) << "the first player's scrolled bar shows no left arrow";
    EXPECT_EQ(fresh.first, 0) << "the new player's bar starts scrolled";
    EXPECT_FALSE(fresh.left) << "a left arrow over the new player's empty bar";
    EXPECT_FALSE(fresh.right);
}

namespace {

// Slot of the sample's amulet in a node 1 profile, as its tables list it.
constexpr int kAmuletItem = 8;

// Ann resumes in the keeper's hall with tips off, the keeper met, the whole amulet (three parts) in the
// bar's first place and the hint meter at the charge.
void SavePlayerWithTheAmulet(uint8_t hintCharge = 0) {
    CState state;
    ProfileRecord& player = PlayerInTheHall(state);
    player.itemStates[kAmuletItem] = 1;
    player.itemValues[kAmuletItem] = 0x07;
    player.hintCharge = hintCharge;
    state.SaveProfile();
    state.SaveOptions();
}

void MoveTo(SteppedWindow& w, ScreenPoint point) {
    w.Push(w.MouseEvent(sys::EventType::MouseMove, point.x, point.y));
}

// What the pointer's tooltip says this frame: the interface's one text, or empty.
std::string Tooltip() {
    const std::vector<std::string> texts = Texts(g_pInterface->GetTextQueue());
    return texts.empty() ? std::string() : texts.front();
}

} // namespace

// The player sets the whole amulet into the tower door: the door stands open, and its tooltip no longer
// calls it sealed.
TEST(BarAndOverlayEndToEnd, TheOpenedTowerDoorNoLongerSaysItIsSealed) {
    SampleGame game;
    SavePlayerWithTheAmulet();

    std::string sealedText, sealedTooltip, openTooltip;
    auto idleInHall = [] { return Ready("room_hall") && !g_pEventLoop->IsBusy(); };
    auto door = [] { return CentreOf(Find("hs_sealed_door")); };
    PlayScript script;
    script.Then(
        "the main menu", [] { return Ready("menu_main") && !g_pEventLoop->IsBusy(); },
        [](SteppedWindow& w) { ClickAt(w, CentreOf(FindLabelled("menu_play"))); }, 3000);
    script.Then("the hall", idleInHall, [&](SteppedWindow& w) { MoveTo(w, door()); })
        .After(3, "the sealed door's tooltip",
               [&](SteppedWindow& w) {
                   sealedTooltip = Tooltip();
                   ScreenPoint amulet;
                   if (SlotOf("amulet", amulet))
                       ClickAt(w, amulet);
               })
        .Then(
            "the amulet held", [] { return g_pInventory->m_pHeldItem == BarItem("amulet"); },
            [&](SteppedWindow& w) { ClickAt(w, door()); })
        .Then(
            "the door open",
            [&] { return idleInHall() && Find("door_open") && Find("door_open")->IsVisible(); },
            [&](SteppedWindow& w) {
                MoveTo(w, ScreenPoint{door().x + 20, door().y + 20});
                MoveTo(w, door());
            })
        .After(3, "the open door's tooltip", [&](SteppedWindow&) {
            openTooltip = Tooltip();
            g_pInterface->GetInterfaceText("sealed_door", sealedText);
        });

    EXPECT_EQ(PlayFromTheMainMenu(game, script), 0);
    ASSERT_TRUE(script.Finished()) << "stalled at: " << script.Stalled();
    EXPECT_EQ(sealedTooltip, sealedText) << "the door before the amulet";
    EXPECT_FALSE(openTooltip.empty()) << "the open door has no tooltip";
    EXPECT_NE(openTooltip, sealedText) << "the open door still says it is sealed";
}

namespace {

// A scene file of the sample's packs cut at half its length, or taken out of its pack.
struct SceneDamage {
    const char* what;
    void (*apply)(SampleGameCopy& copy, const std::string& pack, const std::string& entry);
};
constexpr SceneDamage kSceneDamages[] = {
    {"taken out", [](SampleGameCopy& copy, const std::string& pack,
                     const std::string& entry) { copy.RemoveEntry(pack, entry); }},
    {"cut at half its length",
     [](SampleGameCopy& copy, const std::string& pack, const std::string& entry) {
         std::vector<uint8_t> bytes = copy.Entry(pack, entry);
         bytes.resize(bytes.size() / 2);
         copy.ReplaceEntry(pack, entry, bytes);
     }},
};

// Plays a copy of the sample game whose entry of the pack is damaged, Ann resuming in the hall with the
// amulet; the script starts with the main menu's Play. WinMain's status.
int PlayOnADamagedCopy(const SceneDamage& damage, const char* pack, const char* entry, PlayScript& script) {
    SampleGame game;
    SampleGameCopy copy(SAMPLE_GAME_DIR);
    damage.apply(copy, pack, entry);
    SavePlayerWithTheAmulet();
    return PlayFromTheMainMenu(game, script);
}

void PressPlay(PlayScript& script) {
    script.Then(
        "the main menu", [] { return Ready("menu_main") && !g_pEventLoop->IsBusy(); },
        [](SteppedWindow& w) { ClickAt(w, CentreOf(FindLabelled("menu_play"))); }, 3000);
}

std::vector<std::string> MessageTexts(const SteppedWindow& w) {
    std::vector<std::string> texts;
    for (const auto& box : w.MessageBoxes())
        texts.push_back(box.text);
    return texts;
}

} // namespace

// The chapter ends, and the credits cannot be opened: their scene is missing or cut short. The player is told
// which scene could not be opened and stays in the hall, whole: the bar that stepped aside for the farewell
// is back, and its journal and menu buttons lead on.
TEST(BarAndOverlayEndToEnd, TheHallStaysWholeWhenTheCreditsCannotOpenAtTheChaptersEnd) {
    for (const SceneDamage& damage : kSceneDamages) {
        SCOPED_TRACE(damage.what);
        std::vector<std::string> told;
        bool barBack = false, letterboxGone = false;
        auto idleInHall = [] { return Ready("room_hall") && !g_pEventLoop->IsBusy(); };
        auto door = [] { return CentreOf(Find("hs_sealed_door")); };
        PlayScript script;
        PressPlay(script);
        script
            .Then("the hall", idleInHall,
                  [](SteppedWindow& w) {
                      ScreenPoint amulet;
                      if (SlotOf("amulet", amulet))
                          ClickAt(w, amulet);
                  })
            .Then(
                "the amulet held", [] { return g_pInventory->m_pHeldItem == BarItem("amulet"); },
                [&](SteppedWindow& w) { ClickAt(w, door()); })
            .Then(
                "the door open", [&] { return idleInHall() && Find("door_open")->IsVisible(); },
                [&](SteppedWindow& w) { ClickAt(w, door()); })
            .Then(
                "the keeper's farewell", [] { return Talking("keeper_end", 0); },
                [](SteppedWindow& w) { w.Click(300, 90); })
            .Then(
                "the chapter's end over, in the hall",
                [&] { return idleInHall() && g_pNodeInfo->GetNodeTag("chapter_done") == 1; },
                [&](SteppedWindow& w) {
                    told = MessageTexts(w);
                    barBack = Bar()->GetBarSprite()->IsVisible();
                    for (const char* button : {"bar_hint", "bar_journal", "bar_map", "bar_menu"})
                        barBack = barBack && SampleArrow(button)->IsVisible();
                    letterboxGone = g_pInterface->GetLetterboxState() == 0;
                    ClickAt(w, CentreOf(SampleArrow("bar_journal")));
                })
            .Then(
                "the journal", [] { return Ready("journal_base") && !g_pEventLoop->IsBusy(); },
                [](SteppedWindow& w) { ClickAt(w, CentreOf(FindLabelled("journal_close"))); })
            .Then("back in the hall", idleInHall,
                  [](SteppedWindow& w) { ClickAt(w, CentreOf(SampleArrow("bar_menu"))); })
            .Then("the main menu from the bar", [] { return Ready("menu_main"); });

        EXPECT_EQ(PlayOnADamagedCopy(damage, "scenes.pak", "scenes\\menu\\menu_credits.kvi", script), 0);
        EXPECT_TRUE(script.Finished()) << "stalled at: " << script.Stalled();
        EXPECT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
        for (const std::string& text : told)
            EXPECT_NE(text.find("\"menu_credits\" could not be opened"), std::string::npos) << text;
        EXPECT_TRUE(barBack) << "the bar, or a button of it, still hidden";
        EXPECT_TRUE(letterboxGone);
    }
}

// The bar's own scene file is cut short, or the packs lack it. A file that cannot be read is named to the
// player, in the words that name any scene that cannot be opened; a game without a bar file is a game
// without a bar. Either way the player plays on without the bar: in the hall, where the bar's menu button
// would be, Escape leads back to the main menu.
TEST(BarAndOverlayEndToEnd, AnUnreadableBarIsNamedAndEscapeLeadsToTheMenu) {
    for (const SceneDamage& damage : kSceneDamages) {
        SCOPED_TRACE(damage.what);
        std::vector<std::string> told;
        PlayScript script;
        PressPlay(script);
        script
            .Then(
                "the hall", [] { return Ready("room_hall") && !g_pEventLoop->IsBusy(); },
                [](SteppedWindow& w) { Key(w, 27); })
            .Then(
                "the main menu by Escape", [] { return Ready("menu_main"); },
                [&](SteppedWindow& w) { told = MessageTexts(w); });

        EXPECT_EQ(PlayOnADamagedCopy(damage, "interface.pak", "interface\\uibar.kvi", script), 0);
        EXPECT_TRUE(script.Finished()) << "stalled at: " << script.Stalled();
        const bool cut = std::string(damage.what) != "taken out";
        EXPECT_EQ(told.size(), cut ? 1u : 0u) << ::testing::PrintToString(told);
        for (const std::string& text : told) {
            EXPECT_EQ(text.rfind("The scene \"interface\\uibar.kvi\" could not be opened: the game's data is "
                                 "damaged or incomplete.",
                                 0),
                      0u)
                << text;
            EXPECT_NE(text.find("Escape"), std::string::npos) << text;
        }
    }
}

// The player opens the journal from the hall's bar and turns to its tasks: the list is written under the
// page's heading and ends above the book's buttons.
TEST(BarAndOverlayEndToEnd, TheJournalsTasksStandUnderTheHeadingAndAboveTheButtons) {
    SampleGame game;
    SavePlayerWithTheAmulet();

    struct Line {
        std::string text;
        int top, bottom;
    };
    std::vector<Line> lines;
    int headingBottom = -1, buttonsTop = 768;
    int since = 0;
    PlayScript script;
    script.Then(
        "the main menu", [] { return Ready("menu_main") && !g_pEventLoop->IsBusy(); },
        [](SteppedWindow& w) { ClickAt(w, CentreOf(FindLabelled("menu_play"))); }, 3000);
    script
        .Then(
            "the hall", [] { return Ready("room_hall") && !g_pEventLoop->IsBusy(); },
            [](SteppedWindow& w) { ClickAt(w, CentreOf(SampleArrow("bar_journal"))); })
        .Then(
            "the journal", [] { return Ready("journal_base") && !g_pEventLoop->IsBusy(); },
            [&](SteppedWindow& w) {
                ClickAt(w, CentreOf(FindLabelled("tab_tasks")));
                since = w.Frames();
            })
        .Then(
            "the tasks, faded in",
            [&] {
                auto* journal = dynamic_cast<CJournal*>(g_pCurrentScene->GetPuzzle());
                return journal && journal->GetTab() == CJournal::TabTasks && !g_pEventLoop->IsBusy() &&
                       !g_pCurrentScene->GetTextManager().Items().empty();
            },
            [&](SteppedWindow&) {
                for (const auto& item : g_pCurrentScene->GetTextManager().Items()) {
                    SIZE size{};
                    g_pFontManager->MeasureTextWrapped(item->font, item->rect, item->text.c_str(), size, 0);
                    lines.push_back(Line{item->text, int(item->rect.top), int(item->rect.top + size.cy)});
                }
                if (CObj* heading = Find("tasks_heading"))
                    headingBottom = int(heading->m_vPos.y) + heading->m_nHeight;
                for (const char* button : {"tab_journal", "tab_tasks", "tab_map", "journal_close"})
                    if (CObj* object = FindLabelled(button))
                        buttonsTop = std::min(buttonsTop, int(object->m_rcHit.top));
            });

    EXPECT_EQ(PlayFromTheMainMenu(game, script), 0);
    ASSERT_TRUE(script.Finished()) << "stalled at: " << script.Stalled();
    ASSERT_GT(headingBottom, 0) << "the tasks' page has no heading";
    ASSERT_LT(buttonsTop, 768) << "the journal has no buttons";
    ASSERT_FALSE(lines.empty());
    for (const Line& line : lines) {
        SCOPED_TRACE(line.text);
        EXPECT_GE(line.top, headingBottom) << "a task written over or above the heading";
        EXPECT_LE(line.bottom, buttonsTop) << "a task written under the buttons";
    }
}

// In the hall the bar shows its eight slots, and the hint meter shows on the button's turning handle: no
// tube of the meter's blue stands among the slots, while it charges or once it is full.
TEST(BarAndOverlayEndToEnd, NoMeterTubeStandsAmongTheHallsSlots) {
    for (const uint8_t charge : {uint8_t(30), uint8_t(90)}) {
        SCOPED_TRACE(int(charge));
        SampleGame game;
        SavePlayerWithTheAmulet(charge);
        int blue = -1;
        float seen = -1;
        PlayScript script;
        script.Then(
            "the main menu", [] { return Ready("menu_main") && !g_pEventLoop->IsBusy(); },
            [](SteppedWindow& w) { ClickAt(w, CentreOf(FindLabelled("menu_play"))); }, 3000);
        script.Then("the hall", [] { return Ready("room_hall") && !g_pEventLoop->IsBusy(); })
            .After(3, "the bar, looked at", [&](SteppedWindow&) {
                seen = g_pInventory->m_fHintCharge;
                blue = 0;
                // The seventh and eighth slots and the gap between them, down to the screen's bottom.
                for (int y = 670; y < 768; ++y)
                    for (int x = 878; x < 1061; ++x) {
                        const uint32_t pixel = g_pD3DDevice->ReadPixel(x, y);
                        const int r = int((pixel >> 16) & 0xFF), b = int(pixel & 0xFF);
                        blue += b > 200 && b > r + 25;
                    }
            });
        EXPECT_EQ(PlayFromTheMainMenu(game, script), 0);
        ASSERT_TRUE(script.Finished()) << "stalled at: " << script.Stalled();
        EXPECT_EQ(seen >= 90, charge >= 90) << seen;
        EXPECT_EQ(blue, 0) << "pixels of the meter's blue among the slots";
    }
}

namespace {

// Two saved players of the sample game, the first one current: the players' list offers both its buttons.
void SaveTwoPlayers() {
    CState state;
    for (const char* name : {"Ann", "Bo"}) {
        state.m_options.currentProfile = uint8_t(name[0] == 'B');
        state.NewGame();
        std::snprintf(state.GetCurrentProfile().name, kProfileNameSize, "%s", name);
        state.SaveProfile();
    }
    state.m_options.currentProfile = 0;
    state.SaveOptions();
}

// The screen's pixels inside a rectangle, row by row.
std::vector<uint32_t> PixelsIn(const RECT& rect) {
    std::vector<uint32_t> pixels;
    for (int y = int(rect.top); y < int(rect.bottom); ++y)
        for (int x = int(rect.left); x < int(rect.right); ++x)
            pixels.push_back(g_pD3DDevice->ReadPixel(x, y));
    return pixels;
}

} // namespace

// In the players' list the pointer rests on a button at its corners and middle: the tooltip it gets covers
// none of the other buttons, which look as they do with the pointer away.
TEST(BarAndOverlayEndToEnd, APlayersDialogTooltipCoversNoOtherButton) {
    SampleGame game;
    SaveTwoPlayers();
    const char* const buttons[] = {"profiles_new", "profiles_delete", "help_close"};

    std::map<std::string, std::vector<uint32_t>> away;
    std::vector<std::string> covered;
    int tooltips = 0;
    auto idleInList = [] { return Ready("ui_profiles") && !g_pEventLoop->IsBusy(); };
    auto look = [&](const char* pointed, ScreenPoint at) {
        if (!Tooltip().empty())
            ++tooltips;
        for (const char* other : buttons)
            if (std::string(other) != pointed && PixelsIn(FindLabelled(other)->m_rcHit) != away[other])
                covered.push_back(std::string(pointed) + " at " + std::to_string(at.x) + "," +
                                  std::to_string(at.y) + " covers " + other);
    };
    PlayScript script;
    script.Then(
        "the main menu", [] { return Ready("menu_main") && !g_pEventLoop->IsBusy(); },
        [](SteppedWindow& w) { ClickAt(w, CentreOf(FindLabelled("menu_players"))); }, 3000);
    script.Then("the players' list", idleInList,
                [](SteppedWindow& w) {
                    MoveTo(w, ScreenPoint{683, 200});
                })
        .After(3, "the buttons with the pointer away", [&](SteppedWindow&) {
            for (const char* button : buttons)
                away[button] = PixelsIn(FindLabelled(button)->m_rcHit);
        });
    // The pointer's drawn cursor stands below and right of its point: points at most 20 pixels into a
    // button's height keep it off the buttons below and beside.
    for (const char* button : buttons) {
        auto at = std::make_shared<std::vector<ScreenPoint>>();
        script.Then("the pointer on " + std::string(button), idleInList, [at, button](SteppedWindow&) {
            const RECT hit = FindLabelled(button)->m_rcHit;
            const int middle = int(hit.left + hit.right) / 2, top = int(hit.top) + 2;
            *at = {{int(hit.left) + 2, top}, {middle, top + 18}, {int(hit.right) - 3, top}};
        });
        for (size_t i = 0; i < 3; ++i)
            script
                .Then("a point of " + std::string(button), idleInList,
                      [at, i](SteppedWindow& w) { MoveTo(w, (*at)[i]); })
                .After(3, "the tooltip of " + std::string(button),
                       [&look, at, i, button](SteppedWindow&) { look(button, (*at)[i]); });
    }

    EXPECT_EQ(PlayFromTheMainMenu(game, script), 0);
    ASSERT_TRUE(script.Finished()) << "stalled at: " << script.Stalled();
    EXPECT_EQ(tooltips, 9) << "a button without its tooltip";
    EXPECT_TRUE(covered.empty()) << ::testing::PrintToString(covered);
}
