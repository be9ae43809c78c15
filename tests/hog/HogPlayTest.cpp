/*
 * Tests for how CPuzzleHog plays: finds and misses from clicks, the ten-second miss window and its
 * penalty on the bar, drags and drops, the finish command, the hint, leaving the game, and the tab
 * key. The fixture places twenty items through HogWorld and adopts one game, so fifteen of them
 * are listed. Sounds are read back from the headless audio, and started script lines from the
 * command log.
 */
#include "HogWorld.h"

#include "core/ViewLayers.h"
#include "ui/PuzzleHog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Twenty items 20 pixels square, 30 apart from (0, 0); (700, 700) hits none of them.
class HogPlayTest : public ::testing::Test {
protected:
    // AddItems puts item i at (30*(i%10), 30*(i/10)), so the twenty items cover x 0 to 310 and y 0
    // to 50.
    HogPlayTest() {
        world.AddItems(world.scene, 20);
        game = new CPuzzleHog();
        world.scene.Adopt(game, "hog_test");
    }
    // +5 on each axis lands inside the item's 20-pixel square.
    void ClickOn(const CObj* object) {
        game->OnClick(int16_t(object->m_vPos.x + 5), int16_t(object->m_vPos.y + 5));
    }
    void Miss() { game->OnClick(700, 700); }
    int Played(const std::string& name) const {
        const std::vector<std::string> sounds = world.Sounds();
        return int(std::count(sounds.begin(), sounds.end(), name));
    }

    HogWorld world;
    CPuzzleHog* game = nullptr;
};

TEST_F(HogPlayTest, AClickOnAListedItemFindsItAndQueuesTheCompletionTest) {
    HogEntry* entry = game->EntryAt(6);
    ClickOn(entry->object);
    EXPECT_EQ(entry->found, 1);
    EXPECT_EQ(game->GetJustFound(), entry);
    EXPECT_EQ(game->GetLabelFade(), 255.0f);
    EXPECT_EQ(game->GetFoundCount(), 1);
    // The found byte is stored at the entry's position index.
    EXPECT_EQ(world.SavedFound()[6], 1);
    world.RunScripts();
    EXPECT_EQ(world.Started(), std::vector<std::string>{"action checkdone"});
    // A second click on it is a miss; the label has faded after a second (250 a second from 255).
    ClickOn(entry->object);
    EXPECT_EQ(game->GetMisses(), 1);
    // 255 - 250*0.5 = 130. The next 0.55 s brings the total to 1.05 s, past the 1.02 s that 255
    // lasts, so the just-found entry is cleared.
    game->Update(0.5f);
    EXPECT_FLOAT_EQ(game->GetLabelFade(), 130.0f);
    game->Update(0.55f);
    EXPECT_EQ(game->GetJustFound(), nullptr);
}

// A mode to set on the world and whether three quick misses should bring the penalty in that mode.
struct MissCase {
    uint8_t mode;
    bool punished;
};

// Three misses within ten seconds: in expert mode the demon sound and the bar's penalty, in casual mode
// only the miss sounds; either way the count starts again.
TEST_F(HogPlayTest, ThreeQuickMissesArePunishedOnlyInExpertMode) {
    for (const MissCase c : {MissCase{1, true}, MissCase{0, false}, MissCase{2, true}}) {
        SCOPED_TRACE(int(c.mode));
        world.SetMode(c.mode);
        world.ClearSounds();
        // An earlier case may have left the penalty on.
        world.bar.m_bPenaltyActive = false;
        Miss();
        EXPECT_EQ(game->GetMissWindow(), 10.0f);
        // The updates total 8 s, still inside the 10-second window, so the third miss counts.
        game->Update(4);
        Miss();
        game->Update(4);
        Miss();
        EXPECT_EQ(Played("sounds\\hog_miss.ogg"), 3);
        // The third miss resets the count in either mode.
        EXPECT_EQ(game->GetMisses(), 0);
        EXPECT_EQ(Played("sounds\\demon_short.ogg"), c.punished ? 1 : 0);
        EXPECT_EQ(world.bar.m_bPenaltyActive, c.punished);
        if (c.punished) {
            EXPECT_EQ(world.bar.m_fPenaltyTimer, 90.0f);
            EXPECT_EQ(world.bar.m_pPenaltyScene, &world.scene);
        }
        // The remaining 2 s of the window run out, so the next case starts from no misses.
        game->Update(5); // the window runs out
    }
}

