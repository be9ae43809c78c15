#include "HogWorld.h"

#include "core/Random.h"
#include "scene/ObjectTable.h"
#include "ui/PuzzleHog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The scene's findable items in scene order, as the saved list indexes them.
std::vector<CObj*> Items(CScene& scene) {
    std::vector<CObj*> items;
    for (CObj* object : scene.GetObjects()->Objects())
        if (object->GetTag() == ObjTag::Item)
            items.push_back(object);
    return items;
}

int IndexOf(CScene& scene, const CObj* object) {
    const std::vector<CObj*> items = Items(scene);
    return int(std::find(items.begin(), items.end(), object) - items.begin());
}

class HogListTest : public ::testing::Test {
protected:
    CPuzzleHog& Start(HostScene& scene, const char* name = "hog_test") {
        auto* game = new CPuzzleHog();
        scene.Adopt(game, name);
        return *game;
    }
    HogWorld world;
};

TEST_F(HogListTest, BuildsFifteenDistinctVisibleItemsAndSavesThem) {
    world.AddItems(world.scene, 24);
    // Hidden items are never listed.
    for (int i : {1, 5, 9})
        Items(world.scene)[i]->Hide();
    SeedRandom(7);
    CPuzzleHog& game = Start(world.scene);

    EXPECT_TRUE(game.IsHiddenObjectGame());
    EXPECT_TRUE(game.KeepsState());
    ASSERT_EQ(game.Entries().size(), 15u);
    EXPECT_EQ(game.GetListLength(), 15);
    std::set<CObj*> objects;
    const std::vector<uint8_t> saved = world.SavedList();
    for (int16_t p = 0; p < 15; ++p) {
        HogEntry* entry = game.EntryAt(p);
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->object->IsVisible());
        EXPECT_EQ(saved[p], IndexOf(world.scene, entry->object)) << p;
        objects.insert(entry->object);
    }
    EXPECT_EQ(objects.size(), 15u);
    EXPECT_EQ(world.SavedFound(), std::vector<uint8_t>(15, 0));
    // The profile went to disk with the list.
    world.state->GetCurrentProfile() = ProfileRecord();
    ASSERT_EQ(world.state->LoadProfile(), 0);
    EXPECT_EQ(world.SavedList(), saved);
}

TEST_F(HogListTest, ReenteringShowsTheSameListWithTheFoundItemsHiddenAndCounted) {
    world.AddItems(world.scene, 20);
    SeedRandom(3);
    CPuzzleHog& first = Start(world.scene);
    std::vector<CObj*> listed;
    for (int16_t p = 0; p < 15; ++p)
        listed.push_back(first.EntryAt(p)->object);
    first.OnCommand("find", listed[4]->GetName());
    first.OnCommand("find", listed[11]->GetName());
    EXPECT_EQ(first.GetFoundCount(), 2);

    HostScene again;
    world.AddItems(again, 20);
    g_pCurrentScene = &again;
    SeedRandom(99); // a new draw would give another list
    CPuzzleHog& second = Start(again);
    ASSERT_EQ(second.Entries().size(), 15u);
    EXPECT_EQ(second.GetFoundCount(), 2);
    for (int16_t p = 0; p < 15; ++p) {
        HogEntry* entry = second.EntryAt(p);
        EXPECT_EQ(IndexOf(again, entry->object), IndexOf(world.scene, listed[p])) << p;
        const bool found = p == 4 || p == 11;
        EXPECT_EQ(entry->found != 0, found) << p;
        EXPECT_EQ(entry->object->IsVisible(), !found) << p;
    }
    EXPECT_TRUE(second.TestCondition("found", listed[4]->GetName()));
    EXPECT_FALSE(second.TestCondition("found", listed[5]->GetName()));
    g_pCurrentScene = &world.scene;
}

