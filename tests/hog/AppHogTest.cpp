/*
 * Tests for CAppPuzzleHog, run against a HogWorld that supplies the host scene, text tables,
 * effect files, headless audio and profile state. Each test adds items to the scene, adopts a new
 * game through Start, then drives it with OnCommand, OnClick, Update and RenderTop. The checks
 * cover the drawn list, the per-position effect objects, the sounds played, the script lines
 * started and the saved list. DrawList clears the scene's text manager before each render, so
 * every check sees the items of one frame only.
 */
#include "HogWorld.h"

#include "scene/ObjectTable.h"

#include "game/AppPuzzleHog.h"
#include "platform/TextItem.h"
#include "scene/ObjParticles.h"
#include "scene/ObjectTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class AppHogTest : public ::testing::Test {
protected:
    // Allocates the game and adopts it into the scene under the given name; the test never deletes
    // it itself. The name picks rows in HogWorld's puzzle, event and tag tables: "hog_test" has
    // all three, while "hog_untagged" has events but no tag row.
    CAppPuzzleHog& Start(HostScene& scene, const char* name = "hog_test") {
        auto* game = new CAppPuzzleHog();
        scene.Adopt(game, name);
        return *game;
    }
    // The list as drawn this frame.
    std::vector<TextItem> DrawList(CAppPuzzleHog& game, HostScene& scene) {
        // Clearing first keeps texts from an earlier render out of the copy taken below.
        scene.GetTextManager().Clear();
        game.RenderTop();
        // Items are copied by value, so the list stays valid after the next Clear.
        std::vector<TextItem> texts;
        for (const auto& item : scene.GetTextManager().Items())
            texts.push_back(*item);
        return texts;
    }
    // rfind(prefix, 0) == 0 is a starts-with test, so the prefix "Gems" matches "Gems (3)".
    // Returns the first match, or nullptr when none starts with the prefix.
    const TextItem* TextOf(const std::vector<TextItem>& texts, const std::string& prefix) {
        for (const TextItem& text : texts)
            if (text.text.rfind(prefix, 0) == 0)
                return &text;
        return nullptr;
    }
    // The members "gem0".. of the group "Gems", in a row.
    std::vector<CObj*> AddGems(int count) {
        // Each gem has multi-part 1 and the shared label "Gems", so the game lists them together
        // at one position. Gem i sits at x 400 + 30i, so three gems lie at 400, 430 and 460.
        std::vector<CObj*> gems;
        for (int i = 0; i < count; ++i)
            gems.push_back(
                world.AddItem(world.scene, {"gem" + std::to_string(i), "Gems", 400.0f + 30 * i, 400, 1}));
        return gems;
    }
    HogWorld world;
};

// Fifteen items fill every position with a plain label.
TEST_F(AppHogTest, TheListFillsFiveColumnsOfThreeInTheBarsPlace) {
    world.AddItems(world.scene, 15);
    CAppPuzzleHog& game = Start(world.scene);
    const std::vector<TextItem> texts = DrawList(game, world.scene);
    ASSERT_EQ(texts.size(), 15u);
    struct Cell {
        int16_t position;
        RECT rect;
    };
    // Cells of 142 by 23 from (326, 674): position 3 tops the second column.
    for (const Cell& c : {Cell{0, {326, 674, 468, 697}}, Cell{2, {326, 720, 468, 743}},
                          Cell{3, {468, 674, 610, 697}}, Cell{14, {894, 720, 1036, 743}}}) {
        SCOPED_TRACE(c.position);
        const std::string label = game.EntryAt(c.position)->object->GetDefaultLabel();
        const TextItem* text = TextOf(texts, label);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text, label); // shown as it is, not looked up
        EXPECT_EQ(text->rect.left, c.rect.left);
        EXPECT_EQ(text->rect.top, c.rect.top);
        EXPECT_EQ(text->rect.right, c.rect.right);
        EXPECT_EQ(text->rect.bottom, c.rect.bottom);
        EXPECT_EQ(text->font, 1);
        EXPECT_EQ(text->colour, 0xd0c3a464u);
        EXPECT_EQ(text->format, 5);
        EXPECT_EQ(text->alpha, 255);
    }
}