TEST_F(HogPlayTest, AFindResetsTheMissCountButNotTheWindowAndTheWindowEndsTheCount) {
    world.SetMode(1);
    Miss();
    Miss();
    // Three seconds take the window down to 7.
    game->Update(3);
    ClickOn(game->EntryAt(0)->object);
    EXPECT_EQ(game->GetMisses(), 0);
    EXPECT_FLOAT_EQ(game->GetMissWindow(), 7.0f);
    Miss();
    EXPECT_EQ(game->GetMisses(), 1);
    EXPECT_FALSE(world.bar.m_bPenaltyActive);
    // The miss after a find counts as a first one again and restarts the window.
    EXPECT_EQ(game->GetMissWindow(), 10.0f);
    // This second miss leaves the count at 2. The ten seconds that follow end the window, which
    // clears the count and leaves the window at 0.
    Miss();
    game->Update(10);
    EXPECT_EQ(game->GetMisses(), 0);
    EXPECT_EQ(game->GetMissWindow(), 0.0f);
    Miss();
    EXPECT_EQ(game->GetMisses(), 1);
    EXPECT_FALSE(world.bar.m_bPenaltyActive);
}

TEST_F(HogPlayTest, WhileThePenaltyRunsClicksNeitherFindNorMissAndNoDragStarts) {
    world.bar.m_bPenaltyActive = true;
    CObj* item = game->EntryAt(2)->object;
    // The "Action Drag" default action makes the item draggable.
    item->m_defaultAction = "Action Drag";
    // Dragged objects are picked by their hit area, as the interface picks them.
    SetRect(&item->m_rcHit, int(item->m_vPos.x), int(item->m_vPos.y), int(item->m_vPos.x) + 20,
            int(item->m_vPos.y) + 20);
    ClickOn(item);
    Miss();
    EXPECT_EQ(game->EntryAt(2)->found, 0);
    EXPECT_EQ(game->GetMisses(), 0);
    EXPECT_TRUE(world.Sounds().empty());
    // While the penalty is on, a drag is refused; once it is off, the same press starts one.
    EXPECT_FALSE(game->OnBeginDrag(int16_t(item->m_vPos.x + 5), int16_t(item->m_vPos.y + 5)));
    world.bar.m_bPenaltyActive = false;
    EXPECT_TRUE(game->OnBeginDrag(int16_t(item->m_vPos.x + 5), int16_t(item->m_vPos.y + 5)));
    EXPECT_EQ(game->GetDragged(), item);
}

TEST_F(HogPlayTest, ADraggedObjectFollowsTheMouseAndGoesHomeWithItsDepth) {
    // The name has a directory part; the drag command below and the case-changed "KEY" condition
    // both match it by "key".
    CObj* key = world.AddItem(world.scene, {"objects\\key", "Key", 400, 300, 0, 0, true});
    key->m_vPos.z = 120;
    game->OnCommand("drag", "key");
    ASSERT_EQ(game->GetDragged(), key);
    // Dragging lifts the object to depth 2500 and hides the cursor label.
    EXPECT_EQ(key->m_vPos.z, 2500.0f);
    EXPECT_TRUE(game->HidesCursorLabel());
    EXPECT_TRUE(game->TestCondition("dragging", "KEY"));
    EXPECT_FALSE(game->TestCondition("dragging", "lamp"));
    EXPECT_FALSE(game->TestCondition("cursor", nullptr));

    // The mouse at (611, 205) puts the 20-pixel key's corner at (601, 195).
    g_MouseX = 611;
    g_MouseY = 205;
    game->Update(0.1f);
    EXPECT_EQ(key->m_vPos.x, 601.0f); // centred on the mouse: half of 20
    EXPECT_EQ(key->m_vPos.y, 195.0f);

    // A drop that finds nothing sends it home instead of counting a miss.
    EXPECT_TRUE(game->OnDrop(700, 700));
    EXPECT_EQ(game->GetMisses(), 0);
    world.RunScripts();
    // The key travels home over 0.4 s and regains its old depth of 120.
    EXPECT_EQ(world.Started(), (std::vector<std::string>{"move key 400 300 .4", "action enddrag"}));
    EXPECT_EQ(game->GetDragged(), nullptr);
    EXPECT_EQ(key->m_vPos.x, 400.0f);
    EXPECT_EQ(key->m_vPos.y, 300.0f);
    EXPECT_EQ(key->m_vPos.z, 120.0f);
    EXPECT_FALSE(game->HidesCursorLabel());
}

