// The game's bar: taking with and without a flight, the flight's course, parts, using up, picking up
// and putting back, scrolling and the bar's own buttons.
#include "InventoryWorld.h"

#include "platform/FontManager.h"
#include "scene/Obj.h"
#include "scene/ObjParticles.h"
#include "scene/SceneManager.h"

#include "support/SceneWriter.h"
#include "sys/FontFaceFixed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

using Point = CAppInventory::Point;

class InventoryBarTest : public ::testing::Test {
protected:
    void SetUp() override { world.Start(); }
    // Runs a script line on the main interpreter until it ends or waits; each update starts one command.
    void Script(const char* line) {
        world.loop.RunScript(line, nullptr);
        for (int i = 0; i < 4; ++i)
            world.Pump();
    }
    std::vector<int16_t> Places() const {
        std::vector<int16_t> places;
        for (const InventoryItem* item : world.bar->Items())
            places.push_back(item->state);
        return places;
    }
    InventoryWorld world;
    CAppInventory& Bar() { return *world.bar; }
};

std::optional<IconDraw> IconOf(const std::vector<IconDraw>& icons, const std::string& texture) {
    for (const IconDraw& icon : icons)
        if (icon.texture == texture)
            return icon;
    return std::nullopt;
}

bool operator==(Point a, Point b) {
    return a.x == b.x && a.y == b.y;
}

TEST_F(InventoryBarTest, TakeStartsItsFlightWhereTheScriptSays) {
    struct Case {
        const char* line;
        Point start;
    } cases[] = {
        {"take key 100 200", {100 - 128, 200 - 128}},
        {"take key", {683 - 128, 384 - 128}}, // the screen's centre without coordinates or "this"
    };
    for (const Case& c : cases) {
        InventoryWorld world;
        world.Start();
        const InventoryItem* key = world.AddItem("key", 0);
        world.loop.RunScript(c.line, nullptr);
        world.Pump();
        CAppInventory& bar = *world.bar;
        EXPECT_TRUE(bar.GetFlightStart() == c.start) << c.line;
        EXPECT_TRUE(bar.GetFlightMiddle() == (Point{555, 335})) << c.line;
        EXPECT_TRUE(bar.GetFlightEnd() == (Point{308 - 84, 581})) << c.line;
        EXPECT_EQ(bar.GetFlightState(), CAppInventory::FlightToMiddle);
        EXPECT_FLOAT_EQ(bar.GetFlightProgress(), 0.25f);
        EXPECT_EQ(key->state, 1);
        EXPECT_EQ(world.state->GetCurrentProfile().itemStates[key->index], 1);
        EXPECT_EQ(world.Sounds(), std::vector<std::string>{"sounds\\inv_take.ogg"});
        EXPECT_TRUE(world.loop.IsBusy()) << "the take waits for the landing";
    }
}

TEST_F(InventoryBarTest, TakeWithoutShowFliesNothingButStartsTheEffectAtTheOrigin) {
    CObjParticles* effect = Bar().GetOtherTakeEffect();
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->IsPaused()) << "the effects wait paused until a take";
    EXPECT_TRUE(Bar().GetUnderwaterTakeEffect()->IsPaused());

    InventoryItem* key = world.AddItem("key", 0);
    Script("take key 300 400 noshow");
    EXPECT_EQ(key->state, 1);
    EXPECT_NE(key->icon, nullptr);
    EXPECT_TRUE(world.Sounds().empty());
    EXPECT_EQ(Bar().GetFlightItem(), nullptr);
    EXPECT_EQ(Bar().GetFlightState(), CAppInventory::FlightNone);
    EXPECT_FALSE(world.loop.IsBusy());
    EXPECT_TRUE(effect->IsVisible());
    EXPECT_FALSE(effect->IsPaused());
    EXPECT_TRUE(effect->IsOnPhase());
    EXPECT_EQ(effect->m_vPos.x, 300);
    EXPECT_EQ(effect->m_vPos.y, 400);
    EXPECT_TRUE(Bar().GetUnderwaterTakeEffect()->IsPaused());

    // Once its burst is over the effect is paused and hidden again.
    world.Run(1, 0.1f);
    EXPECT_FALSE(effect->IsVisible());
    EXPECT_TRUE(effect->IsPaused());
}

