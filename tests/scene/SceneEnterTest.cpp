/*
 * Opens scenes built by SceneWriter and checks what Enter, Reactivate, Close and RefreshObjects
 * do. The checks cover which entry script runs, how the fade-in reports, which name the profile
 * stores, how the ambient loops change and which objects are refreshed. Open gives every scene a
 * file of its own and sets its depth before Load. StartAudio writes the sound files and starts the
 * chosen loops before a scene that names sounds enters.
 */
#include "support/SceneTestWorld.h"

#include "platform/AudioTrack.h"
#include "scene/Puzzle.h"
#include "scene/SceneManager.h"
#include "ui/Inventory.h"

#include "support/AudioWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SceneEnterTest : public ::testing::Test {
protected:
    // Each scene a test opens gets a file of its own: room_hall, room_hall1, room_hall2...
    std::unique_ptr<CScene> Open(const SceneWriter& writer, int16_t depth = 0) {
        const std::string name = "room_hall" + (m_opened ? std::to_string(m_opened) : std::string());
        ++m_opened;
        world.AddScene(name, writer.Bytes());
        world.Mount();
        auto scene = std::make_unique<CScene>();
        // Depth is set before Load. In these checks only depth 0, the bottom scene, stores its
        // name and changes the ambience.
        scene->SetDepth(depth);
        scene->Load(SceneTestWorld::ScenePath(name).c_str());
        return scene;
    }
    // The audio manager on the headless output, with ambient loops of these files (loose, streamed)
    // playing; every sound file a scene may name lies beside them.
    void StartAudio(std::vector<std::string> playing) {
        for (const char* name : {"wind", "birds", "rain", "sea", "music_hall"}) {
            const std::vector<uint8_t> ogg = ToneOgg(AudioWorld::kRate / 2);
            world.folder.WriteFile(std::string("sounds/") + name + ".ogg",
                                   std::string_view(reinterpret_cast<const char*>(ogg.data()), ogg.size()));
        }
        CAudioManager& audio = world.StartAudio();
        for (const std::string& name : playing)
            audio.Play(name.c_str(), AUDIO_CHANNEL_AMBIENT, true, true, false, 0.0f);
    }
    // The ambient channel's tracks once the fades of those that stop have run out.
    std::vector<std::string> AmbienceAfterFades() {
        world.audio->Update(1.5f); // the stopped tracks fade out
        world.audio->Update(0.1f); // and go
        return world.Tracks(AUDIO_CHANNEL_AMBIENT);
    }

    SceneTestWorld world;

private:
    int m_opened = 0;
};

// Entries are tried in order: "!1" fails and "1" holds and runs. The entry after it never starts,
// though its condition is empty.
TEST_F(SceneEnterTest, OnlyTheFirstTrueEntryScriptRuns) {
    auto scene = Open(SceneWriter().Evnt({{"!1", "say no"}, {"1", "say first"}, {"", "say second"}}).Done());
    scene->Enter(false, false);
    for (int i = 0; i < 3; ++i)
        world.Pump();
    EXPECT_EQ(world.Started(), std::vector<std::string>{"say first"});
}

// The fade-in rises by 750 alpha a second. The first 0.2 s gives 150. The next 0.2 s would give
// 300, which is held at 255; that ends the fade and sends the single "scene" report.
TEST_F(SceneEnterTest, FadeInReportsWhenItEnds) {
    auto scene = Open(SceneWriter().Done());
    g_pCurrentScene = scene.get();
    scene->Enter(true, true);
    EXPECT_TRUE(scene->IsFadingIn());
    scene->Update(0.2f);
    EXPECT_EQ(world.Reports("scene"), 0);
    EXPECT_EQ(scene->GetAlpha(), 150);
    scene->Update(0.2f);
    EXPECT_FALSE(scene->IsFadingIn());
    EXPECT_EQ(scene->GetAlpha(), 255);
    EXPECT_EQ(world.Reports("scene"), 1);
    g_pCurrentScene = nullptr;
}

TEST_F(SceneEnterTest, UnderAFullScreenFadeTheSceneReportsAtOnce) {
    // With the interface in fade mode 1, the scene skips its own fade-in and reports at once.
    // Close likewise reports straight away while IsClosing stays true.
    world.StartInterface().m_nFadeMode = 1;
    auto scene = Open(SceneWriter().Done());
    scene->Enter(true, true);
    EXPECT_FALSE(scene->IsFadingIn());
    EXPECT_EQ(world.Reports("scene"), 1);
    scene->Close(true, true);
    EXPECT_TRUE(scene->IsClosing());
    EXPECT_EQ(world.Reports("scene"), 2);
}

