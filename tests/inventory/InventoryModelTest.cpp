// The inventory model: items, parts, lookups, the held and highlighted items, icons and the profile.
#include "InventoryWorld.h"

#include "core/Conditions.h"
#include "scene/ObjSprite.h"
#include "ui/Interface.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh world, started with the bar scene and the take effects; Bar()
// dereferences world.bar, which exists only after Start.
class InventoryModelTest : public ::testing::Test {
protected:
    void SetUp() override { world.Start(); }
    InventoryWorld world;
    CAppInventory& Bar() { return *world.bar; }
};

TEST_F(InventoryModelTest, HasItemByPartAndName) {
    // Held in place 1 with only the second of its three parts (bit 1), so part 2 is held while
    // part 0, the whole item, is not.
    world.AddItem("map", 1, 3, 0b010);
    world.AddItem("key", 2, 1, 1);
    // State 99 reads as used up through IsItemUsed, yet HasItem still reports the item.
    world.AddItem("coin", 99, 1, 1);
    // State 0 means not in the bar, so every lookup on it fails, even with part -1.
    world.AddItem("rope", 0);
    struct Case {
        const char* name;
        int16_t part;
        bool has;
    } cases[] = {
        {"map", 2, true},
        {"map", 0, false},
        {"map", -1, true},
        {"map", 1, false},
        {"map", 3, false},
        {"MAP", 2, true},
        {"key", 0, true},
        {"Key", 1, true},
        {"coin", 0, true},
        {"coin", -1, true},
        {"rope", -1, false},
        {"rope", 0, false},
        {"nothing", -1, false},
        {"map", 40, false},
        // Below -1 a part number names no part, not the first one.
        {"key", -5, false},
        {"key", -2, false},
    };
    // The name and part in the message identify the failing case.
    for (const Case& c : cases)
        EXPECT_EQ(Bar().HasItem(c.name, c.part), c.has) << c.name << " part " << c.part;
    EXPECT_TRUE(Bar().IsItemUsed("COIN"));
    EXPECT_FALSE(Bar().IsItemUsed("key"));
    EXPECT_FALSE(Bar().IsItemUsed("nothing"));
    // The conditions reach the model through the bar's hooks.
    char has[] = "has map 2";
    char hasAll[] = "has map 0";
    // These agree with the table's map rows: part 2 is held, the whole map is not.
    EXPECT_TRUE(EvaluateConditionList(has));
    EXPECT_FALSE(EvaluateConditionList(hasAll));
}

TEST_F(InventoryModelTest, PartsAreCountedAndAddedWithinTheMask) {
    InventoryItem* box = world.AddItem("box", 1, 4);
    Bar().AddPart(box, 0);
    EXPECT_EQ(box->partsMask, 0xFu);
    EXPECT_TRUE(Bar().IsComplete(box));

    InventoryItem* big = world.AddItem("big", 2, 32);
    Bar().AddPart(big, 0);
    // All 32 parts fill every bit; building that mask by shifting 1 left by 32 would be out of
    // range for a 32-bit value.
    EXPECT_EQ(big->partsMask, 0xFFFFFFFFu);
    EXPECT_TRUE(Bar().HasItem("big", 0));

    // Part numbers from scripts beyond the mask's 32 bits are ignored, not shifted out of range.
    InventoryItem* pair = world.AddItem("pair", 3, 2);
    Bar().AddPart(pair, 33);
    Bar().AddPart(pair, -5);
    EXPECT_EQ(pair->partsMask, 0u);
    Bar().AddPart(pair, 2);
    EXPECT_EQ(Bar().CountParts(pair), 1);
    EXPECT_FALSE(Bar().IsComplete(pair));
    // Bits above the part count do not count.
    pair->partsMask = 0b1110;
    EXPECT_EQ(Bar().CountParts(pair), 1);
}

TEST_F(InventoryModelTest, ANegativePartCountFromTheDataIsTakenOnce) {
    InventoryItem* charm = world.AddItem("charm", 0, -3);
    // AddItem wrote -3, but after AddNodeItem the record holds 0: a whole item with nothing to
    // collect.
    EXPECT_EQ(charm->partCount, 0);
    world.loop.RunScript("take charm noshow", nullptr);
    // Pump runs the interpreter once, so the queued take starts.
    world.Pump();
    ASSERT_EQ(charm->state, 1);
    char held[] = "has charm";
    EXPECT_TRUE(EvaluateConditionList(held));
    // Held whole, a second take leaves it where it is.
    world.loop.RunScript("take charm", nullptr);
    world.Pump();
    // The second take starts no flight, so no icon flies into the bar again.
    EXPECT_EQ(Bar().GetFlightState(), CAppInventory::FlightNone);
}