TEST_F(InventoryBarTest, KnownItemFlightRunsInExactSteps) {
    world.AddItem("coin", 1);
    world.AddItem("key", 0);
    Script("take key 683 384");
    ASSERT_TRUE(world.loop.IsBusy());
    const float dt = 0.25f;
    // 0.25 -> 1 at 0.45 per second: the seventh step reaches the middle.
    for (int i = 0; i < 6; ++i)
        world.Frame(dt);
    EXPECT_EQ(Bar().GetFlightState(), CAppInventory::FlightToMiddle);
    EXPECT_NEAR(Bar().GetFlightProgress(), 0.25f + 6 * 0.45f * dt, 1e-5);
    // Half way: drawn at the point between start and middle, at half the progress as scale.
    // On its way, not yet in its place: drawn once, between start and middle, at half the progress as
    // scale and the progress as alpha.
    const std::vector<IconDraw> icons = world.DrawIcons();
    ASSERT_EQ(std::count_if(icons.begin(), icons.end(),
                            [](const IconDraw& d) { return d.texture == "inventory\\key.png"; }),
              1);
    const std::optional<IconDraw> flying = IconOf(icons, "inventory\\key.png");
    const float p = Bar().GetFlightProgress();
    EXPECT_NEAR(flying->scale, p / 2, 1e-4);
    EXPECT_EQ(flying->alpha, int(255 * p));
    EXPECT_NEAR(flying->centreX, 555 + 128, 0.01);
    EXPECT_NEAR(flying->centreY, 256 + p * (335 - 256) + 130, 0.01);
    world.Frame(dt);
    EXPECT_EQ(Bar().GetFlightState(), CAppInventory::FlightToSlot);
    EXPECT_FLOAT_EQ(Bar().GetFlightProgress(), 1.0f);
    for (int i = 0; i < 4; ++i)
        world.Frame(dt);
    EXPECT_EQ(Bar().GetFlightState(), CAppInventory::FlightLanding);
    EXPECT_FLOAT_EQ(Bar().GetFlightProgress(), 0.5f);
    EXPECT_TRUE(world.loop.IsBusy());
    world.Frame(dt);
    EXPECT_TRUE(world.loop.IsBusy());
    world.Frame(dt);
    EXPECT_EQ(Bar().GetFlightState(), CAppInventory::FlightNone);
    EXPECT_EQ(Bar().GetFlightItem(), nullptr);
    EXPECT_FALSE(world.loop.IsBusy()) << "the take is reported once the item has landed";
    // The end point stays for the tutorial: slot 2.
    EXPECT_TRUE(Bar().GetFlightEnd() == (Point{308 + 95 - 84, 581}));
    // Landed: drawn in place 2 at full alpha and bar scale, centred on the place.
    const std::optional<IconDraw> landed = IconOf(world.DrawIcons(), "inventory\\key.png");
    ASSERT_TRUE(landed);
    EXPECT_EQ(landed->alpha, 255);
    EXPECT_NEAR(landed->scale, 0.2f, 1e-4);
    EXPECT_NEAR(landed->centreX, 308 + 95 + 44, 0.01);
    EXPECT_NEAR(landed->centreY, 670 + 41, 0.01);
}

