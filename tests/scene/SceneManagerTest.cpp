#include "support/SceneTestWorld.h"

#include "core/App.h"
#include "core/EngineHooks.h"
#include "core/StateHooks.h"
#include "core/StringUtil.h"
#include "platform/FontManager.h"
#include "platform/RenderDevice.h"
#include "scene/CircleEmitter.h"
#include "scene/Puzzle.h"
#include "scene/SceneManager.h"
#include "sys/Clock.h"
#include "sys/FontFaceFixed.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

class SceneManagerTest : public ::testing::Test {
protected:
    SceneManagerTest() {
        for (const char* name : {"room_hall", "room_yard", "room_cellar", "ui_ok"})
            world.AddScene(name, SceneWriter().Show(1).Done().Bytes());
        world.AddScene("ui_panel", SceneWriter().Show(0).Done().Bytes());
        world.Mount();
        // Every entry into a bottom scene syncs the ambience: counts entries and reactivations.
        g_SceneHooks.audio.play = [](const char*, int, bool, bool, bool, float) {};
        g_SceneHooks.audio.removeIdleTracks = [this](int) { ++ambientSyncs; };
    }
    ~SceneManagerTest() override { g_pCurrentScene = nullptr; }

    void RunFrames(float seconds, int frames) {
        for (int i = 0; i < frames; ++i)
            manager.Update(seconds);
    }

    SceneTestWorld world;
    CSceneManager manager;
    int ambientSyncs = 0;
};

TEST_F(SceneManagerTest, OpenOverASceneAndCloseBack) {
    ASSERT_TRUE(manager.OpenScene("room_hall", "", false, false));
    CScene* hall = g_pCurrentScene;
    ASSERT_TRUE(manager.OpenScene("ui_ok", "nohint", true, true));
    CScene* ok = g_pCurrentScene;
    EXPECT_NE(ok, hall);
    EXPECT_EQ(ok->GetDepth(), 1);
    EXPECT_STREQ(ok->GetArgument(), "nohint");
    EXPECT_TRUE(ok->IsFadingIn());
    EXPECT_EQ(world.Reports("scene"), 0);
    RunFrames(0.1f, 4); // 750 alpha units a second: in after 0.34 s
    EXPECT_FALSE(ok->IsFadingIn());
    EXPECT_EQ(world.Reports("scene"), 1);

    const int syncs = ambientSyncs;
    manager.CloseScene();
    EXPECT_EQ(g_pCurrentScene, hall);
    EXPECT_EQ(ambientSyncs, syncs + 1); // reactivated at once
    EXPECT_TRUE(ok->IsFadingOut());
    RunFrames(0.1f, 4);
    EXPECT_EQ(world.Reports("scene"), 2);
    EXPECT_TRUE(ok->IsClosing());
    EXPECT_EQ(manager.GetSceneCount(), 2u);
    manager.Update(0.1f);
    EXPECT_EQ(manager.GetSceneCount(), 1u);
    EXPECT_EQ(manager.GetScene(0), hall);
}

TEST_F(SceneManagerTest, ChangeReplacesTheStackBehindTheFade) {
    manager.OpenScene("room_hall", "", false, false);
    manager.OpenScene("room_yard", "", false, false);
    manager.OpenScene("ui_ok", "", false, false);
    manager.ChangeScene("room_cellar", "");
    EXPECT_EQ(manager.GetFadeState(), CSceneManager::FadeToBlack);

    // 0.34 s to black; the switch comes in the update after.
    RunFrames(0.1f, 3);
    EXPECT_EQ(manager.GetFadeState(), CSceneManager::FadeToBlack);
    manager.Update(0.1f);
    EXPECT_EQ(manager.GetFadeState(), CSceneManager::FadeBlack);
    EXPECT_FLOAT_EQ(manager.GetFadeLevel(), 255);
    manager.Update(0.1f);
    ASSERT_EQ(manager.GetSceneCount(), 4u);
    CScene* cellar = g_pCurrentScene;
    EXPECT_EQ(cellar, manager.GetScene(3));
    EXPECT_EQ(cellar->GetDepth(), 0);
    EXPECT_STREQ(cellar->GetPath(), "");
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(manager.GetScene(i)->IsClosing());

    // One deletion per update; the single "scene" report comes when the screen is back from black.
    for (size_t left = 3; left > 0; --left) {
        EXPECT_EQ(world.Reports("scene"), 0);
        manager.Update(0.1f);
        EXPECT_EQ(manager.GetSceneCount(), left);
    }
    RunFrames(0.1f, 3);
    EXPECT_EQ(manager.GetFadeState(), CSceneManager::FadeIdle);
    EXPECT_EQ(world.Reports("scene"), 1);
    RunFrames(0.1f, 3);
    EXPECT_EQ(world.Reports("scene"), 1);
    EXPECT_EQ(manager.GetSceneCount(), 1u);
}

