#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/EventLoop.h"
#include "core/ViewLayers.h"
#include "platform/AudioManager.h"
#include "scene/ObjHotSpot.h"
#include "scene/ObjectTable.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "ui/Interface.h"

#include "support/AudioWorld.h"
#include "support/PackWriter.h"

namespace {

// A current scene holding a hot spot on (0,0)-(100,100) with an action, and its highlight object; the
// interface layer, whose gate a running script closes; the audio manager on the headless output, in which
// every start of a sound is a track of the effects channel.
class HotSpotTest : public ::testing::Test {
protected:
    void SetUp() override {
        audio.AddPack("sounds.pak", PackWriter()
                                        .Add("sounds\\hover.ogg", ToneOgg(AudioWorld::kRate))
                                        .Add("sounds\\click.ogg", ToneOgg(AudioWorld::kRate)));
        scene.Load(nullptr);
        spot = static_cast<CObjHotSpot*>(scene.GetObjects()->CreateObject(ObjTag::HotSpot));
        std::snprintf(spot->m_szName, sizeof spot->m_szName, "door_spot");
        SetRect(&spot->m_rcHit, 0, 0, 100, 100);
        spot->m_defaultAction = "scene change room_hall";
        spot->m_highlight = "Door_Glow";
        spot->m_hoverSound = "sounds\\hover.ogg";
        spot->m_clickSound = "sounds\\click.ogg";
        spot->Show();
        glow = scene.GetObjects()->CreateObject(ObjTag::Sprite);
        std::snprintf(glow->m_szName, sizeof glow->m_szName, "door_glow");
        g_pCurrentScene = &scene;
        MouseAt(500, 500);
    }
    void TearDown() override {
        loop.ClearEvents();
        g_pCurrentScene = nullptr;
    }
    // The sounds started so far, in order.
    std::vector<std::string> Played() const {
        std::vector<std::string> names;
        for (int i = 0; const char* name = g_pAudioManager->GetTrackName(AUDIO_CHANNEL_EFFECTS, i); ++i)
            names.emplace_back(name);
        return names;
    }
    void RefuseInput(bool refuse) {
        if (refuse) {
            loop.RunScript("wait 10", nullptr);
            loop.Update(0);
        } else {
            loop.ClearEvents();
        }
    }
    void MouseAt(float x, float y) {
        g_MouseX = x;
        g_MouseY = y;
        spot->Update(0.1f);
    }

    AudioWorld audio;
    CEventLoop loop;
    CInterface ui;
    CScene scene;
    CObjHotSpot* spot = nullptr;
    CObj* glow = nullptr;
};

} // namespace

TEST_F(HotSpotTest, HoverShowsTheHighlightAndPlaysOncePerEntry) {
    MouseAt(50, 50);
    EXPECT_TRUE(spot->IsHovered());
    EXPECT_TRUE(glow->IsVisible());
    MouseAt(60, 60);
    EXPECT_EQ(Played(), std::vector<std::string>{"sounds\\hover.ogg"});
    MouseAt(150, 60);
    EXPECT_FALSE(spot->IsHovered());
    EXPECT_FALSE(glow->IsVisible());
    MouseAt(10, 10);
    EXPECT_EQ(Played(), (std::vector<std::string>{"sounds\\hover.ogg", "sounds\\hover.ogg"}));
    EXPECT_STREQ(spot->GetHighlight(), "Door_Glow"); // looked up with a copy
}

TEST_F(HotSpotTest, RefusedInputFreezesTheHover) {
    MouseAt(50, 50);
    RefuseInput(true);
    MouseAt(300, 300);
    EXPECT_TRUE(spot->IsHovered());
    EXPECT_TRUE(glow->IsVisible());
    RefuseInput(false);
    MouseAt(300, 300);
    EXPECT_FALSE(glow->IsVisible());
}

TEST_F(HotSpotTest, WithoutAnActionItNeverHovers) {
    spot->m_defaultAction.reset();
    spot->m_actions = {{"!1", "never"}};
    MouseAt(50, 50);
    EXPECT_FALSE(spot->IsHovered());
    EXPECT_TRUE(Played().empty());
}

// "particles", empty and missing highlight names show and hide nothing, on entering and on leaving
// (an empty name would match every object, "particles" the scene's effects); the sound still plays.
TEST_F(HotSpotTest, HighlightsThatNameNothing) {
    CObj* effects = scene.GetObjects()->CreateObject(ObjTag::Sprite);
    std::snprintf(effects->m_szName, sizeof effects->m_szName, "fire_particles");
    for (const char* name : {"Particles", "", "nothing_here"}) {
        spot->m_highlight = name;
        effects->Hide();
        MouseAt(50, 50);
        EXPECT_FALSE(effects->IsVisible()) << name;
        effects->Show();
        MouseAt(200, 50);
        EXPECT_TRUE(effects->IsVisible()) << name;
        EXPECT_TRUE(spot->IsVisible()) << name;
    }
    EXPECT_EQ(Played().size(), 3u);
}

TEST_F(HotSpotTest, ClickPlaysTheClickSound) {
    spot->OnClick();
    EXPECT_EQ(Played(), std::vector<std::string>{"sounds\\click.ogg"});
    spot->m_clickSound = "";
    spot->OnClick();
    EXPECT_EQ(Played().size(), 1u);
    EXPECT_FALSE(spot->Load("door_spot")); // never an image
}