TEST_F(InventoryBarTest, UnknownNameWaitsInTheMiddleForAClick) {
    world.textures.Add("inventory\\gem.png", 100, 60);
    Script("take gem 400 300");
    InventoryItem* temporary = Bar().GetFlightItem();
    ASSERT_NE(temporary, nullptr);
    EXPECT_EQ(Bar().FindItem("gem"), nullptr);
    EXPECT_TRUE(Bar().GetFlightStart() == (Point{400 - 50, 300 - 30}));
    EXPECT_TRUE(Bar().GetFlightMiddle() == (Point{683 - 50, 335 - 30}));
    EXPECT_TRUE(Bar().GetFlightEnd() == (Point{250 - 50, 690 - 30}));

    world.Run(10, 0.5f);
    EXPECT_EQ(Bar().GetFlightState(), CAppInventory::FlightWaiting);
    EXPECT_TRUE(world.loop.IsBusy());
    // Drawn whole in the middle while it waits.
    world.device.Clear();
    Bar().Render(&world.scene);
    const std::vector<DrawCall> draws = world.device.Draws();
    const auto gem = std::find_if(draws.begin(), draws.end(),
                                  [](const DrawCall& d) { return d.texture == "inventory\\gem.png"; });
    ASSERT_NE(gem, draws.end());
    float cx = 0, cy = 0;
    gem->transform.Apply(50, 30, cx, cy);
    EXPECT_NEAR(cx, 683, 0.01);
    EXPECT_NEAR(cy, 335, 0.01);

    // A click anywhere, while the interpreter waits, reaches the bar through the click hook.
    world.loop.OnMouseDown(5, 5);
    EXPECT_EQ(Bar().GetFlightState(), CAppInventory::FlightToSlot);
    world.Run(1.0f, 0.5f);
    EXPECT_EQ(Bar().GetFlightState(), CAppInventory::FlightLanding);
    world.Run(0.5f, 0.5f);
    EXPECT_FALSE(world.loop.IsBusy());
    EXPECT_EQ(Bar().GetFlightItem(), nullptr);
    EXPECT_EQ(world.textures.RefCount("inventory\\gem.png"), 0) << "the temporary record went with its icon";
}

TEST_F(InventoryBarTest, ANewFlightReleasesTheScriptThatWaitedForTheOldOne) {
    world.AddItem("key", 0);
    world.AddItem("map", 0);
    Script("take key 10 10");
    ASSERT_TRUE(world.loop.IsBusy());
    CEventLoop other;
    other.RunScript("take map 20 20", nullptr);
    other.Update(0);
    EXPECT_FALSE(world.loop.IsBusy());
    EXPECT_TRUE(other.IsBusy());
    EXPECT_EQ(Bar().GetFlightItem(), Bar().FindItem("map"));
    world.Run(4, 0.25f);
    EXPECT_FALSE(other.IsBusy());
}

TEST_F(InventoryBarTest, AFlightOutlivesThePrivateInterpreterThatStartedIt) {
    world.AddItem("key", 0);
    {
        CEventLoop line; // a dialogue line's interpreter, gone before the item lands
        line.RunScript("take key 10 10", nullptr);
        line.Update(0);
        ASSERT_TRUE(line.IsBusy());
    }
    world.Run(4, 0.25f);
    EXPECT_EQ(Bar().GetFlightState(), CAppInventory::FlightNone);
    EXPECT_EQ(Bar().FindItem("key")->state, 1);
}

// Where the current scene does not show the bar, nothing of it is drawn: a flight lands and a used item
// leaves its place at the next update, so a "take" never waits on what cannot be seen.
TEST_F(InventoryBarTest, WithoutTheBarShownAFlightLandsAndAUseFinishesAtTheNextUpdate) {
    world.FillBar(3);
    world.AddItem("key", 0);
    world.scene.SetShow(0);
    Script("take key 100 100");
    ASSERT_TRUE(world.loop.IsBusy()) << "the take waits on its flight";
    Bar().UseItem("item1");
    world.Frame(0.01f);
    EXPECT_EQ(Bar().GetFlightState(), CAppInventory::FlightNone);
    EXPECT_FALSE(world.loop.IsBusy());
    EXPECT_TRUE(Bar().IsItemUsed("item1"));
    EXPECT_EQ(Places(), (std::vector<int16_t>{99, 1, 2, 3}));
}

TEST_F(InventoryBarTest, TakeScrollsTheViewToTheItemsPlace) {
    world.FillBar(8);
    InventoryItem* ninth = world.AddItem("ninth", 0);
    Bar().TakeItem("ninth", nullptr, true, 0, 0, 0);
    EXPECT_EQ(ninth->state, 9);
    EXPECT_EQ(Bar().GetFirstVisibleSlot(), 1);
    EXPECT_TRUE(Bar().GetFlightEnd() == (Point{308 + 95 * 7 - 84, 581}));

    // Place 3 lies left of the view (places 2..9): it becomes the leftmost.
    Bar().OnCommand("scroll_right", nullptr);
    ASSERT_EQ(Bar().GetFirstVisibleSlot(), 1); // nine items: no tenth place to show
    Bar().TakeItem("item3", nullptr, false, 0, 0, 0);
    Bar().OnCommand("scroll_left", nullptr);
    Bar().OnCommand("scroll_right", nullptr);
    Bar().TakeItem("item1", nullptr, true, 0, 0, 0);
    EXPECT_EQ(Bar().GetFirstVisibleSlot(), 0);
    EXPECT_TRUE(Bar().GetFlightEnd() == (Point{308 - 84, 581}));
}