TEST_F(HogPlayTest, ClearingADragHidesTheObjectAndEndingNoDragDoesNothing) {
    CObj* key = world.AddItem(world.scene, {"key", "Key", 400, 300});
    // With nothing dragged, both commands leave the key as it was.
    game->OnCommand("enddrag", nullptr);
    game->OnCommand("cleardrag", nullptr);
    EXPECT_TRUE(key->IsVisible());
    EXPECT_EQ(key->m_vPos.x, 400.0f);
    game->OnCommand("drag", "key");
    game->OnCommand("cleardrag", nullptr);
    EXPECT_FALSE(key->IsVisible());
    EXPECT_EQ(game->GetDragged(), nullptr);
    // A drag of a name the scene lacks drags nothing.
    game->OnCommand("drag", "nothing_here");
    EXPECT_EQ(game->GetDragged(), nullptr);
}

TEST_F(HogPlayTest, FinishFindsEverythingAndHidesIt) {
    game->OnCommand("find", game->EntryAt(0)->object->GetName());
    game->OnCommand("finish", nullptr);
    // One find, then finish, gives all fifteen positions found.
    EXPECT_EQ(game->GetFoundCount(), 15);
    for (HogEntry* entry : game->Entries()) {
        EXPECT_EQ(entry->found, 1);
        // The one found before is the variant's to fade out.
        EXPECT_EQ(entry->object->IsVisible(), entry == game->EntryAt(0));
    }
    // Every saved found byte is 1.
    EXPECT_EQ(world.SavedFound(), std::vector<uint8_t>(15, 1));
    EXPECT_EQ(game->GetHintObject(), nullptr);
}

TEST_F(HogPlayTest, TheHintPointsAtAnItemStillToFind) {
    // Fourteen finds leave only position 14 open.
    for (int16_t p = 0; p < 14; ++p)
        game->OnCommand("find", game->EntryAt(p)->object->GetName());
    // Asking five times shows the hint settles on the one open item each time.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(game->GetHintObject(), game->EntryAt(14)->object);
}

TEST_F(HogPlayTest, LeavingTheGameEndsItsPenaltyAndEmptiesTheHintMeter) {
    world.bar.m_bPenaltyActive = true;
    world.bar.m_fHintCharge = 60;
    // The demon sound plays first so the test can see leaving stop it.
    world.audio->Play("sounds\\demon_short.ogg", AUDIO_CHANNEL_EFFECTS, false, false, false, 0.0f);
    // Adopting a new game into the scene counts as leaving the old one.
    world.scene.Adopt(new CPuzzleHog(), "hog_test");
    EXPECT_FALSE(world.bar.m_bPenaltyActive);
    EXPECT_EQ(world.bar.m_fHintCharge, 0.0f);
    EXPECT_FALSE(world.audio->IsPlaying("sounds\\demon_short.ogg"));
}

TEST_F(HogPlayTest, ReleasingTabTakesTheTintOffEveryItem) {
    CObj* item = game->EntryAt(3)->object;
    item->m_material.diffuse = Color4{0.2f, 0.3f, 0.4f, 0.5f};
    // Any key other than tab leaves the tint alone.
    game->OnKeyUp('A');
    EXPECT_EQ(item->m_material.diffuse.r, 0.2f);
    // Key 9 (tab) resets the diffuse colour to white.
    game->OnKeyUp(9);
    EXPECT_EQ(item->m_material.diffuse.r, 1.0f);
    EXPECT_EQ(item->m_material.diffuse.a, 1.0f);
}

} // namespace