TEST_F(SceneManagerTest, MovieOnlyChangeAndTheMusicRestart) {
    std::vector<std::string> movies;
    int playlistStarts = 0;
    bool ended = false;
    g_SceneHooks.movie.play = [&](const char* name) {
        movies.push_back(name);
        return reinterpret_cast<CMovie*>(&movies);
    };
    g_SceneHooks.movie.update = [&](CMovie*, float) { return ended; };
    g_SceneHooks.movie.destroy = [](CMovie*) {};
    g_SceneHooks.audio.startPlaylist = [&](int channel, float) { playlistStarts += channel == 1; };

    manager.OpenScene("room_hall", "", false, false);
    manager.ChangeScene("", "intro");
    RunFrames(0.1f, 5);
    CScene* movieScene = g_pCurrentScene;
    ASSERT_NE(movieScene, nullptr);
    EXPECT_TRUE(movieScene->IsMovieOnly());
    EXPECT_STREQ(movieScene->GetPath(), "emptymoviescene");
    EXPECT_FALSE(movieScene->ShowsInventory());
    EXPECT_EQ(movies, std::vector<std::string>{"intro"});

    ended = true;
    RunFrames(0.1f, 3);
    EXPECT_EQ(world.Reports("movie"), 1);
    EXPECT_TRUE(manager.NeedsMusicRestart());
    manager.ChangeScene("room_yard", "");
    EXPECT_EQ(playlistStarts, 1);
    EXPECT_FALSE(manager.NeedsMusicRestart());
}

TEST_F(SceneManagerTest, MovieChangeWithNoSceneOpensTheMovieSceneAtOnce) {
    std::vector<std::string> movies;
    g_SceneHooks.movie.play = [&](const char* name) {
        movies.push_back(name);
        return nullptr;
    };
    manager.ChangeScene(nullptr, "intro");
    ASSERT_NE(g_pCurrentScene, nullptr);
    EXPECT_TRUE(g_pCurrentScene->IsMovieOnly());
    EXPECT_EQ(manager.GetFadeState(), CSceneManager::FadeIdle);
    EXPECT_EQ(movies, std::vector<std::string>{"intro"});
}

TEST_F(SceneManagerTest, ChangeWithNoSceneOpensDirectly) {
    manager.ChangeScene("room_hall", "arg");
    ASSERT_NE(g_pCurrentScene, nullptr);
    EXPECT_EQ(manager.GetFadeState(), CSceneManager::FadeIdle);
    EXPECT_STREQ(g_pCurrentScene->GetArgument(), "arg");
}

// A "scene" command waiting on a scene that cannot open would keep the interpreter busy for good.
TEST_F(SceneManagerTest, SceneThatCannotOpenCompletesTheCommand) {
    manager.OpenScene("room_hall", "", false, false);
    CScene* hall = g_pCurrentScene;
    const char* const names[] = {"room_none", "nounderscore", "room_aaaaaaaaaaaaaaaaaaaaaaaaaaa", ""};
    int reports = 0;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        world.Await("scene");
        EXPECT_FALSE(manager.OpenScene(name, "", true, true));
        EXPECT_EQ(world.Reports("scene"), ++reports);
        EXPECT_FALSE(world.loop.IsBusy());
        EXPECT_EQ(g_pCurrentScene, hall);
        EXPECT_EQ(manager.GetSceneCount(), 1u);
    }
    EXPECT_FALSE(manager.OpenScene(nullptr, "", false, false));
    EXPECT_EQ(world.logLines.empty(), false);
}

TEST_F(SceneManagerTest, ThirtyOneCharacterNameOpens) {
    const std::string name = "room_" + std::string(26, 'a');
    world.AddScene(name, SceneWriter().Done().Bytes());
    world.Mount();
    EXPECT_TRUE(manager.OpenScene(name.c_str(), "", false, false));
}

