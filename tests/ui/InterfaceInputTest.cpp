#include "InterfaceWorld.h"

#include "platform/AudioManager.h"
#include "scene/ObjSprite.h"
#include "scene/ObjectTable.h"
#include "scene/SceneManager.h"
#include "ui/InterfaceHooks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using Log = std::vector<std::string>;

namespace {

class InterfaceInputTest : public ::testing::Test {
protected:
    void SetUp() override { world.Start(); }
    InterfaceWorld world;
};

} // namespace

TEST(InterfaceGateTest, InputGate) {
    struct Case {
        const char* name;
        std::function<void(InterfaceWorld&)> setUp;
        bool open;
    };
    const Case cases[] = {
        {"idle scene", [](InterfaceWorld&) {}, true},
        {"no current scene", [](InterfaceWorld&) { g_pCurrentScene = nullptr; }, false},
        {"fading to black", [](InterfaceWorld& w) { w.ui->StartFade(1, nullptr, 750); }, false},
        {"held black", [](InterfaceWorld& w) { w.ui->m_nFadeMode = 1, w.ui->m_fFadeAlpha = 255; }, false},
        {"fading from black", [](InterfaceWorld& w) { w.ui->StartFade(2, nullptr, 750); }, false},
        {"scene fading in", [](InterfaceWorld& w) { w.scene.SetFading(true, false); }, false},
        {"scene fading out", [](InterfaceWorld& w) { w.scene.SetFading(false, true); }, false},
        {"script running", [](InterfaceWorld& w) { w.loop.RunScript("conv talk line1", nullptr), w.Pump(); },
         false},
        {"conversation waits for the player", [](InterfaceWorld& w) { w.StartWaitingConversation(); }, true},
        {"script queued, not started", [](InterfaceWorld& w) { w.loop.RunScript("act later", nullptr); },
         false},
    };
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
    };
    const Case cases[] = {
        {"object action replaces the queue",
         [](InterfaceWorld& w, CObjHotSpot*) { w.StartWaitingConversation(); },
         {"conv talk line1", "dialogue click 150,150", "act open"}},
        {"hot spot click sound, then its action",
         [](InterfaceWorld&, CObjHotSpot* door) { door->m_clickSound = "sounds\\creak.ogg"; },
         {"sound sounds\\creak.ogg", "act open"}},
        {"empty action: the object's own click, then the overlay's",
         [](InterfaceWorld& w, CObjHotSpot* door) {
             door->m_defaultAction.reset();
             door->m_clickSound = "sounds\\creak.ogg";
             w.AddOverlay();
         },
         {"sound sounds\\creak.ogg", "overlay click 150,150"}},
        {"an action keeps the overlay out",
         [](InterfaceWorld& w, CObjHotSpot*) { w.AddOverlay(); },
         {"act open"}},
        {"overlay dragging: the object is passed over",
         [](InterfaceWorld& w, CObjHotSpot*) { w.AddOverlay().dragging = true; },
         {"overlay click 150,150"}},
        {"bar takes the click",
         [](InterfaceWorld& w, CObjHotSpot*) { w.barTakes = true; },
         {"bar took the click"}},
        {"held item on empty space goes back",
         [](InterfaceWorld& w, CObjHotSpot* door) {
             w.itemHeld = true;
             door->Hide();
         },
         {"item back"}},
        {"held item taken by the object: its using action, item kept",
         [](InterfaceWorld& w, CObjHotSpot* door) {
             w.itemHeld = true;
             door->m_actions.push_back(ConditionPair("using key", "use key, act unlocked"));
         },
         {"use key", "act unlocked"}},
        {"held item refused by an object that takes other items",
         [](InterfaceWorld& w, CObjHotSpot* door) {
             w.itemHeld = true;
             door->m_actions.push_back(ConditionPair("using ring", "use ring"));
         },
         {"item back", "conv inv_usewrong rand 4"}},
        {"held item on an object that takes nothing goes back silently",
         [](InterfaceWorld& w, CObjHotSpot*) { w.itemHeld = true; },
         {"item back"}},
        {"closed gate: only the interpreter's click hook",
         [](InterfaceWorld& w, CObjHotSpot*) {
             w.loop.RunScript("conv talk line1", nullptr);
             w.Pump();
         },
         {"conv talk line1", "dialogue click 150,150"}},
        {"closed gate by a fade",
         [](InterfaceWorld& w, CObjHotSpot*) { w.ui->StartFade(1, nullptr, 750); },
         {}},
    };
    for (const Case& c : cases) {
        InterfaceWorld w;
        w.Start();
        CObjHotSpot* door = w.AddSpot("door", RECT{100, 100, 200, 200}, "act open");
        c.setUp(w, door);
        w.ui->OnClick(150, 150);
        w.Pump();
        EXPECT_EQ(w.log, c.expected) << c.name;
    }
}