// Fourteen single items plus a three-member group make fifteen positions. The group's label shows
// its remaining count while more than one member is left, and drops the count for the last one.
TEST_F(AppHogTest, AGroupCountsDownThenFadesOutWithItsLastFind) {
    world.AddItems(world.scene, 14);
    const std::vector<CObj*> parts = AddGems(3);
    CAppPuzzleHog& game = Start(world.scene);
    const std::vector<std::string> expected{"Gems (3)", "Gems (2)", "Gems"};
    for (int i = 0; i < 3; ++i) {
        const std::vector<TextItem> texts = DrawList(game, world.scene);
        const TextItem* text = TextOf(texts, "Gems");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text, expected[size_t(i)]);
        EXPECT_EQ(text->alpha, 255);
        game.OnCommand("find", parts[size_t(i)]->GetName());
    }
    // Half a second after the last find, the alpha is 255 - 250*0.5 = 130. Another 0.6 s brings
    // the total to 1.1 s, past 255/250 = 1.02 s, so the label is no longer drawn.
    game.Update(0.5f);
    const std::vector<TextItem> texts = DrawList(game, world.scene);
    const TextItem* fading = TextOf(texts, "Gems");
    ASSERT_NE(fading, nullptr);
    EXPECT_EQ(fading->alpha, 130);
    game.Update(0.6f);
    EXPECT_EQ(TextOf(DrawList(game, world.scene), "Gems"), nullptr);
}

// Effects belong to list positions: a group of three members has one pair, shared by its members.
TEST_F(AppHogTest, EachListPositionLoadsOneEffectWhateverItsGroupSize) {
    // Under the "uw_" path the scene counts as under water, so both effect layers are loaded.
    world.scene.SetPath("scenes\\uw_cave\\uw_cave.kvi");
    world.AddItems(world.scene, 14);
    const std::vector<CObj*> gems = AddGems(3);
    CAppPuzzleHog& game = Start(world.scene);
    // Seventeen entries over fifteen positions, yet each layer holds fifteen effects: one per
    // position, not one per entry.
    ASSERT_EQ(game.Entries().size(), 17u);
    EXPECT_EQ(game.FirstLayerEffects().size(), 15u);
    EXPECT_EQ(game.SecondLayerEffects().size(), 15u);
    // Counting the objects named fx_one and fx_two in the scene shows that exactly fifteen copies
    // of each file were loaded into the scene's object table.
    int loaded[2] = {};
    for (CObj* object : world.scene.GetObjects()->Objects())
        for (int layer = 0; layer < 2; ++layer)
            if (std::string(object->GetName()) == (layer == 0 ? "fx_one" : "fx_two"))
                ++loaded[layer];
    EXPECT_EQ(loaded[0], 15);
    EXPECT_EQ(loaded[1], 15);

    // Finding the last gem completes the group, so both layers at the group's shared position are
    // shown.
    game.OnCommand("find", gems[2]->GetName());
    const HogEntry* entry = nullptr;
    for (const HogEntry* e : game.Entries())
        if (e->object == gems[2])
            entry = e;
    ASSERT_NE(entry, nullptr);
    CObj* first = game.FirstLayerEffects().at(size_t(entry->position));
    CObj* second = game.SecondLayerEffects().at(size_t(entry->position));
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->IsVisible());
    EXPECT_TRUE(second->IsVisible());
}

TEST_F(AppHogTest, AFindPlaysItsSoundFadesTheItemAndStartsTheEffectAtItsCentre) {
    // Sixteen items, only fifteen of them listed.
    world.AddItems(world.scene, 16);
    CAppPuzzleHog& game = Start(world.scene);
    ASSERT_EQ(game.FirstLayerEffects().size(), 15u);
    for (size_t i = 0; i < 15; ++i) {
        ASSERT_NE(game.FirstLayerEffects()[i], nullptr);
        EXPECT_FALSE(game.FirstLayerEffects()[i]->IsVisible());
        EXPECT_EQ(game.SecondLayerEffects()[i], nullptr); // not under water
    }
    HogEntry* entry = game.EntryAt(4);
    CObj* item = entry->object;
    // +5 lands inside the item's 20-pixel square.
    game.OnClick(int16_t(item->m_vPos.x + 5), int16_t(item->m_vPos.y + 5));
    EXPECT_EQ(world.Sounds(), std::vector<std::string>{"sounds\\hog_find.ogg"});
    EXPECT_EQ(entry->found, 1);
    EXPECT_TRUE(item->m_bFadeActive);
    EXPECT_EQ(item->m_fFadeTarget, 0.0f);
    EXPECT_EQ(item->m_fFadeDuration, 3.0f);

    auto* effect = dynamic_cast<CObjParticles*>(game.FirstLayerEffects()[4]);
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->IsVisible());
    EXPECT_FALSE(effect->IsPaused());
    // The effect centre is the item position plus half of the 20-pixel size.
    EXPECT_EQ(effect->m_vPos.x, item->m_vPos.x + 10);
    EXPECT_EQ(effect->m_vPos.y, item->m_vPos.y + 10);
    EXPECT_EQ(effect->m_vPos.z, 5098.0f);
    for (size_t i = 0; i < 15; ++i) {
        if (i != 4) {
            EXPECT_FALSE(game.FirstLayerEffects()[i]->IsVisible()) << i;
        }
    }

    // Once its particles have died out the effect is put away again.
    effect->Pause();
    for (int i = 0; i < 40 && !effect->IsFinished(); ++i) {
        effect->Update(0.5f);
        game.Update(0.5f);
    }
    // One more game update lets the game see the finished effect and hide and pause it again.
    game.Update(0.1f);
    EXPECT_FALSE(effect->IsVisible());
    EXPECT_TRUE(effect->IsPaused());
}

