#include "support/SceneTestWorld.h"

#include "core/AppGlobals.h"
#include "core/Conditions.h"
#include "core/CoreSeams.h"
#include "core/StringUtil.h"
#include "platform/FontManager.h"
#include "platform/RenderDevice.h"
#include "scene/CircleEmitter.h"
#include "scene/Puzzle.h"
#include "scene/SceneManager.h"
#include "sys/Clock.h"
#include "sys/FontFaceFixed.h"
#include "ui/Inventory.h"
#include "ui/Movie.h"
#include "ui/Tutorial.h"

#include "support/AudioWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kHallAmbience = "streams\\ambient\\hall.ogg";

// The hall plays an ambient loop: every entry into it as the bottom scene, and every return to it, syncs
// the ambience, which starts the loop when it does not play.
class SceneManagerTest : public ::testing::Test {
protected:
    SceneManagerTest() {
        world.AddScene("room_hall", SceneWriter().Show(1).Musc({{"1", kHallAmbience}}).Done().Bytes());
        for (const char* name : {"room_yard", "room_cellar", "ui_ok"})
            world.AddScene(name, SceneWriter().Show(1).Done().Bytes());
        world.AddScene("ui_panel", SceneWriter().Show(0).Done().Bytes());
        WriteLoose("streams/ambient/hall.ogg", ToneOgg(AudioWorld::kRate));
        world.Mount();
        world.StartAudio();
    }
    ~SceneManagerTest() override { g_pCurrentScene = nullptr; }

