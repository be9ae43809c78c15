/*
 * Tests how the interface routes player input: which states close the input gate, where a left
 * click goes (object action, hot-spot sound, overlay, held item, dialogue box, bar), how presses,
 * drags and drops are shared between the bar and the overlay, and when a click beside a close-up
 * closes it. Each test starts an InterfaceWorld, arranges a state, sends input through world.ui
 * and then calls Pump, so queued scripts run before the log, the sounds and the held item are
 * compared. Table tests build a fresh world for each row, so a fade or script from one row cannot
 * leak into the next.
 */
#include "InterfaceWorld.h"

#include "platform/AudioManager.h"
#include "scene/ObjSprite.h"
#include "scene/ObjectTable.h"
#include "scene/SceneManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using Log = std::vector<std::string>;

namespace {

// Fixture whose single world is already started when each test body runs.
class InterfaceInputTest : public ::testing::Test {
protected:
    void SetUp() override { world.Start(); }
    InterfaceWorld world;
};

} // namespace

// Only an idle scene and a conversation waiting for the player leave IsInputAllowed true; every
// other row closes the gate.
TEST(InterfaceGateTest, InputGate) {
    struct Case {
        const char* name;
        std::function<void(InterfaceWorld&)> setUp;
        bool open;
    };
    // The last row calls RunScript without Pump, so a script that is only queued already closes
    // the gate.
    const Case cases[] = {
        {"idle scene", [](InterfaceWorld&) {}, true},
        {"no current scene", [](InterfaceWorld&) { g_pCurrentScene = nullptr; }, false},
        {"fading to black", [](InterfaceWorld& w) { w.ui->StartFade(1, nullptr, 750); }, false},
        {"held black", [](InterfaceWorld& w) { w.ui->m_nFadeMode = 1, w.ui->m_fFadeAlpha = 255; }, false},
        {"fading from black", [](InterfaceWorld& w) { w.ui->StartFade(2, nullptr, 750); }, false},
        {"scene fading in", [](InterfaceWorld& w) { w.scene.SetFading(true, false); }, false},
        {"scene fading out", [](InterfaceWorld& w) { w.scene.SetFading(false, true); }, false},
        {"talk-mode conversation", [](InterfaceWorld& w) { w.StartTalk(); }, false},
        {"script running", [](InterfaceWorld& w) { w.loop.RunScript("wait 5", nullptr), w.Pump(); }, false},
        {"conversation waits for the player", [](InterfaceWorld& w) { w.StartWaitingConversation(); }, true},
        {"script queued, not started", [](InterfaceWorld& w) { w.loop.RunScript("act later", nullptr); },
         false},
    };
    // A new world for each row, so the previous row's fade, talk or script cannot keep the gate
    // closed.
    for (const Case& c : cases) {
        InterfaceWorld w;
        w.Start();
        c.setUp(w);
        EXPECT_EQ(w.ui->IsInputAllowed(), c.open) << c.name;
    }
}