// Nothing waits for the found item's fade: when it ends it tells nobody, and a script's own fade that runs
// meanwhile keeps its time.
TEST_F(AppHogTest, AFoundItemsFadeLeavesAScriptsOwnFadeItsTime) {
    world.AddItems(world.scene, 15);
    // The curtain is an item too, which makes sixteen candidates for fifteen positions.
    CObj* curtain = world.AddItem(world.scene, {"curtain", "Curtain", 900, 600});
    CAppPuzzleHog& game = Start(world.scene);
    // The zero-length update starts the script's five-second fade.
    world.loop.RunScript("fade curtain 0 5", nullptr);
    world.loop.Update(0);
    ASSERT_TRUE(world.loop.IsCurrentCommand("fade", "curtain"));

    // The list is drawn at random from sixteen items, the curtain among them: find another one.
    CObj* item = game.EntryAt(0)->object == curtain ? game.EntryAt(1)->object : game.EntryAt(0)->object;
    game.OnClick(int16_t(item->m_vPos.x + 5), int16_t(item->m_vPos.y + 5));
    // 35 frames of 0.1 s make 3.5 s: past the find's three-second fade but short of the curtain's
    // five.
    for (int frame = 0; frame < 35; ++frame) {
        item->Update(0.1f);
        curtain->Update(0.1f);
        world.loop.Update(0.1f);
    }
    EXPECT_FALSE(item->IsVisible()) << "the find's three-second fade is over";
    EXPECT_TRUE(world.loop.IsCurrentCommand("fade", "curtain")) << "3.5 seconds into five";
}

// The hosting scene's name says it lies under water; the bar is not asked (a scene may show none).
TEST_F(AppHogTest, UnderWaterEachFindPlaysTwoLayers) {
    // Only the path differs from the dry-scene test above, and it alone switches on the second
    // layer.
    world.scene.SetPath("scenes\\UW_reef\\uw_reef_hog.kvi");
    world.AddItems(world.scene, 16);
    CAppPuzzleHog& game = Start(world.scene);
    HogEntry* entry = game.EntryAt(9);
    game.OnCommand("find", entry->object->GetName());
    CObj* first = game.FirstLayerEffects()[9];
    CObj* second = game.SecondLayerEffects()[9];
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->IsVisible());
    EXPECT_TRUE(second->IsVisible());
    // The second layer sits one below the first layer's depth of 5098.
    EXPECT_EQ(second->m_vPos.z, 5097.0f);
    EXPECT_STREQ(second->GetName(), "fx_two");
}

TEST_F(AppHogTest, MissingEffectFilesLeaveNoEffects) {
    // A world built with false has no effect files in scenes.pak. Its constructor points
    // g_pCurrentScene at its own scene.
    HogWorld bare(false);
    bare.AddItems(bare.scene, 16);
    auto* game = new CAppPuzzleHog();
    bare.scene.Adopt(game, "hog_test");
    HogEntry* entry = game->EntryAt(0);
    game->OnCommand("find", entry->object->GetName());
    EXPECT_EQ(entry->found, 1);
    EXPECT_TRUE(std::all_of(game->FirstLayerEffects().begin(), game->FirstLayerEffects().end(),
                            [](CObj* effect) { return effect == nullptr; }));
    // This update must cope with every effect slot being null; the test passes by reaching its
    // end.
    game->Update(0.1f);
}

