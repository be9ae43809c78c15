#include "support/SceneTestWorld.h"

#include "scene/Puzzle.h"
#include "scene/SceneManager.h"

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
        scene->SetDepth(depth);
        scene->Load(SceneTestWorld::ScenePath(name).c_str());
        return scene;
    }
    void FakeAudio(std::vector<std::string> playing) {
        tracks = std::move(playing);
        g_SceneHooks.audio.play = [this](const char* name, int channel, bool stream, bool loop, bool, float) {
            calls.push_back("play " + std::string(name) + " " + std::to_string(channel) +
                            (stream ? " stream" : "") + (loop ? " loop" : ""));
        };
        g_SceneHooks.audio.stopByName = [this](const char* name, float) {
            calls.push_back("stop " + std::string(name));
        };
        g_SceneHooks.audio.trackNames = [this](int channel) {
            return channel == 4 ? tracks : std::vector<std::string>();
        };
    }

    SceneTestWorld world;
    std::vector<std::string> tracks;
    std::vector<std::string> calls;

private:
    int m_opened = 0;
};

TEST_F(SceneEnterTest, OnlyTheFirstTrueEntryScriptRuns) {
    auto scene = Open(SceneWriter().Evnt({{"!1", "say no"}, {"1", "say first"}, {"", "say second"}}).Done());
    scene->Enter(false, false);
    for (int i = 0; i < 3; ++i)
        world.Pump();
    EXPECT_EQ(world.started, std::vector<std::string>{"say first"});
}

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
    g_SceneHooks.ui.isNotFading = [] { return false; };
    auto scene = Open(SceneWriter().Done());
    scene->Enter(true, true);
    EXPECT_FALSE(scene->IsFadingIn());
    EXPECT_EQ(world.Reports("scene"), 1);
    scene->Close(true, true);
    EXPECT_TRUE(scene->IsClosing());
    EXPECT_EQ(world.Reports("scene"), 2);
}

TEST_F(SceneEnterTest, BottomSceneIsStoredAsTheLastScene) {
    auto scene = Open(SceneWriter().Scen("x").Done());
    scene->Enter(false, false);
    char name[32];
    world.state->GetSceneName(name);
    EXPECT_STREQ(name, "room_hall");

    world.state->SetSceneName("kept");
    for (auto writer : {SceneWriter().Scen("x").Show(0).Done(), SceneWriter().Done()}) {
        auto other = Open(writer); // no bar, or no path
        other->Enter(false, false);
    }
    auto above = Open(SceneWriter().Scen("x").Done(), 1);
    above->Enter(false, false);
    world.state->GetSceneName(name);
    EXPECT_STREQ(name, "kept");
}

TEST_F(SceneEnterTest, AmbientLoopsFollowTheMusicList) {
    FakeAudio({"sounds\\wind.ogg", "sounds\\birds.ogg"});
    auto scene = Open(SceneWriter()
                          .Musc({{"!1", "sounds\\WIND.ogg"}, // already playing: kept whatever its condition
                                 {"1", "sounds\\rain.ogg"},
                                 {"1", "sounds\\music_hall.ogg"},
                                 {"!1", "sounds\\sea.ogg"}})
                          .Done());
    scene->Enter(false, false);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"play sounds\\rain.ogg 4 stream loop", "stop sounds\\birds.ogg"}));
}

TEST_F(SceneEnterTest, ScenesAboveTheBottomLeaveTheAmbienceAlone) {
    FakeAudio({"sounds\\birds.ogg"});
    auto scene = Open(SceneWriter().Musc({{"1", "sounds\\rain.ogg"}}).Done(), 1);
    scene->Enter(false, false);
    scene->Reactivate();
    EXPECT_TRUE(calls.empty());
}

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

TEST_F(SceneEnterTest, RefreshReachesTheBarsSceneButNotFromAPanel) {
    CScene barScene;
    barScene.Load(nullptr);
    CObjSprite* barArt = world.AddSprite(barScene, "bar", 0, 0, 0);
    CScene* owner = nullptr;
    g_SceneHooks.inventory.ownScene = [&] { return &barScene; };
    g_SceneHooks.inventory.setOwnerScene = [&](CScene* scene) { owner = scene; };

    auto scene = Open(SceneWriter().Done());
    barArt->m_bVisible = 0;
    scene->RefreshObjects();
    EXPECT_EQ(owner, scene.get());
    EXPECT_TRUE(barArt->IsVisible());

    auto panel = Open(SceneWriter().Scrl(1).Done());
    owner = nullptr;
    barArt->m_bVisible = 0;
    panel->Enter(false, false);
    EXPECT_EQ(owner, nullptr);
    EXPECT_FALSE(barArt->IsVisible());
}

} // namespace