// A door hot spot with an action over (100,100)-(200,200); every row clicks its middle.
TEST(InterfaceClickTest, ClickRouting) {
    struct Case {
        const char* name;
        std::function<void(InterfaceWorld&, CObjHotSpot* door)> setUp;
        Log expected;
        // Sound paths played by the click, compared with w.Sounds().
        Log sounds = {};
        bool held = false; // the item is on the cursor afterwards
    };
    // Log order shows precedence; in the first row the waiting conversation reports "conv talk"
    // before the door's action that replaces the queue.
    const Case cases[] = {
        {"object action replaces the queue",
         [](InterfaceWorld& w, CObjHotSpot*) { w.StartWaitingConversation(); },
         {"conv talk", "act open"}},
        {"hot spot click sound, then its action",
         [](InterfaceWorld&, CObjHotSpot* door) { door->m_clickSound = "sounds\\creak.ogg"; },
         {"act open"},
         {"sounds\\creak.ogg"}},
        {"empty action: the object's own click, then the overlay's",
         [](InterfaceWorld& w, CObjHotSpot* door) {
             // With no default action, the click sound still plays and the press then reaches the
             // overlay at the clicked point.
             door->m_defaultAction.reset();
             door->m_clickSound = "sounds\\creak.ogg";
             w.AddOverlay();
         },
         {"overlay click 150,150"},
         {"sounds\\creak.ogg"}},
        {"an action keeps the overlay out",
         [](InterfaceWorld& w, CObjHotSpot*) { w.AddOverlay(); },
         {"act open"}},
        {"overlay dragging: the object and the bar pass the press to it",
         [](InterfaceWorld& w, CObjHotSpot*) { w.AddOverlay().dragging = true; },
         {"overlay click 150,150"}},
        {"held item on empty space goes back",
         [](InterfaceWorld& w, CObjHotSpot* door) {
             // Hiding the door leaves nothing under the click, so the item returns with no script
             // and no sound.
             w.HoldItem();
             door->Hide();
         },
         {}},
        {"held item taken by the object: its using action",
         [](InterfaceWorld& w, CObjHotSpot* door) {
             // "using key" matches the held key; the item stays held because "act unlocked" never
             // uses it, unlike the "use key" script in a later test.
             w.HoldItem();
             door->m_actions.push_back(ConditionPair("using key", "act unlocked"));
         },
         {"act unlocked"},
         {},
         true},
        {"held item refused by an object that takes other items",
         [](InterfaceWorld& w, CObjHotSpot* door) {
             // The door lists a using action only for a ring, so the key is refused and the
             // refusal conversation is logged instead.
             w.HoldItem();
             door->m_actions.push_back(ConditionPair("using ring", "use ring"));
         },
         {"conv inv_usewrong rand 4"}},
        {"held item on an object that takes nothing goes back silently",
         [](InterfaceWorld& w, CObjHotSpot*) { w.HoldItem(); },
         {}},
        {"closed gate: only the interpreter's click hook",
         [](InterfaceWorld& w, CObjHotSpot*) { w.StartTalk(); },
         {"conv chat show"}},
        {"closed gate by a fade",
         [](InterfaceWorld& w, CObjHotSpot*) { w.ui->StartFade(1, nullptr, 750); },
         {}},
    };
    // Every row uses the same door at (100,100)-(200,200) and clicks its middle.
    for (const Case& c : cases) {
        InterfaceWorld w;
        w.Start();
        CObjHotSpot* door = w.AddSpot("door", RECT{100, 100, 200, 200}, "act open");
        c.setUp(w, door);
        w.ui->OnClick(150, 150);
        w.Pump();
        EXPECT_EQ(w.Log(), c.expected) << c.name;
        EXPECT_EQ(w.Sounds(), c.sounds) << c.name;
        EXPECT_EQ(w.ItemHeld(), c.held) << c.name;
    }
}

// The interpreter hands the click to the dialogue box even while the gate is closed: a talk-mode line
// moves on to the next.
TEST(InterfaceClickTest, ABusyInterpreterHandsTheClickToTheDialogueBox) {
    InterfaceWorld w;
    w.Start();
    // A second line in "chat" gives the click a line to advance to.
    auto next = std::make_unique<DialogueLine>();
    std::strcpy(next->conversationId, "chat");
    std::strcpy(next->character, "mate");
    next->text = "Bye.";
    w.node.m_dialogue.push_back(std::move(next));
    w.AddSpot("door", RECT{100, 100, 200, 200}, "act open");
    w.StartTalk();
    // StartTalk shows the first line, index 0.
    ASSERT_EQ(w.box->GetLineIndex(), 0);
    w.ui->OnClick(150, 150);
    w.Pump();
    // The line advanced although the talk keeps the gate closed.
    EXPECT_EQ(w.box->GetLineIndex(), 1);
    EXPECT_EQ(w.Log(), Log{"conv chat show"});
}

// Over the bar the bar takes the click: nothing below it hears it.
TEST(InterfaceClickTest, TheBarTakesAClickOnIt) {
    InterfaceWorld w;
    w.Start();
    // The floor spans the whole bottom strip; (1000,750) falls on the bar and (100,650) does not.
    w.AddSpot("floor", RECT{0, 600, 1366, 768}, "act walk");
    w.ui->OnClick(1000, 750);
    w.Pump();
    EXPECT_TRUE(w.Log().empty());
    w.ui->OnClick(100, 650);
    w.Pump();
    EXPECT_EQ(w.Log(), Log{"act walk"});
}