// Always-listed items over many draws: each visible one listed once at its own position, and a group
// with two always-listed members listed once, with no random draw taking another of its members.
TEST_F(HogListTest, AlwaysListedItemsKeepDistinctPositionsAndGroupsAreListedOnce) {
    world.AddItems(world.scene, 20);
    for (int i = 0; i < 3; ++i)
        world.AddItem(world.scene, {"shell" + std::to_string(i), "Shells", 400.0f + 30 * i, 400, 1, i < 2});
    for (int i = 0; i < 4; ++i)
        world.AddItem(world.scene,
                      {"keep" + std::to_string(i), "Keep" + std::to_string(i), 500, 30.0f * i, 0, 1});
    world.AddItem(world.scene, {"hiddenkeep", "HiddenKeep", 600, 0, 0, 1, false});
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        world.state->ClearHogList(2);
        SeedRandom(seed);
        CPuzzleHog& game = Start(world.scene);
        std::set<int16_t> shellPositions, keepPositions;
        int shells = 0;
        for (HogEntry* entry : game.Entries()) {
            const std::string name = entry->object->GetName();
            if (name.rfind("shell", 0) == 0) {
                ++shells;
                shellPositions.insert(entry->position);
            }
            if (name.rfind("keep", 0) == 0)
                keepPositions.insert(entry->position);
            EXPECT_NE(name, "hiddenkeep");
        }
        EXPECT_EQ(shells, 3);
        EXPECT_EQ(shellPositions.size(), 1u);
        EXPECT_EQ(keepPositions.size(), 4u);
        EXPECT_EQ(keepPositions.count(*shellPositions.begin()), 0u);
        for (int16_t p = 0; p < 15; ++p)
            EXPECT_NE(game.EntryAt(p), nullptr);
    }
}

// A group of ten lists its first eight members at one position; neither its ninth member nor a loose
// item carrying a group's label is ever drawn as a second listing of the group.
TEST_F(HogListTest, AGroupIsListedAtOnePositionWhateverCarriesItsLabel) {
    world.AddItems(world.scene, 16);
    for (int i = 0; i < 10; ++i)
        world.AddItem(world.scene, {"bead" + std::to_string(i), "Beads", 30.0f * i, 500, 1});
    for (int i = 0; i < 2; ++i)
        world.AddItem(world.scene, {"shell" + std::to_string(i), "Shells", 30.0f * i, 550, 1});
    world.AddItem(world.scene, {"looseshell", "Shells", 100, 550});
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        world.state->ClearHogList(2);
        SeedRandom(seed);
        CPuzzleHog& game = Start(world.scene);
        std::map<std::string, std::set<int16_t>> positionsOfLabel;
        std::set<CObj*> objects;
        int beads = 0;
        for (HogEntry* entry : game.Entries()) {
            EXPECT_TRUE(objects.insert(entry->object).second) << entry->object->GetName() << " listed twice";
            positionsOfLabel[entry->object->GetDefaultLabel()].insert(entry->position);
            const std::string name = entry->object->GetName();
            if (name.rfind("bead", 0) == 0) {
                ++beads;
                EXPECT_NE(name, "bead8");
                EXPECT_NE(name, "bead9");
            }
        }
        EXPECT_TRUE(beads == 0 || beads == 8) << beads;
        EXPECT_LE(positionsOfLabel["Beads"].size(), 1u);
        EXPECT_LE(positionsOfLabel["Shells"].size(), 1u);
        EXPECT_EQ(game.GetListLength(), 15);
    }
}

TEST_F(HogListTest, AGroupOfThreeIsFoundOnlyWithItsLastMember) {
    world.AddItems(world.scene, 14);
    CObjItem* parts[3];
    for (int i = 0; i < 3; ++i)
        parts[i] = world.AddItem(world.scene, {"coin" + std::to_string(i), "Coins", 400.0f + 30 * i, 400, 1});
    CPuzzleHog& game = Start(world.scene);
    ASSERT_EQ(game.Entries().size(), 17u);
    const int16_t position = [&] {
        for (HogEntry* entry : game.Entries())
            if (entry->object == parts[0])
                return entry->position;
        return int16_t(-1);
    }();
    ASSERT_GE(position, 0);
    std::vector<uint8_t> bits;
    for (HogEntry* entry : game.Entries())
        if (entry->position == position)
            bits.push_back(entry->partBit);
    EXPECT_EQ(bits, (std::vector<uint8_t>{1, 2, 4}));

    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(game.RemainingParts(position), 3 - i);
        EXPECT_EQ(game.GetFoundCount(), 0);
        game.OnCommand("find", parts[i]->GetName());
        EXPECT_FALSE(game.TestCondition("find", parts[i]->GetName()));
    }
    EXPECT_EQ(game.GetFoundCount(), 1);
    EXPECT_EQ(world.SavedFound()[position], 7);
    // "found" never answers for a group, complete or not.
    EXPECT_FALSE(game.TestCondition("found", "coin"));
}