TEST_F(SceneManagerTest, ChangeToAMissingSceneLeavesAnEmptyStackAndReports) {
    manager.OpenScene("room_hall", "", false, false);
    manager.ChangeScene("room_none", "");
    RunFrames(0.1f, 12);
    EXPECT_EQ(g_pCurrentScene, nullptr);
    EXPECT_EQ(manager.GetSceneCount(), 0u);
    EXPECT_EQ(world.Reports("scene"), 1);
    manager.ChangeScene("room_yard", "");
    EXPECT_NE(g_pCurrentScene, nullptr);
}

TEST_F(SceneManagerTest, ClosingTheBottomSceneLeavesNoCurrentScene) {
    manager.OpenScene("room_hall", "", false, false);
    manager.CloseScene();
    EXPECT_EQ(g_pCurrentScene, nullptr);
    RunFrames(0.1f, 6);
    EXPECT_EQ(manager.GetSceneCount(), 0u);
    EXPECT_EQ(world.Reports("scene"), 1);
    // Nothing left to close: the command still completes.
    manager.CloseScene();
    EXPECT_EQ(world.Reports("scene"), 2);
}

TEST_F(SceneManagerTest, CloseSkipsScenesThatAreClosingAlready) {
    manager.OpenScene("room_hall", "", false, false);
    CScene* hall = g_pCurrentScene;
    manager.OpenScene("room_yard", "", false, false);
    manager.OpenScene("ui_ok", "", false, false);
    manager.GetScene(1)->Close(true, false);
    manager.CloseScene();
    EXPECT_EQ(g_pCurrentScene, hall);
}

TEST_F(SceneManagerTest, ActiveScenesIgnoreHiddenAndClosingOnes) {
    manager.OpenScene("room_hall", "", false, false);
    CScene* hall = g_pCurrentScene;
    manager.OpenScene("room_yard", "", false, false);
    CScene* yard = g_pCurrentScene;
    manager.OpenScene("ui_panel", "", false, false);
    EXPECT_EQ(manager.GetTopActiveScene(), yard);
    EXPECT_EQ(manager.GetBottomActiveScene(), hall);
    yard->Close(true, false);
    EXPECT_EQ(manager.GetTopActiveScene(), hall);
    hall->Close(false, false);
    EXPECT_EQ(manager.GetTopActiveScene(), nullptr);
    EXPECT_EQ(manager.GetBottomActiveScene(), nullptr);
}

TEST_F(SceneManagerTest, NavSceneKeepsItsCase) {
    char out[256] = "unchanged";
    manager.GetNavScene(out, sizeof out);
    EXPECT_STREQ(out, "unchanged");
    manager.OpenScene("room_hall", "", false, false);
    world.AddScene("Nav_Map", SceneWriter().Scen("x").Done().Bytes());
    world.Mount();
    manager.OpenScene("Nav_Map", "", false, false);
    manager.GetNavScene(out, sizeof out);
    EXPECT_STREQ(out, "scenes\\Nav\\Nav_Map.kvi");
    EXPECT_STREQ(g_pCurrentScene->GetPath(), "scenes\\Nav\\Nav_Map.kvi");
}

// An overlay whose update opens a scene: the stack grows while the manager walks it.
TEST_F(SceneManagerTest, ScenesOpenedDuringTheUpdateAreSafe) {
    struct Opener : CPuzzle {
        void Update(float) override {
            if (g_pSceneManager->GetSceneCount() < 40)
                g_pSceneManager->OpenScene("room_yard", "", false, false);
        }
    };
    CScene::RegisterPuzzle("opener", [] { return static_cast<CPuzzle*>(new Opener()); });
    world.AddScene("room_opener", SceneWriter().Puzz("opener").Done().Bytes());
    world.Mount();
    manager.OpenScene("room_opener", "", false, false);
    manager.OpenScene("room_hall", "", false, false); // the opener updates below the current scene
    g_pCurrentScene = manager.GetScene(0);
    manager.Update(0.1f);
    EXPECT_GT(manager.GetSceneCount(), 2u);
    CScene::RegisterPuzzle("opener", nullptr);
}

TEST_F(SceneManagerTest, OpeningASceneResetsTheFrameClock) {
    g_fCurrentTime = g_fLastFrameTime = -1000.0f;
    manager.OpenScene("room_hall", "", false, false);
    const float now = float(sys::Milliseconds()) * 0.001f;
    EXPECT_NEAR(g_fLastFrameTime, now, 1.0f);
    EXPECT_NEAR(g_fCurrentTime, now, 1.0f);
}