TEST_F(InterfaceInputTest, ObjectActionRunsWithTheObjectAsThis) {
    // "wait 5" keeps the script running after Pump, so the loop still holds its this-object when
    // checked.
    CObjHotSpot* door = world.AddSpot("door", RECT{100, 100, 200, 200}, "wait 5");
    world.ui->OnClick(150, 150);
    world.Pump();
    EXPECT_EQ(world.loop.GetThisObject(), door);
    EXPECT_EQ(world.ui->GetHoveredObject(), door);
}

// The using action is appended: the conversation that waits for the player hears the click first, and
// its line fades out; the item goes when the script uses it.
TEST_F(InterfaceInputTest, HeldItemUseIsQueuedBehindTheRunningScriptWithItsSound) {
    CObjHotSpot* door = world.AddSpot("door", RECT{100, 100, 200, 200}, "act open");
    door->m_actions.push_back(ConditionPair("using key", "use key, act unlocked"));
    world.HoldItem();
    world.StartWaitingConversation();
    world.ui->OnClick(150, 150);
    world.Pump();
    // Only the conversation's report so far: the using action waits behind it.
    EXPECT_EQ(world.Log(), (Log{"conv talk"}));
    EXPECT_EQ(world.box->GetTextFade(), CDialogue::FadingOut);
    // The sound plays at the click itself because the using action contains the "use" word.
    EXPECT_TRUE(world.audio.Manager().IsPlaying("sounds\\inv_use.ogg"));
    // The item stays on the cursor until the script reaches "use key".
    EXPECT_TRUE(world.ItemHeld());
    world.box->Update(1.0f); // the line has gone: "conv" reports
    world.Pump();
    EXPECT_EQ(world.Log(), (Log{"conv talk", "use key", "act unlocked"}));
    EXPECT_FALSE(world.ItemHeld());
    // The bar records the item the script used.
    EXPECT_STREQ(world.bar->GetConsumedItem()->name, "key");
}

TEST_F(InterfaceInputTest, UsingActionWithoutUseWordPlaysNoSound) {
    CObjHotSpot* door = world.AddSpot("door", RECT{100, 100, 200, 200});
    door->m_actions.push_back(ConditionPair("using key", "act rattle"));
    world.HoldItem();
    world.ui->OnClick(150, 150);
    // Checked without Pump: the sound would start at the click, not when the script runs.
    EXPECT_FALSE(world.audio.Manager().IsPlaying("sounds\\inv_use.ogg"));
}

// The window's road for a press: a drag is offered first, a refused drag becomes a click.
TEST_F(InterfaceInputTest, HeldItemIsUsedOncePerPress) {
    CObjHotSpot* door = world.AddSpot("door", RECT{100, 100, 200, 200});
    door->m_actions.push_back(ConditionPair("using key", "act unlocked"));
    // The overlay would accept a drag, so the refusal below comes from the held item.
    world.AddOverlay().acceptsDrag = true;
    world.HoldItem();

    EXPECT_FALSE(world.ui->OnLButtonDown(150, 150)); // no drag while an item is held
    world.ui->OnClick(150, 150);
    world.Pump();
    EXPECT_EQ(world.Log(), (Log{"act unlocked"}));

    // An item taken while a drag runs: the drop uses it and takes the press, so no click follows.
    world.ClearLog();
    // Marks a drag as running, so OnDrop handles the press.
    g_bDragging = true;
    EXPECT_TRUE(world.ui->OnDrop(150, 150));
    world.Pump();
    EXPECT_EQ(world.Log(), (Log{"act unlocked"}));
}