TEST_F(InventoryBarTest, PartsAssembleIntoAWholeItem) {
    world.textures.Add("inventory\\map_1.png", 256, 260);
    world.textures.Add("inventory\\map_2.png", 256, 260);
    InventoryItem* map = world.AddItem("map", 0, 3, 0, "Map");
    // The first item of parts shows the tip about sets, once.
    auto tag = std::make_unique<NodeTag>();
    std::strcpy(tag->name, "tut_set");
    world.nodes.m_tags.push_back(std::move(tag));
    world.state->GetCurrentProfile().tutorial = 1; // tips on
    Script("take map 1 noshow");
    Script("take map 2");
    EXPECT_EQ(world.log.Started({"tutorial"}), std::vector<std::string>{"tutorial set"});
    EXPECT_NE(map->partIcon, nullptr);
    world.Run(4, 0.25f);
    EXPECT_EQ(map->partIcon, nullptr) << "the part's own icon goes once it has landed";
    EXPECT_EQ(map->state, 1);
    EXPECT_EQ(map->partsMask, 0b011u);
    EXPECT_FALSE(Bar().HasItem("map", 0));

    // Incomplete: half transparent, its tooltip counts the parts, and it cannot be picked up.
    g_MouseX = 308 + 40;
    g_MouseY = 700;
    EXPECT_TRUE(world.bar->Update(0, &world.scene));
    EXPECT_EQ(Bar().GetHoveredItem(), map);
    const std::vector<IconDraw> icons = world.DrawIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].alpha, 128);
    EXPECT_NEAR(icons[0].scale, 0.25f, 1e-4); // hovered
    const auto& texts = world.scene.GetTextManager().Items();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text, "Map (2/3)");
    EXPECT_EQ(texts[0]->rect.left, 308 + 88 - 30);
    EXPECT_TRUE(Bar().OnMouseDown(308 + 40, 700, &world.scene));
    EXPECT_EQ(Bar().m_pHeldItem, nullptr);

    Script("take map 3");
    world.Run(4, 0.25f);
    EXPECT_TRUE(Bar().HasItem("map", 0));
    EXPECT_EQ(world.state->GetCurrentProfile().itemValues[map->index], 0b111);
    world.DrawIcons();
    EXPECT_EQ(texts[0]->text, "Map");
    EXPECT_TRUE(Bar().OnMouseDown(308 + 40, 700, &world.scene));
    EXPECT_EQ(Bar().m_pHeldItem, map);
}