TEST_F(InventoryModelTest, AFullBarKeepsItsPlacesBelowUsedUp) {
    world.FillBar(98);
    world.AddItem("extra", 0);
    // Places 1 to 98 are taken, so the extra item cannot go past the last place, and that place
    // must not read as used up.
    Bar().TakeItem("extra", nullptr, false, 0, 0, 0);
    InventoryItem* extra = Bar().FindItem("extra");
    EXPECT_EQ(extra->state, CInventory::kLastPlace);
    EXPECT_FALSE(Bar().IsItemUsed("extra"));
    EXPECT_EQ(world.state->GetCurrentProfile().itemStates[extra->index], CInventory::kLastPlace);
}

TEST_F(InventoryModelTest, CountHeldItemsCountsTakenAndPartlyCollectedButNotUsedUp) {
    world.AddItem("key", 1);
    world.AddItem("map", 2, 3, 0b001);
    world.AddItem("coin", 99);
    world.AddItem("rope", 0);
    // Only key (state 1) and the partly collected map (state 2) count; coin is used up and rope
    // was never taken.
    EXPECT_EQ(Bar().CountHeldItems(), 2);
    char condition[] = "inventory 2";
    EXPECT_TRUE(EvaluateConditionList(condition));
}

TEST_F(InventoryModelTest, IconsLoadOnlyForItemsInTheBar) {
    world.AddItem("rope", 0);
    world.AddItem("coin", 99);
    EXPECT_EQ(world.textures.RefCount("inventory\\rope.png"), 0);
    EXPECT_EQ(world.textures.RefCount("inventory\\coin.png"), 0);

    // The alternate icon needs both this texture and the pack file Start always writes for
    // "ring_alt".
    world.textures.Add("inventory\\ring_alt.png", 64, 64);
    InventoryItem* ring = world.AddItem("ring", 1);
    InventoryItem* key = world.AddItem("key", 2);
    EXPECT_NE(ring->icon, nullptr);
    EXPECT_NE(ring->alternateIcon, nullptr); // the pack holds "inventory\ring_alt.png"
    EXPECT_NE(key->icon, nullptr);
    EXPECT_EQ(key->alternateIcon, nullptr);

    // A node load deletes every record with its sprites.
    Bar().ClearItems();
    EXPECT_TRUE(Bar().Items().empty());
    EXPECT_EQ(world.textures.RefCount("inventory\\ring.png"), 0);
    EXPECT_EQ(world.textures.RefCount("inventory\\ring_alt.png"), 0);
}

TEST_F(InventoryModelTest, NodeLoadForgetsHeldHighlightedAndFlyingItems) {
    world.AddItem("key", 1);
    world.AddItem("map", 2);
    Bar().m_pHeldItem = Bar().FindItem("key");
    Bar().SetHighlight("map");
    // This take, given the loop and true, starts a flight, so held, highlighted and flying items
    // are all set before the clear.
    Bar().TakeItem("map", &world.loop, true, 10, 10, 0);
    ASSERT_NE(Bar().GetFlightItem(), nullptr);

    Bar().ClearItems();
    EXPECT_EQ(Bar().m_pHeldItem, nullptr);
    EXPECT_EQ(Bar().GetHighlightedItem(), nullptr);
    EXPECT_EQ(Bar().GetFlightItem(), nullptr);
    // The flight whose item went ends on the next frame instead of drawing a deleted record.
    world.Frame(0.1f);
    EXPECT_EQ(Bar().GetFlightState(), CAppInventory::FlightNone);
}

TEST_F(InventoryModelTest, UnuseAndTheHeldItemThroughTheVerbs) {
    InventoryItem* key = world.AddItem("key", 99);
    // The name matches regardless of case; unuse takes the item from state 99 back to 0 in both
    // the record and the profile.
    world.loop.RunScript("unuse KEY", nullptr);
    world.Pump();
    EXPECT_EQ(key->state, 0);
    EXPECT_EQ(world.state->GetCurrentProfile().itemStates[key->index], 0);

    world.AddItem("map", 1);
    Bar().m_pHeldItem = Bar().FindItem("map");
    char usingMap[] = "using MAP";
    EXPECT_TRUE(EvaluateConditionList(usingMap));
    // Set beforehand so that "clear" is shown to reset dragging as well as the held item.
    g_bDragging = true;
    world.loop.RunScript("clear", nullptr);
    world.Pump();
    EXPECT_EQ(Bar().m_pHeldItem, nullptr);
    EXPECT_FALSE(g_bDragging);
}