TEST_F(SceneManagerTest, ForgetEmitterClearsTheHintSparkle) {
    manager.OpenScene("room_hall", "", false, false);
    CObjSprite* target = world.AddSprite(*g_pCurrentScene, "lamp", 0, 0, 0);
    // The manager opens game scenes, whose hint is a particle object; the engine's sparkle is asked for here.
    g_pCurrentScene->CScene::ShowHint(target, "");
    const CCircleEmitter* sparkle = g_pCurrentScene->GetHintSparkle();
    ASSERT_NE(sparkle, nullptr);
    manager.ForgetEmitter(sparkle);
    EXPECT_EQ(g_pCurrentScene->GetHintSparkle(), nullptr);
}

} // namespace

namespace {

// The script conditions and the interpreter reach the scenes through the manager.
TEST_F(SceneManagerTest, ConditionsSeeTheScenesAndTheirOverlay) {
    struct Finder : CPuzzle {
        bool TestCondition(const char* word, const char* argument) override {
            return std::string(word) == "find" && std::string(argument) == "key";
        }
    };
    CScene::RegisterPuzzle("puz_finder", [] { return static_cast<CPuzzle*>(new Finder()); });
    world.AddScene("Room_Finder", SceneWriter().Scen("x").Puzz("puz_finder").Done().Bytes());
    world.Mount();
    manager.OpenScene("room_hall", "", false, false);
    manager.OpenScene("Room_Finder", "", false, false);
    EXPECT_TRUE(g_StateHooks.overlayTestCondition("find", "key"));
    EXPECT_FALSE(g_StateHooks.overlayTestCondition("find", "lamp"));
    EXPECT_STREQ(g_StateHooks.currentScenePath(), "scenes\\Room\\Room_Finder.kvi");
    EXPECT_STREQ(g_StateHooks.bottomActiveScenePath(), "");
    char part[] = "finder";
    EXPECT_NE(StrStrNoCase(g_StateHooks.currentScenePath(), part), nullptr);
    EXPECT_STREQ(g_pCurrentScene->GetPath(), "scenes\\Room\\Room_Finder.kvi");

    g_Hooks.restartMusic();
    EXPECT_TRUE(manager.NeedsMusicRestart());
    CScene::RegisterPuzzle("puz_finder", nullptr);
}

} // namespace

namespace {

TEST_F(SceneManagerTest, DrawsOpenScenesBottomFirstThenTheBlackFade) {
    std::vector<int> fades;
    std::vector<std::string> order;
    // Each scene queues one glyph in a colour of its own; the device names the scene whose text it draws.
    struct TextOrder : IRenderDevice {
        explicit TextOrder(std::vector<std::string>& order) : order(order), previous(g_pRenderDevice) {
            g_pRenderDevice = this;
        }
        ~TextOrder() override { g_pRenderDevice = previous; }
        void DrawTexture(const TextureRecord&, const Affine2D&, uint32_t, BlendState) override {}
        void FillRect(const RECT&, uint32_t) override {}
        void SetClip(const RECT&) override {}
        void DrawAlphaMask(const uint8_t*, int, int, int, int, int, uint32_t argb) override {
            order.push_back(names[argb]);
        }
        std::vector<std::string>& order;
        std::map<uint32_t, std::string> names;
        IRenderDevice* previous;
    } device(order);
    CFontManager fonts;
    fonts.AppendFont(std::make_unique<CD3DFont>(std::make_unique<sys::FontFaceFixed>(10, 20), 0), 0, 1, 0);
    auto queueText = [&](const char* name, uint32_t argb) {
        device.names[argb] = name;
        g_pCurrentScene->GetTextManager().AddTextAt(0, 0, 0, argb, "x", 255);
    };

    g_SceneHooks.ui.drawFade = [&](int alpha) { fades.push_back(alpha); };
    g_SceneHooks.overlays.renderTutorial = [&] { order.push_back("tutorial"); };
    manager.OpenScene("room_hall", "hall", false, false);
    queueText("hall", 0xFF000001);
    manager.OpenScene("room_yard", "yard", false, false);
    queueText("yard", 0xFF000002);
    manager.OpenScene("ui_ok", "ok", false, false);
    queueText("ok", 0xFF000003);
    manager.GetScene(1)->Close(false, false);
    manager.ChangeScene("room_cellar", "");
    manager.Update(0.1f);
    manager.Render();
    EXPECT_EQ(order, (std::vector<std::string>{"hall", "ok", "tutorial"}));
    EXPECT_EQ(fades, std::vector<int>{75});
}

} // namespace