// The game's bar never starts a drag of its own: a press anywhere is offered to the overlay.
TEST_F(InterfaceInputTest, DragStartsOnTheOverlay) {
    LoggingOverlay& overlay = world.AddOverlay();
    overlay.acceptsDrag = true;
    EXPECT_TRUE(world.ui->OnLButtonDown(700, 740));
    EXPECT_TRUE(world.ui->OnLButtonDown(300, 200));
    overlay.acceptsDrag = false;
    // The refused press is still logged below, so the overlay is offered every press whatever it
    // answers.
    EXPECT_FALSE(world.ui->OnLButtonDown(300, 200));
    EXPECT_EQ(world.Log(), (Log{"overlay drag 700,740", "overlay drag 300,200", "overlay drag 300,200"}));
}

// The drop is offered to both; the game's bar takes every drop, so with the bar the drag ends at any drop.
TEST_F(InterfaceInputTest, DropIsOfferedToBothAndEndsWhenEitherTakesIt) {
    LoggingOverlay& overlay = world.AddOverlay();
    // The overlay refuses, yet the bar takes the drop, so OnDrop returns true.
    EXPECT_TRUE(world.ui->OnDrop(10, 20));
    EXPECT_EQ(world.Log(), (Log{"overlay drop 10,20"}));
    // Without the bar, the result rests on the overlay alone.
    world.bar.reset();
    world.ClearLog();
    // False, but the overlay was still offered the drop, as the log shows.
    EXPECT_FALSE(world.ui->OnDrop(10, 20));
    overlay.acceptsDrop = true;
    EXPECT_TRUE(world.ui->OnDrop(10, 20));
    EXPECT_EQ(world.Log(), (Log{"overlay drop 10,20", "overlay drop 10,20"}));
    world.ClearLog();
    world.ui->StartFade(1, nullptr, 750);
    // The fade closes the gate, so nothing is offered the drop.
    EXPECT_FALSE(world.ui->OnDrop(10, 20)); // the drag goes on; the press becomes a click
    EXPECT_TRUE(world.Log().empty());
}

TEST_F(InterfaceInputTest, OtherHandlers) {
    world.AddOverlay();
    world.ui->OnLButtonUp(5, 6);
    world.ui->OnKeyUp(0x1b);
    world.ui->OnRButtonDown(7, 8);
    world.ui->OnRButtonUp(7, 8);
    world.ui->OnChar('a');
    // OnRButtonUp adds no entry: five calls give four log lines.
    EXPECT_EQ(world.Log(), (Log{"overlay up 5,6", "overlay key 27", "overlay right 7,8", "overlay char 97"}));

    // A running script closes the gate: the right press goes nowhere unless the tutorial shows its tips,
    // release and key still reach the overlay.
    world.loop.RunScript("wait 5", nullptr);
    world.Pump();
    world.ClearLog();
    world.ui->OnLButtonUp(5, 6);
    world.ui->OnRButtonDown(7, 8);
    world.ui->OnChar('a');
    // Showing tips lets the right press through while the script still runs.
    world.ShowTips();
    world.ui->OnRButtonDown(7, 8);
    world.ui->OnChar('b');
    EXPECT_EQ(world.Log(),
              (Log{"overlay up 5,6", "overlay char 97", "overlay right 7,8", "overlay char 98"}));
}

namespace {

// A close-up at depth 1 that shows the bar: "_back" 200 by 100 at (100,100), and "_border" 300 by 200 at
// (50,50) whose picture is opaque only in a 20-pixel frame.
struct CloseUp {
    CloseUp() {
        world.Start();
        // Depth 1 makes this scene a close-up; the "bottom scene" case at depth 0 turns the rule
        // off.
        world.scene.SetDepth(1);
        world.textures.Add("_back", 200, 100);
        world.textures.Add("_border", 300, 200, true, 0);
        // Only the 20-pixel frame is made opaque; the border's centre keeps its initial alpha.
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                if (x < 20 || x >= 280 || y < 20 || y >= 180)
                    world.textures.SetAlpha("_border", x, y, 255);
        back = AddSprite("_back", 100, 100);
        border = AddSprite("_border", 50, 50);
        // The border's default action is the close script that a click beside the close-up runs.
        border->m_defaultAction = "act border_close";
    }
    CObjSprite* AddSprite(const char* name, float x, float y) {
        // The cast relies on CreateObject with ObjTag::Sprite making a CObjSprite.
        auto* sprite = static_cast<CObjSprite*>(world.scene.GetObjects()->CreateObject(ObjTag::Sprite));
        std::snprintf(sprite->m_szName, sizeof sprite->m_szName, "%s", name);
        sprite->Load(name);
        sprite->m_vPos = Vec3{x, y, 10};
        sprite->Show();
        return sprite;
    }
    // Clearing first leaves only this click's scripts in the returned log.
    Log ClickAt(uint16_t x, uint16_t y) {
        world.ClearLog();
        world.ui->OnClick(x, y);
        world.Pump();
        return world.Log();
    }
    InterfaceWorld world;
    CObjSprite* back = nullptr;
    CObjSprite* border = nullptr;
};

} // namespace