TEST_F(InventoryModelTest, HighlightFollowsTheNameAndItsPlaceInView) {
    world.FillBar(10);
    Bar().SetHighlight("ITEM3");
    ASSERT_EQ(Bar().GetHighlightedItem(), Bar().FindItem("item3"));
    int16_t x = 0, y = 0;
    ASSERT_TRUE(Bar().GetHighlightedItemPos(&x, &y));
    // item3 sits in the third slot: 308 + 2 * 95 = 498, plus 44 gives 542; y is 670 + 41 = 711.
    EXPECT_EQ(x, 308 + 2 * 95 + 44);
    EXPECT_EQ(y, 670 + 41);

    Bar().OnCommand("scroll_right", nullptr);
    Bar().OnCommand("scroll_right", nullptr);
    ASSERT_TRUE(Bar().GetHighlightedItemPos(&x, &y));
    EXPECT_EQ(x, 308 + 44); // place 3 is now the leftmost
    Bar().SetHighlight("item2");
    EXPECT_FALSE(Bar().GetHighlightedItemPos(&x, &y)); // left of the view

    // An unknown name clears the highlight rather than keeping item2.
    Bar().SetHighlight("nothing");
    EXPECT_EQ(Bar().GetHighlightedItem(), nullptr);
    Bar().SetHighlight("item1");
    Bar().ClearHighlight();
    EXPECT_EQ(Bar().GetHighlightedItem(), nullptr);
}

TEST_F(InventoryModelTest, HeldItemIsDrawnCentredAtHalfTheScale) {
    world.AddItem("key", 1);
    Bar().DrawHeldItem(500, 400, 1.0f); // nothing held: nothing drawn
    EXPECT_TRUE(world.device.Draws().empty());

    Bar().m_pHeldItem = Bar().FindItem("key");
    Bar().DrawHeldItem(500, 400, 1.2f);
    ASSERT_EQ(world.device.Draws().size(), 1u);
    const DrawCall call = world.device.Draws()[0];
    float cx = 0, cy = 0;
    // (128, 130) is the middle of the 256 by 260 icon AddItem registers, and the 1.2 scale is
    // halved to 0.6.
    call.transform.Apply(128, 130, cx, cy);
    EXPECT_NEAR(cx, 500, 0.01);
    EXPECT_NEAR(cy, 400, 0.01);
    EXPECT_NEAR(call.transform.m11, 0.6, 1e-4);
}

TEST_F(InventoryModelTest, ADeletedSceneIsForgotten) {
    // A menu scene does not show the bar, yet the bar keeps it as the last scene it was given.
    auto menu = std::make_unique<TestScene>();
    menu->SetShow(0);
    Bar().Update(0.1f, menu.get());
    Bar().m_pPenaltyScene = menu.get();
    ASSERT_EQ(Bar().m_pCurrentScene, menu.get());
    // Only the scene is destroyed; nothing tells the bar, yet both of its pointers end up null.
    menu.reset();
    EXPECT_EQ(Bar().m_pCurrentScene, nullptr);
    EXPECT_EQ(Bar().m_pPenaltyScene, nullptr);
    EXPECT_FALSE(Bar().TestCondition("hintvis", nullptr));
}

TEST_F(InventoryModelTest, UnuseOfAnItemInTheBarLeavesNoGap) {
    world.FillBar(3);
    Bar().m_pHeldItem = Bar().FindItem("item2");
    // item2 leaves place 2 of 3, so item3 moves down from 3 to 2 in the record and in the profile,
    // and the held pointer is cleared.
    Bar().UnuseItem("item2");
    EXPECT_EQ(Bar().FindItem("item1")->state, 1);
    EXPECT_EQ(Bar().FindItem("item2")->state, 0);
    EXPECT_EQ(Bar().FindItem("item3")->state, 2);
    EXPECT_EQ(world.state->GetCurrentProfile().itemStates[Bar().FindItem("item3")->index], 2);
    EXPECT_EQ(Bar().m_pHeldItem, nullptr);
    // Taken again, it gets the next free place, not a place another item holds.
    Bar().TakeItem("item2", nullptr, false, 0, 0, 0);
    // item1 and item3 now hold places 1 and 2, so the next free place is 3.
    EXPECT_EQ(Bar().FindItem("item2")->state, 3);
}

} // namespace