// A scene with too few items must not hang the draw: the list is shorter, packed from position 0;
// with no item visible nothing is listed or saved.
TEST_F(HogListTest, AScarceSceneGivesAShorterPackedList) {
    world.AddItems(world.scene, 4);
    world.AddItem(world.scene, {"late", "Late", 500, 0, 0, 1});
    SeedRandom(5);
    CPuzzleHog& game = Start(world.scene);
    EXPECT_EQ(game.Entries().size(), 5u);
    EXPECT_EQ(game.GetListLength(), 5);
    for (int16_t p = 0; p < 5; ++p)
        EXPECT_NE(game.EntryAt(p), nullptr) << p;

    // The short list restores as it was.
    const std::vector<uint8_t> saved = world.SavedList();
    CPuzzleHog& again = Start(world.scene);
    EXPECT_EQ(again.Entries().size(), 5u);
    EXPECT_EQ(world.SavedList(), saved);

    HostScene bare;
    world.AddItem(bare, {"gone", "Gone", 0, 0, 0, 0, false});
    g_pCurrentScene = &bare;
    CPuzzleHog& none = Start(bare, "hog_other");
    EXPECT_TRUE(none.Entries().empty());
    EXPECT_EQ(world.SavedList(3), std::vector<uint8_t>(15, 0));
    EXPECT_EQ(none.GetHintObject(), nullptr);
    g_pCurrentScene = &world.scene;
}

// A saved list that names items the scene no longer has is dropped and a new list drawn.
TEST_F(HogListTest, ASavedListThatNoLongerFitsTheSceneIsDrawnAgain) {
    world.AddItems(world.scene, 16);
    uint8_t stale[15];
    for (int p = 0; p < 15; ++p)
        stale[p] = uint8_t(p + 10); // indices up to 24
    world.state->SetHogList(2, stale);
    CPuzzleHog& game = Start(world.scene);
    ASSERT_EQ(game.Entries().size(), 15u);
    for (uint8_t index : world.SavedList())
        EXPECT_LT(index, 16);
}

// A list of nothing but empty positions is no list: a new one is drawn and saved.
TEST_F(HogListTest, ASavedListOfEmptyPositionsIsDrawnAgain) {
    world.AddItems(world.scene, 16);
    uint8_t empty[15];
    std::fill(std::begin(empty), std::end(empty), CPuzzleHog::kNoItem);
    world.state->SetHogList(2, empty);
    CPuzzleHog& game = Start(world.scene);
    EXPECT_EQ(game.Entries().size(), 15u);
    EXPECT_EQ(game.GetListLength(), 15);
    for (uint8_t index : world.SavedList())
        EXPECT_LT(index, 16);
}

// A completed game leaves its found bits behind; a new list's group must not count as found from them.
TEST_F(HogListTest, FoundBitsOfAnEarlierListDoNotCountForANewOne) {
    world.AddItems(world.scene, 14);
    for (int i = 0; i < 2; ++i)
        world.AddItem(world.scene, {"cup" + std::to_string(i), "Cups", 400.0f + 30 * i, 400, 1});
    uint8_t oldFound[15];
    std::fill(std::begin(oldFound), std::end(oldFound), uint8_t(0xFF));
    world.state->SetHogFound(2, oldFound);
    CPuzzleHog& game = Start(world.scene);
    EXPECT_EQ(game.GetFoundCount(), 0);
    for (HogEntry* entry : game.Entries())
        EXPECT_EQ(entry->found, 0);
    EXPECT_EQ(world.SavedFound(), std::vector<uint8_t>(15, 0));
}

} // namespace