TEST(CloseUpTest, ClickBesideTheCloseUpClosesIt) {
    CloseUp t;
    const Log closes{"act border_close"};
    const Log stays{};
    // Back covers x 100..299 and y 100..199; the border's opaque frame covers 50..69 from each of
    // its edges.
    EXPECT_EQ(t.ClickAt(10, 10), closes) << "outside the border";
    // (80,80) is 30 pixels into the border, inside its transparent centre, and left of and above
    // the back.
    EXPECT_EQ(t.ClickAt(80, 80), closes) << "the border's transparent centre, outside the back";
    EXPECT_EQ(t.ClickAt(60, 60), stays) << "on the border's opaque frame";
    EXPECT_EQ(t.ClickAt(150, 150), stays) << "inside the back";
    EXPECT_EQ(t.ClickAt(299, 199), stays) << "the back's last pixel";
    // x 300 is one past the back's last column and inside the border's transparent centre.
    EXPECT_EQ(t.ClickAt(300, 150), closes) << "the back's right edge is outside";
}

TEST(CloseUpTest, ClosingScriptFallsBackToTheCloseObjectThenSceneClose) {
    CloseUp t;
    // With no border action, the click falls back to an object labelled "closeup_close".
    t.border->m_defaultAction.reset();
    CObj* closer = t.world.AddSpot("x_button", RECT{1000, 0, 1050, 50}, "act closer_close");
    closer->m_defaultLabel = "closeup_close";
    EXPECT_EQ(t.ClickAt(10, 10), (Log{"act closer_close"}));
    // With neither action, "scene close" runs.
    closer->m_defaultAction.reset();
    EXPECT_EQ(t.ClickAt(10, 10), (Log{"scene close"}));
}

TEST(CloseUpTest, WhenTheRuleDoesNotApply) {
    struct Case {
        const char* name;
        std::function<void(CloseUp&)> setUp;
    };
    const Case cases[] = {
        {"bottom scene", [](CloseUp& t) { t.world.scene.SetDepth(0); }},
        {"no bar and no close object", [](CloseUp& t) { t.world.scene.SetShow(0); }},
        {"full-width back", [](CloseUp& t) { t.back->m_nWidth = 1366; }},
        {"full-height back", [](CloseUp& t) { t.back->m_nHeight = 768; }},
        {"no back", [](CloseUp& t) { std::snprintf(t.back->m_szName, CObj::kNameSize, "floor"); }},
        {"no border", [](CloseUp& t) { std::snprintf(t.border->m_szName, CObj::kNameSize, "frame"); }},
    };
    for (const Case& c : cases) {
        CloseUp t;
        c.setUp(t);
        // (10,10) closes the close-up in the default setup, so an empty log here means the rule
        // was skipped.
        EXPECT_TRUE(t.ClickAt(10, 10).empty()) << c.name;
    }
    // A scene without the bar closes when it has a close object.
    CloseUp t;
    // With the bar hidden, the close object alone lets the rule apply, and the border's own action
    // runs.
    t.world.scene.SetShow(0);
    t.world.AddSpot("x_button", RECT{1000, 0, 1050, 50})->m_defaultLabel = "closeup_close";
    EXPECT_EQ(t.ClickAt(10, 10), (Log{"act border_close"}));
}