TEST_F(InterfaceInputTest, ObjectActionRunsWithTheObjectAsThis) {
    CObjHotSpot* door = world.AddSpot("door", RECT{100, 100, 200, 200}, "conv door_line");
    world.ui->OnClick(150, 150);
    world.Pump();
    EXPECT_EQ(world.loop.GetThisObject(), door);
    EXPECT_EQ(world.ui->GetHoveredObject(), door);
}

// The using action is appended: a conversation that waits for the player runs on first.
TEST_F(InterfaceInputTest, HeldItemUseIsQueuedBehindTheRunningScriptWithItsSound) {
    CObjHotSpot* door = world.AddSpot("door", RECT{100, 100, 200, 200}, "act open");
    door->m_actions.push_back(ConditionPair("using key", "use key, act unlocked"));
    world.itemHeld = true;
    world.StartWaitingConversation();
    world.ui->OnClick(150, 150);
    world.Pump();
    EXPECT_EQ(world.log, (Log{"conv talk line1", "dialogue click 150,150"}));
    EXPECT_TRUE(world.audio.Manager().IsPlaying("sounds\\inv_use.ogg"));
    world.loop.EventDone("conv", nullptr);
    world.Pump();
    EXPECT_EQ(world.log, (Log{"conv talk line1", "dialogue click 150,150", "use key", "act unlocked"}));
    EXPECT_TRUE(world.itemHeld);
}

TEST_F(InterfaceInputTest, UsingActionWithoutUseWordPlaysNoSound) {
    CObjHotSpot* door = world.AddSpot("door", RECT{100, 100, 200, 200});
    door->m_actions.push_back(ConditionPair("using key", "act rattle"));
    world.itemHeld = true;
    world.ui->OnClick(150, 150);
    EXPECT_FALSE(world.audio.Manager().IsPlaying("sounds\\inv_use.ogg"));
}

// The window's road for a press: a drag is offered first, a refused drag becomes a click.
TEST_F(InterfaceInputTest, HeldItemIsUsedOncePerPress) {
    CObjHotSpot* door = world.AddSpot("door", RECT{100, 100, 200, 200});
    door->m_actions.push_back(ConditionPair("using key", "act unlocked"));
    world.AddOverlay().acceptsDrag = true;
    world.itemHeld = true;

    EXPECT_FALSE(world.ui->OnLButtonDown(150, 150)); // no drag while an item is held
    world.ui->OnClick(150, 150);
    world.Pump();
    EXPECT_EQ(world.log, (Log{"act unlocked"}));

    // An item taken while a drag runs: the drop uses it and takes the press, so no click follows.
    world.log.clear();
    g_bDragging = true;
    EXPECT_TRUE(world.ui->OnDrop(150, 150));
    world.Pump();
    EXPECT_EQ(world.log, (Log{"act unlocked"}));
}

TEST_F(InterfaceInputTest, DragStartsOnTheBarOrTheOverlay) {
    LoggingOverlay& overlay = world.AddOverlay();
    overlay.acceptsDrag = true;
    world.overBar = true;
    EXPECT_TRUE(world.ui->OnLButtonDown(700, 740));
    world.overBar = false;
    EXPECT_TRUE(world.ui->OnLButtonDown(300, 200));
    overlay.acceptsDrag = false;
    EXPECT_FALSE(world.ui->OnLButtonDown(300, 200));
    EXPECT_EQ(world.log, (Log{"bar drag 700,740", "overlay drag 300,200", "overlay drag 300,200"}));

    world.log.clear();
    world.scene.SetShow(0); // a scene without the bar never offers it the press
    world.overBar = true;
    EXPECT_FALSE(world.ui->OnLButtonDown(700, 740));
    EXPECT_EQ(world.log, (Log{"overlay drag 700,740"}));
}