// An item's tooltip starts right of its place; at the bar's right end a long one moves left with its back
// by what of them would fall off the screen, while one that fits stays where it was.
TEST_F(InventoryBarTest, AnItemsTooltipStaysOnTheScreen) {
    CFontManager fonts; // the tooltip's font: 10 pixels a character
    for (int i = 0; i < 2; ++i)
        fonts.AppendFont(std::make_unique<CD3DFont>(std::make_unique<sys::FontFaceFixed>(10, 20), 0), 0, 1,
                         0);
    const std::string text(40, 'x');
    for (int place = 1; place <= 8; ++place)
        world.AddItem(("item" + std::to_string(place)).c_str(), int16_t(place), 1, 0,
                      place == 1 || place == 8 ? text.c_str() : "short");
    struct Case {
        int place;
        bool atRight;
    } cases[] = {{1, false}, {7, false}, {8, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        const int slotX = 308 + 95 * (c.place - 1);
        g_MouseX = float(slotX + 44);
        g_MouseY = 700;
        world.Frame(0);
        world.scene.GetTextManager().Clear();
        world.DrawIcons();
        const auto& texts = world.scene.GetTextManager().Items();
        ASSERT_EQ(texts.size(), 1u);
        const RECT label = texts[0]->rect;
        const int width = int(texts[0]->text.size()) * 10;
        const std::vector<DrawCall> draws = world.device.Draws();
        const auto back = std::find_if(draws.begin(), draws.end(), [](const DrawCall& call) {
            return call.texture == "interface\\cur_back1.png";
        });
        ASSERT_NE(back, draws.end());
        const float right = std::max(float(label.left + width), back->Bounds().right);
        EXPECT_LE(right, 1366.0f);
        EXPECT_GE(back->Bounds().left, 0.0f);
        EXPECT_EQ(label.top, 650);
        EXPECT_EQ(label.right - label.left, 500 - (88 - 30)) << "the label keeps its width";
        if (c.atRight)
            EXPECT_GT(right, 1365.0f) << "moved left by more than fell outside";
        else
            EXPECT_EQ(label.left, slotX + 88 - 30);
    }
}

TEST_F(InventoryBarTest, UsingAnItemClosesItsPlaceAfterAThirdOfASecond) {
    world.FillBar(5);
    Script("use item2");
    EXPECT_EQ(Bar().GetConsumedItem(), Bar().FindItem("item2"));
    world.Run(0.3f, 0.1f);
    EXPECT_EQ(Places(), (std::vector<int16_t>{1, 2, 3, 4, 5}));
    // Fading: drawn below half alpha in its place.
    const std::optional<IconDraw> fading = IconOf(world.DrawIcons(), "inventory\\item2.png");
    ASSERT_TRUE(fading);
    EXPECT_LT(fading->alpha, 128);
    world.Frame(0.1f);
    EXPECT_EQ(Places(), (std::vector<int16_t>{1, 99, 2, 3, 4}));
    EXPECT_EQ(Bar().GetConsumedItem(), nullptr);
    EXPECT_EQ(world.state->GetCurrentProfile().itemStates[Bar().FindItem("item5")->index], 4);
    EXPECT_EQ(world.state->GetCurrentProfile().itemStates[Bar().FindItem("item2")->index], 99);
    EXPECT_TRUE(Bar().IsItemUsed("item2"));
}

// The profile holds a use as finished from its start, while the item still fades in its place: a save at
// any moment of the fade, or a quit, keeps it used up with the later items moved up. An unuse in the
// meantime keeps the profile whole.
TEST_F(InventoryBarTest, AUseIsFinishedInTheProfileWhileTheItemStillFades) {
    world.FillBar(4);
    auto saved = [&](const char* name) {
        return world.state->GetCurrentProfile().itemStates[Bar().FindItem(name)->index];
    };
    Script("use item2");
    world.Frame(0.1f);
    EXPECT_EQ(Places(), (std::vector<int16_t>{1, 2, 3, 4})) << "the fade was cut short";
    ASSERT_TRUE(IconOf(world.DrawIcons(), "inventory\\item2.png"));
    EXPECT_EQ(saved("item1"), 1);
    EXPECT_EQ(saved("item2"), 99);
    EXPECT_EQ(saved("item3"), 2);
    EXPECT_EQ(saved("item4"), 3);

    Script("unuse item1");
    EXPECT_EQ(Places(), (std::vector<int16_t>{0, 99, 1, 2}));
    for (const char* name : {"item1", "item2", "item3", "item4"})
        EXPECT_EQ(saved(name), Bar().FindItem(name)->state) << name;
}

TEST_F(InventoryBarTest, UsingAnItemInAScrolledViewScrollsBackByOne) {
    world.FillBar(10);
    Bar().OnCommand("scroll_right", nullptr);
    Bar().OnCommand("scroll_right", nullptr);
    ASSERT_EQ(Bar().GetFirstVisibleSlot(), 2);
    Bar().UseItem("item7");
    world.Run(0.5f, 0.1f);
    EXPECT_EQ(Bar().GetFirstVisibleSlot(), 1);
}

// Taking an item out of a scrolled bar pulls the view back as using one up does: no place of the view is
// left empty while an item lies left of it.
TEST_F(InventoryBarTest, UnusingAnItemInAScrolledViewPullsTheViewBack) {
    world.FillBar(10);
    Bar().OnCommand("scroll_right", nullptr);
    Bar().OnCommand("scroll_right", nullptr);
    ASSERT_EQ(Bar().GetFirstVisibleSlot(), 2);
    Script("unuse item7");
    EXPECT_EQ(Places(), (std::vector<int16_t>{1, 2, 3, 4, 5, 6, 0, 7, 8, 9}));
    EXPECT_EQ(Bar().GetFirstVisibleSlot(), 1);
    EXPECT_EQ(world.DrawIcons().size(), 8u) << "a place of the view is empty";
}

TEST_F(InventoryBarTest, ASecondUseOrTakeFinishesAPendingFadeAtOnce) {
    world.FillBar(3);
    world.AddItem("key", 0);
    Bar().UseItem("item1");
    Bar().UseItem("item2");
    EXPECT_EQ(Places(), (std::vector<int16_t>{99, 1, 2, 0}));
    Bar().TakeItem("key", nullptr, false, 0, 0, 0);
    EXPECT_EQ(Places(), (std::vector<int16_t>{99, 99, 1, 2}));
    // A name that matches nothing only finishes what was pending.
    Bar().UseItem("item3");
    Bar().UseItem("nothing");
    EXPECT_EQ(Places(), (std::vector<int16_t>{99, 99, 99, 1}));
    EXPECT_EQ(Bar().GetConsumedItem(), nullptr);
}

TEST_F(InventoryBarTest, UsingAnItemThatWasNeverTakenLeavesTheBarAlone) {
    world.FillBar(3);
    world.AddItem("rope", 0);
    Bar().UseItem("rope");
    world.Run(0.5f, 0.1f);
    EXPECT_EQ(Places(), (std::vector<int16_t>{1, 2, 3, 99}));
}

TEST_F(InventoryBarTest, PickingUpPuttingBackAndUsingTheHeldItem) {
    world.FillBar(3);
    // Place 2 is picked up.
    EXPECT_TRUE(Bar().OnMouseDown(308 + 95 + 10, 700, &world.scene));
    ASSERT_EQ(Bar().m_pHeldItem, Bar().FindItem("item2"));
    // Outside the bar the click is left to the scene: the item stays on the cursor.
    EXPECT_FALSE(Bar().OnMouseDown(600, 300, &world.scene));
    EXPECT_EQ(Bar().m_pHeldItem, Bar().FindItem("item2"));
    // Drawn in its place at half alpha while held.
    const std::optional<IconDraw> held = IconOf(world.DrawIcons(), "inventory\\item2.png");
    ASSERT_TRUE(held);
    EXPECT_EQ(held->alpha, 128);
    // A click on the bar puts it back.
    EXPECT_TRUE(Bar().OnMouseDown(1000, 750, &world.scene));
    EXPECT_EQ(Bar().m_pHeldItem, nullptr);

    // "use this" uses the held item and frees the cursor; the fading item cannot be picked up again.
    Bar().OnMouseDown(308 + 10, 700, &world.scene);
    ASSERT_EQ(Bar().m_pHeldItem, Bar().FindItem("item1"));
    Script("use this");
    EXPECT_EQ(Bar().m_pHeldItem, nullptr);
    EXPECT_TRUE(Bar().OnMouseDown(308 + 10, 700, &world.scene));
    EXPECT_EQ(Bar().m_pHeldItem, nullptr);
    world.Run(0.5f, 0.1f);
    EXPECT_EQ(Places(), (std::vector<int16_t>{99, 1, 2}));
}

TEST_F(InventoryBarTest, ScrollingShowsEightPlacesAtATime) {
    world.FillBar(10);
    EXPECT_FALSE(Bar().TestCondition("scroll_left", nullptr));
    EXPECT_TRUE(Bar().TestCondition("scroll_right", nullptr));
    for (int i = 0; i < 3; ++i)
        Bar().OnCommand("scroll_right", nullptr);
    EXPECT_EQ(Bar().GetFirstVisibleSlot(), 2) << "only eight places lie from place 3 on";
    EXPECT_FALSE(Bar().TestCondition("scroll_right", nullptr));
    EXPECT_TRUE(Bar().TestCondition("scroll_left", nullptr));

    std::vector<std::string> shown;
    for (const IconDraw& icon : world.DrawIcons()) {
        shown.push_back(icon.texture);
        EXPECT_NEAR(icon.centreX, 308 + 95 * (shown.size() - 1) + 44, 0.01);
    }
    EXPECT_EQ(shown.front(), "inventory\\item3.png");
    EXPECT_EQ(shown.back(), "inventory\\item10.png");
    EXPECT_EQ(shown.size(), 8u);

    for (int i = 0; i < 3; ++i)
        Bar().OnCommand("scroll_left", nullptr);
    EXPECT_EQ(Bar().GetFirstVisibleSlot(), 0);
}

TEST_F(InventoryBarTest, TheBarsButtonsRunTheirScriptsOnTheMainInterpreter) {
    world.FillBar(10);
    Bar().OnCommand("scroll_right", nullptr);
    world.loop.RunScript("wait 100", nullptr); // replaced by the button's script
    // The button lies beside the bar's art: the click runs it but is not on the bar.
    EXPECT_FALSE(Bar().OnMouseDown(280, 700, &world.scene));
    world.Pump();
    EXPECT_EQ(Bar().GetFirstVisibleSlot(), 0);
    EXPECT_FALSE(world.loop.IsBusy());
}

TEST_F(InventoryBarTest, WithoutTheBarSceneItemsStillWork) {
    InventoryWorld bare;
    bare.Start(false, false);
    InventoryItem* key = bare.AddItem("key", 0);
    bare.bar->TakeItem("key", nullptr, false, 10, 10, 0);
    EXPECT_EQ(key->state, 1);
    EXPECT_EQ(bare.bar->m_pBarScene, nullptr);
    EXPECT_FALSE(bare.bar->OnMouseDown(1000, 750, &bare.scene));
    EXPECT_FALSE(bare.bar->Update(0.1f, &bare.scene));
    bare.bar->Render(&bare.scene);
}

TEST(InventoryBarSceneTest, TheTopSceneDecidesTheHiddenObjectGameAndTheUnderwaterEffect) {
    CScene::RegisterPuzzle("hogtest", []() -> CPuzzle* { return new TestOverlay("", true); });
    InventoryWorld world;
    world.AddFile("scenes\\hog\\hog_test.kvi", SceneWriter().Scen("hog_test").Puzz("hogtest").Done().Bytes());
    world.AddFile("scenes\\uw\\uw_cave.kvi", SceneWriter().Scen("uw_cave").Done().Bytes());
    world.Start();
    world.FillBar(2);
    CAppInventory& bar = *world.bar;
    CSceneManager scenes;
    ASSERT_TRUE(scenes.OpenScene("hog_test", "", false, false));
    EXPECT_TRUE(bar.TestCondition("inhog", nullptr));
    // The find list takes the bar's place: no item is drawn, hovered or hit there.
    EXPECT_EQ(bar.ItemAt(308 + 10, 700), nullptr);
    EXPECT_FALSE(bar.HitBar(1000, 750));
    world.device.Clear();
    bar.Render(g_pCurrentScene);
    for (const std::string& texture : world.device.DrawnTextures())
        EXPECT_EQ(texture.rfind("inventory\\", 0), std::string::npos) << texture;

    ASSERT_TRUE(scenes.OpenScene("uw_cave", "", false, false));
    EXPECT_FALSE(bar.TestCondition("inhog", nullptr));
    EXPECT_TRUE(bar.TestCondition("underwater", nullptr));
    EXPECT_FALSE(bar.TestCondition("flashback", nullptr));
    EXPECT_NE(bar.ItemAt(308 + 10, 700), nullptr);
    world.AddItem("key", 0);
    bar.TakeItem("key", nullptr, false, 40, 50, 0);
    EXPECT_FALSE(bar.GetUnderwaterTakeEffect()->IsPaused());
    EXPECT_EQ(bar.GetUnderwaterTakeEffect()->m_vPos.x, 40);
    EXPECT_TRUE(bar.GetOtherTakeEffect()->IsPaused());
}

} // namespace