    void WriteLoose(const std::string& path, const std::vector<uint8_t>& bytes) {
        world.folder.WriteFile(path,
                               std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    void RunFrames(float seconds, int frames) {
        for (int i = 0; i < frames; ++i)
            manager.Update(seconds);
    }

    SceneTestWorld world;
    CSceneManager manager;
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

    ASSERT_TRUE(world.Playing(kHallAmbience));
    world.audio->StopByName(kHallAmbience, 0.0f);
    ASSERT_FALSE(world.Playing(kHallAmbience));
    manager.CloseScene();
    EXPECT_EQ(g_pCurrentScene, hall);
    EXPECT_TRUE(world.Playing(kHallAmbience)) << "reactivated at once: the ambience is synced again";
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

// The movie is not on disk: it ends at its first update, and its scene reports that once. The movie
// stopped the music playlist; the next change starts it again.
TEST_F(SceneManagerTest, MovieOnlyChangeAndTheMusicRestart) {
    WriteLoose("streams/music/track_1.ogg", ToneOgg(AudioWorld::kRate));
    world.audio->AddToPlaylist("streams\\music\\track_1.ogg", AUDIO_CHANNEL_MUSIC);
    world.audio->StartPlaylist(AUDIO_CHANNEL_MUSIC, 0.0f);
    manager.OpenScene("room_hall", "", false, false);
    manager.ChangeScene("", "intro");
    RunFrames(0.1f, 5);
    CScene* movieScene = g_pCurrentScene;
    ASSERT_NE(movieScene, nullptr);
    EXPECT_TRUE(movieScene->IsMovieOnly());
    EXPECT_STREQ(movieScene->GetPath(), "emptymoviescene");
    EXPECT_FALSE(movieScene->ShowsInventory());
    ASSERT_NE(movieScene->GetMovie(), nullptr);
    EXPECT_STREQ(static_cast<CMovie*>(movieScene->GetMovie())->GetPath(), "movies\\intro.ogg");
    EXPECT_TRUE(world.Tracks(AUDIO_CHANNEL_MUSIC).empty());

    RunFrames(0.1f, 3);
    EXPECT_EQ(world.Reports("movie"), 1);
    EXPECT_TRUE(manager.NeedsMusicRestart());
    manager.ChangeScene("room_yard", "");
    EXPECT_EQ(world.Tracks(AUDIO_CHANNEL_MUSIC), std::vector<std::string>{"streams\\music\\track_1.ogg"});
    EXPECT_FALSE(manager.NeedsMusicRestart());
}

TEST_F(SceneManagerTest, MovieChangeWithNoSceneOpensTheMovieSceneAtOnce) {
    manager.ChangeScene(nullptr, "intro");
    ASSERT_NE(g_pCurrentScene, nullptr);
    EXPECT_TRUE(g_pCurrentScene->IsMovieOnly());
    EXPECT_EQ(manager.GetFadeState(), CSceneManager::FadeIdle);
    ASSERT_NE(g_pCurrentScene->GetMovie(), nullptr);
    EXPECT_STREQ(static_cast<CMovie*>(g_pCurrentScene->GetMovie())->GetPath(), "movies\\intro.ogg");
}

TEST_F(SceneManagerTest, ChangeWithNoSceneOpensDirectly) {
    manager.ChangeScene("room_hall", "arg");
    ASSERT_NE(g_pCurrentScene, nullptr);
    EXPECT_EQ(manager.GetFadeState(), CSceneManager::FadeIdle);
    EXPECT_STREQ(g_pCurrentScene->GetArgument(), "arg");
}

// A "scene" command waiting on a scene that cannot open would keep the interpreter busy for good. A file
// that holds no chunk whole cannot open either.
TEST_F(SceneManagerTest, SceneThatCannotOpenCompletesTheCommand) {
    world.AddScene("room_empty", {});
    world.Mount();
    manager.OpenScene("room_hall", "", false, false);
    const char* const names[] = {"room_none", "nounderscore", "room_aaaaaaaaaaaaaaaaaaaaaaaaaaa", "",
                                 "room_empty"};
    int reports = 0;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // A "scene" command waits while the scene it opened fades in.
        world.loop.RunScript("scene open room_yard", nullptr);
        world.Pump();
        ASSERT_TRUE(world.loop.IsCurrentCommand("scene"));
        CScene* current = g_pCurrentScene;
        const size_t count = manager.GetSceneCount();
        EXPECT_FALSE(manager.OpenScene(name, "", true, true));
        EXPECT_EQ(world.Reports("scene"), ++reports);
        EXPECT_FALSE(world.loop.IsBusy());
        EXPECT_EQ(g_pCurrentScene, current);
        EXPECT_EQ(manager.GetSceneCount(), count);
    }
    EXPECT_FALSE(manager.OpenScene(nullptr, "", false, false));
    EXPECT_EQ(world.log.lines.empty(), false);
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

// A scene the packs hold but that cannot be read is refused before the fade, as the "scene" command refuses
// one they lack: the player stays where they are, and the command waiting for the change completes.
TEST_F(SceneManagerTest, ChangeToAnUnreadableSceneIsRefusedBeforeTheFade) {
    world.AddScene("room_empty", {});
    world.Mount();
    manager.OpenScene("room_hall", "", false, false);
    CScene* hall = g_pCurrentScene;
    manager.ChangeScene("room_empty", "");
    EXPECT_EQ(manager.GetFadeState(), CSceneManager::FadeIdle);
    EXPECT_EQ(world.Reports("scene"), 1);
    RunFrames(0.1f, 12);
    EXPECT_EQ(g_pCurrentScene, hall);
    EXPECT_EQ(manager.GetSceneCount(), 1u);
}

// The script that asks for a scene may first change what the scenes show, for the new scene's entry to show
// it. When the scene is refused (the packs lack it, or cannot give it), the player stays where they were,
// and the scenes that stay show it now, the bar with the top one that shows it; an overlay that keeps its
// own state (a hidden-object game's finds) keeps its objects as it set them.
TEST_F(SceneManagerTest, ARefusedSceneLeavesTheScenesThatStayRefreshed) {
    struct Keeper : CPuzzle {
        Keeper() { m_bKeepState = 1; }
    };
    CScene::RegisterPuzzle("puz_keep", [] { return static_cast<CPuzzle*>(new Keeper()); });
    world.AddScene("room_empty", {});
    world.AddScene("room_finds", SceneWriter().Show(1).Puzz("puz_keep").Done().Bytes());
    world.Mount();
    CInventory bar;
    bar.m_pBarScene = new CScene(); // owned by the bar
    bar.m_pBarScene->Load(nullptr);
    CObjSprite* barArt = world.AddSprite(*bar.m_pBarScene, "bar", 0, 0, 0);
    manager.OpenScene("room_hall", "", false, false);
    CScene* hall = g_pCurrentScene;
    CObjSprite* lamp = world.AddSprite(*hall, "lamp", 0, 0, 0);
    manager.OpenScene("room_finds", "", false, false);
    CScene* finds = g_pCurrentScene;
    CObjSprite* found = world.AddSprite(*finds, "found", 0, 0, 0);

    for (const char* script : {"scene change room_empty", "scene change room_none", "scene open room_none"}) {
        SCOPED_TRACE(script);
        for (CObj* object : {static_cast<CObj*>(barArt), static_cast<CObj*>(lamp), static_cast<CObj*>(found)})
            object->Hide();
        bar.m_pCurrentScene = hall;
        testing::internal::CaptureStderr();
        world.loop.RunScript(script, nullptr);
        world.Pump();
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(world.loop.IsBusy());
        EXPECT_EQ(g_pCurrentScene, finds);
        EXPECT_EQ(manager.GetFadeState(), CSceneManager::FadeIdle);
        EXPECT_TRUE(lamp->IsVisible());
        EXPECT_FALSE(found->IsVisible()) << "a find the overlay hid is shown again";
        EXPECT_TRUE(barArt->IsVisible());
        EXPECT_EQ(bar.m_pCurrentScene, finds);
    }
    CScene::RegisterPuzzle("puz_keep", nullptr);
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
TEST_F(SceneManagerTest, ConditionsAndTheInterpreterSeeTheScenes) {
    world.AddScene("Room_Finder",
                   SceneWriter().Scen("scenes\\Room\\Room_Finder.kvi").Puzz("puz_finder").Done().Bytes());
    world.Mount();
    manager.OpenScene("room_hall", "", false, false);
    manager.OpenScene("Room_Finder", "", false, false);
    EXPECT_TRUE(EvaluateCondition("action cursor")) << "the current scene's overlay answers";
    EXPECT_TRUE(EvaluateCondition("scene FINDER"));
    EXPECT_FALSE(EvaluateCondition("scene finder top")) << "the bottom active scene is the hall";
    EXPECT_STREQ(g_pCurrentScene->GetPath(), "scenes\\Room\\Room_Finder.kvi");
    EXPECT_EQ(ScriptScenes(), &manager);
}

} // namespace

namespace {

TEST_F(SceneManagerTest, DrawsOpenScenesBottomFirstThenTheBlackFade) {
    std::vector<std::string> order;
    // Each scene queues one glyph in a colour of its own; the device names the scene whose text it draws.
    struct TextOrder : IRenderDevice {
        explicit TextOrder(std::vector<std::string>& order) : order(order), previous(g_pRenderDevice) {
            g_pRenderDevice = this;
        }
        ~TextOrder() override { g_pRenderDevice = previous; }
        // The tutorial's tip bar; the black quads of the interface's fade.
        void DrawTexture(const TextureRecord& texture, const Affine2D&, uint32_t, BlendState) override {
            if (texture.name == "interface\\uibar_tutorial.png")
                order.push_back("tutorial");
        }
        void FillRect(const RECT&, uint32_t argb) override {
            if ((argb & 0xFFFFFFu) == 0)
                fades.push_back(int(argb >> 24));
        }
        void SetClip(const RECT&) override {}
        void DrawAlphaMask(const uint8_t*, int, int, int, int, int, uint32_t argb) override {
            order.push_back(names[argb]);
        }
        std::vector<std::string>& order;
        std::vector<int> fades;
        std::map<uint32_t, std::string> names;
        IRenderDevice* previous;
    } device(order);
    CFontManager fonts;
    fonts.AppendFont(std::make_unique<CD3DFont>(std::make_unique<sys::FontFaceFixed>(10, 20), 0), 0, 1, 0);
    auto queueText = [&](const char* name, uint32_t argb) {
        device.names[argb] = name;
        g_pCurrentScene->GetTextManager().AddTextAt(0, 0, 0, argb, "x", 255);
    };

    // The interface draws the fade; the tutorial shows a tip, drawn after every scene.
    world.StartInterface();
    world.textures.Add("interface\\uibar_tutorial.png", 200, 100);
    auto page = std::make_unique<TutorialEntry>();
    page->key = "tip";
    page->text = "A tip";
    world.LoadNode().m_tutorial.push_back(std::move(page));
    CTutorial tutorial;
    ASSERT_TRUE(tutorial.Show("tip", false));
    tutorial.Update(1.0f);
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
    EXPECT_EQ(device.fades, std::vector<int>{75});
}

} // namespace