TEST_F(InterfaceInputTest, DropIsOfferedToBothAndEndsWhenEitherTakesIt) {
    LoggingOverlay& overlay = world.AddOverlay();
    EXPECT_FALSE(world.ui->OnDrop(10, 20));
    overlay.acceptsDrop = true;
    EXPECT_TRUE(world.ui->OnDrop(10, 20));
    EXPECT_EQ(world.log, (Log{"bar drop", "overlay drop 10,20", "bar drop", "overlay drop 10,20"}));
    world.log.clear();
    world.ui->StartFade(1, nullptr, 750);
    EXPECT_FALSE(world.ui->OnDrop(10, 20)); // the drag goes on; the press becomes a click
    EXPECT_TRUE(world.log.empty());
}

TEST_F(InterfaceInputTest, OtherHandlers) {
    world.AddOverlay();
    world.ui->OnLButtonUp(5, 6);
    world.ui->OnKeyUp(0x1b);
    world.ui->OnRButtonDown(7, 8);
    world.ui->OnRButtonUp(7, 8);
    world.ui->OnChar('a');
    EXPECT_EQ(world.log, (Log{"overlay up 5,6", "overlay key 27", "overlay right 7,8", "overlay char 97",
                              "bar char 97"}));

    // A running script closes the gate: the right press goes nowhere unless the tutorial shows its tips,
    // release and key still reach the overlay, the bar gets no characters.
    world.log.clear();
    world.loop.RunScript("conv talk line1", nullptr);
    world.Pump();
    world.log.clear();
    world.ui->OnLButtonUp(5, 6);
    world.ui->OnRButtonDown(7, 8);
    world.ui->OnChar('a');
    world.tutorialTips = true;
    world.ui->OnRButtonDown(7, 8);
    world.ui->OnChar('b');
    EXPECT_EQ(world.log, (Log{"overlay up 5,6", "overlay char 97", "overlay right 7,8", "overlay char 98",
                              "bar char 98"}));
}

namespace {

// A close-up at depth 1 that shows the bar: "_back" 200 by 100 at (100,100), and "_border" 300 by 200 at
// (50,50) whose picture is opaque only in a 20-pixel frame.
struct CloseUp {
    CloseUp() {
        world.Start();
        world.scene.SetDepth(1);
        world.textures.Add("_back", 200, 100);
        world.textures.Add("_border", 300, 200, true, 0);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                if (x < 20 || x >= 280 || y < 20 || y >= 180)
                    world.textures.SetAlpha("_border", x, y, 255);
        back = AddSprite("_back", 100, 100);
        border = AddSprite("_border", 50, 50);
        border->m_defaultAction = "act border_close";
    }
    CObjSprite* AddSprite(const char* name, float x, float y) {
        auto* sprite = static_cast<CObjSprite*>(world.scene.GetObjects()->CreateObject(ObjTag::Sprite));
        std::snprintf(sprite->m_szName, sizeof sprite->m_szName, "%s", name);
        sprite->Load(name);
        sprite->m_vPos = Vec3{x, y, 10};
        sprite->Show();
        return sprite;
    }
    Log ClickAt(uint16_t x, uint16_t y) {
        world.log.clear();
        world.ui->OnClick(x, y);
        world.Pump();
        return world.log;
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
    EXPECT_EQ(t.ClickAt(10, 10), closes) << "outside the border";
    EXPECT_EQ(t.ClickAt(80, 80), closes) << "the border's transparent centre, outside the back";
    EXPECT_EQ(t.ClickAt(60, 60), stays) << "on the border's opaque frame";
    EXPECT_EQ(t.ClickAt(150, 150), stays) << "inside the back";
    EXPECT_EQ(t.ClickAt(299, 199), stays) << "the back's last pixel";
    EXPECT_EQ(t.ClickAt(300, 150), closes) << "the back's right edge is outside";
}

TEST(CloseUpTest, ClosingScriptFallsBackToTheCloseObjectThenSceneClose) {
    CloseUp t;
    t.border->m_defaultAction.reset();
    CObj* closer = t.world.AddSpot("x_button", RECT{1000, 0, 1050, 50}, "act closer_close");
    closer->m_defaultLabel = "closeup_close";
    EXPECT_EQ(t.ClickAt(10, 10), (Log{"act closer_close"}));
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
        EXPECT_TRUE(t.ClickAt(10, 10).empty()) << c.name;
    }
    // A scene without the bar closes when it has a close object.
    CloseUp t;
    t.world.scene.SetShow(0);
    t.world.AddSpot("x_button", RECT{1000, 0, 1050, 50})->m_defaultLabel = "closeup_close";
    EXPECT_EQ(t.ClickAt(10, 10), (Log{"act border_close"}));
}