// Entering a bottom scene that has a SCEN path and shows the bar stores its file name in the
// profile.
TEST_F(SceneEnterTest, BottomSceneIsStoredAsTheLastScene) {
    auto scene = Open(SceneWriter().Scen("x").Done());
    scene->Enter(false, false);
    char name[32];
    world.state->GetSceneName(name);
    EXPECT_STREQ(name, "room_hall");

    world.state->SetSceneName("kept");
    // A scene that hides the bar, one with no SCEN path and one at depth 1 all leave the name
    // "kept" in place.
    for (auto writer : {SceneWriter().Scen("x").Show(0).Done(), SceneWriter().Done()}) {
        auto other = Open(writer); // no bar, or no path
        other->Enter(false, false);
    }
    auto above = Open(SceneWriter().Scen("x").Done(), 1);
    above->Enter(false, false);
    world.state->GetSceneName(name);
    EXPECT_STREQ(name, "kept");
}

// The music list is matched to the playing loops regardless of case, so WIND keeps wind even
// though its condition fails. Rain starts because its condition holds, music_hall never joins the
// ambient channel though its condition holds, and sea fails. Birds is not listed, so it stays only
// until its fade has run.
TEST_F(SceneEnterTest, AmbientLoopsFollowTheMusicList) {
    StartAudio({"sounds\\wind.ogg", "sounds\\birds.ogg"});
    auto scene = Open(SceneWriter()
                          .Musc({{"!1", "sounds\\WIND.ogg"}, // already playing: kept whatever its condition
                                 {"1", "sounds\\rain.ogg"},
                                 {"1", "sounds\\music_hall.ogg"},
                                 {"!1", "sounds\\sea.ogg"}})
                          .Done());
    scene->Enter(false, false);
    EXPECT_EQ(world.Tracks(AUDIO_CHANNEL_AMBIENT),
              (std::vector<std::string>{"sounds\\wind.ogg", "sounds\\birds.ogg", "sounds\\rain.ogg"}));
    EXPECT_EQ(AmbienceAfterFades(), (std::vector<std::string>{"sounds\\wind.ogg", "sounds\\rain.ogg"}));
    // Once birds has gone, track 1 is rain, the loop the scene started, and it repeats.
    EXPECT_TRUE(world.audio->GetTrack(AUDIO_CHANNEL_AMBIENT, 1)->IsLooping());
}

// At depth 1 neither Enter nor Reactivate applies the music list, so birds plays on and rain never
// starts.
TEST_F(SceneEnterTest, ScenesAboveTheBottomLeaveTheAmbienceAlone) {
    StartAudio({"sounds\\birds.ogg"});
    auto scene = Open(SceneWriter().Musc({{"1", "sounds\\rain.ogg"}}).Done(), 1);
    scene->Enter(false, false);
    scene->Reactivate();
    EXPECT_EQ(AmbienceAfterFades(), std::vector<std::string>{"sounds\\birds.ogg"});
}

// Each spec gets a fresh world and scene, and the lamp is hidden after Enter. Reactivate shows it
// again only when the overlay leaves m_bKeepState unset. The factory is unregistered at the end so
// no later scene builds a Keeper.
TEST_F(SceneEnterTest, ReactivationRefreshesObjectsUnlessTheOverlayKeepsState) {
    struct Keeper : CPuzzle {
        Keeper() { m_bKeepState = 1; }
    };
    CScene::RegisterPuzzle("puz_keep", [] { return static_cast<CPuzzle*>(new Keeper()); });
    for (const char* spec : {"puz_other", "puz_keep"}) {
        SCOPED_TRACE(spec);
        SceneTestWorld local;
        local.AddScene("room_hall", SceneWriter().Puzz(spec).Done().Bytes());
        local.Mount();
        CScene scene;
        scene.Load(SceneTestWorld::ScenePath("room_hall").c_str());
        scene.Enter(false, false);
        CObjSprite* lamp = local.AddSprite(scene, "lamp", 0, 0, 0);
        lamp->m_bVisible = 0;
        scene.Reactivate();
        EXPECT_EQ(lamp->IsVisible(), std::string(spec) == "puz_other");
    }
    CScene::RegisterPuzzle("puz_keep", nullptr);
}

// The inventory model's own scene is refreshed with the scene that shows the bar, which becomes the bar's
// scene; a panel (a scene that scrolls) does neither.
TEST_F(SceneEnterTest, RefreshReachesTheBarsSceneButNotFromAPanel) {
    CInventory bar;
    bar.m_pBarScene = new CScene(); // owned by the bar
    bar.m_pBarScene->Load(nullptr);
    CObjSprite* barArt = world.AddSprite(*bar.m_pBarScene, "bar", 0, 0, 0);

    auto scene = Open(SceneWriter().Done());
    barArt->m_bVisible = 0;
    // Refreshing an ordinary scene also refreshes the bar's own scene, so its art shows again, and
    // records the scene as the bar's current one.
    scene->RefreshObjects();
    EXPECT_EQ(bar.m_pCurrentScene, scene.get());
    EXPECT_TRUE(barArt->IsVisible());

    // Scrl(1) makes a panel. Entering it leaves the bar's scene pointer null and its art hidden.
    auto panel = Open(SceneWriter().Scrl(1).Done());
    bar.m_pCurrentScene = nullptr;
    barArt->m_bVisible = 0;
    panel->Enter(false, false);
    EXPECT_EQ(bar.m_pCurrentScene, nullptr);
    EXPECT_FALSE(barArt->IsVisible());
}

} // namespace