// The first completion runs the game's "1" event after a pause and records tag 1; a later game of the
// same name runs the "2" event. Either way the list in the profile is cleared for a fresh draw.
TEST_F(AppHogTest, CompletionRunsTheFirstEventOnceThenTheSecondOnLaterGames) {
    world.AddItems(world.scene, 15);
    CAppPuzzleHog& game = Start(world.scene);
    for (int16_t p = 0; p < 15; ++p)
        game.OnCommand("find", game.EntryAt(p)->object->GetName());
    // Dropping the fifteen find sounds leaves only what completion plays.
    world.ClearSounds();
    // Fifty ticks of 0.1 s give five seconds, long enough for the 1.5-second wait.
    world.RunScripts();
    // Fifteen queued completion tests, one completion.
    const std::vector<std::string> started = world.Started();
    // Every find queues its own completion test, yet only the test run after the last find
    // completes.
    EXPECT_EQ(std::count(started.begin(), started.end(), "action checkdone"), 15);
    EXPECT_EQ(world.Sounds(), std::vector<std::string>{"sounds\\hog_win.ogg"});
    std::vector<std::string> tail(started.end() - 2, started.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"wait 1.5", "say first"}));
    EXPECT_EQ(world.nodes.GetNodeTag("hog_test"), 1);
    // Completion clears slot 2's saved list to zeros so that the next visit draws afresh.
    EXPECT_EQ(world.SavedList(), std::vector<uint8_t>(15, 0));

    world.ClearStarted();
    // Hidden items are never listed, so without this the second game would find nothing to list.
    for (CObj* object : world.scene.GetObjects()->Objects())
        object->Show(); // a later visit: the items the first game faded out are back
    // The tag now reads 1, so this game of the same name takes the "2" event.
    CAppPuzzleHog& later = Start(world.scene);
    ASSERT_EQ(later.Entries().size(), 15u);
    later.OnCommand("finish", nullptr);
    world.RunScripts();
    // Forced: no pause.
    EXPECT_EQ(world.Started(), std::vector<std::string>{"say again"});
    EXPECT_EQ(world.nodes.GetNodeTag("hog_test"), 2);
}

// A game left with every position found, before its completion test ran, completes when entered.
TEST_F(AppHogTest, ARestoredListWithEverythingFoundCompletes) {
    // Slot 2 is the number in hog_test's row of puzzles.txt. The list holds the indices 14 down to
    // 0, with every position marked found.
    world.AddItems(world.scene, 15);
    uint8_t list[15], found[15];
    for (int p = 0; p < 15; ++p) {
        list[p] = uint8_t(14 - p);
        found[p] = 1;
    }
    world.state->SetHogList(2, list);
    world.state->SetHogFound(2, found);
    CAppPuzzleHog& game = Start(world.scene);
    ASSERT_EQ(game.GetFoundCount(), 15);
    world.RunScripts();
    const std::vector<std::string> started = world.Started();
    EXPECT_EQ(std::count(started.begin(), started.end(), "action checkdone"), 1);
    EXPECT_EQ(world.Sounds(), std::vector<std::string>{"sounds\\hog_win.ogg"});
    EXPECT_EQ(world.nodes.GetNodeTag("hog_test"), 1);
    EXPECT_EQ(world.SavedList(), std::vector<uint8_t>(15, 0));
}

// Its tag reads -1, which is not an earlier completion.
TEST_F(AppHogTest, AGameWithoutATagRowCountsItsFirstCompletionAsTheFirst) {
    world.AddItems(world.scene, 15);
    // "hog_untagged" has event rows but no row in tags.txt.
    CAppPuzzleHog& game = Start(world.scene, "hog_untagged");
    ASSERT_EQ(world.nodes.GetNodeTag("hog_untagged"), -1);
    game.OnCommand("finish", nullptr);
    world.RunScripts();
    EXPECT_EQ(world.Started(), std::vector<std::string>{"say first"});
}

TEST_F(AppHogTest, TheOverlayWordsBuildTheGameNamedByTheSecondWord) {
    // Registers the overlay words that BuildFromSpec turns into this game.
    CAppPuzzleHog::Register();
    // Node 3 fills the %d in the second word, which gives "hog_node3_1".
    world.state->SetNode(3);
    world.AddItems(world.scene, 15);
    for (const char* spec : {"puz_hog hog_node%d_1", "PUZZLE_HOG hog_node%d_1"}) {
        SCOPED_TRACE(spec);
        // Each spec builds in a fresh host with its own fifteen items.
        HostScene host;
        world.AddItems(host, 15);
        host.BuildFromSpec(spec);
        auto* game = dynamic_cast<CAppPuzzleHog*>(host.GetPuzzle());
        ASSERT_NE(game, nullptr);
        EXPECT_STREQ(game->GetName(), "hog_node3_1");
        EXPECT_EQ(game->Entries().size(), 15u);
    }
}

} // namespace
