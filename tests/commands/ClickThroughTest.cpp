#include "CommandTestWorld.h"

#include "scene/Scene.h"

#include "support/ObjectWriter.h"
#include "support/SceneWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace {

// A click on a hot spot whose action moves a crate, fades it, sets a tag and opens the next room.
class ClickThroughTest : public ::testing::Test {
protected:
    ClickThroughTest() {
        ObjectRecord lever;
        lever.name = "lever";
        lever.left = 10;
        lever.top = 10;
        lever.right = 60;
        lever.bottom = 60;
        lever.action = "move crate 300 200 0.5, fade crate 0.5 0.25, tag crate_moved, scene open room_yard";
        HotSpotChunk click;
        click.clickSound = "sounds\\lever.ogg";
        ObjectRecord crate;
        crate.name = "crate";
        crate.x = 100;
        crate.y = 200;
        world.AddScene("room_hall", SceneWriter()
                                        .Scen("room_hall")
                                        .Show(1)
                                        .Object(ObjectWriter::HotSpot(lever, {}, click))
                                        .Object(ObjectWriter::Sprite(crate))
                                        .Done()
                                        .Bytes());
        world.AddScene("room_yard", SceneWriter().Scen("room_yard").Show(1).Done().Bytes());
        world.AddTable("tags", "tags\n0\tcrate_moved\n");
        world.AddSound("sounds\\lever.ogg");
        world.Mount();
        std::snprintf(world.state.GetCurrentProfile().name, kProfileNameSize, "Tester");
        world.manager.OpenScene("room_hall", "", false, false);
        world.ui.m_nFadeMode = 0; // the screen shows the hall
    }

    // A click of the player, as the window hands it to the interface layer.
    CObj* ClickAt(int16_t x, int16_t y) {
        world.ui.OnClick(uint16_t(x), uint16_t(y));
        return world.ui.GetHoveredObject();
    }

    // Frames of 0.05 s until the condition holds; false after 5 s.
    bool RunUntil(const std::function<bool()>& condition) {
        for (int frame = 0; frame < 100; ++frame) {
            if (condition())
                return true;
            world.Frames(1, 0.05f);
        }
        return condition();
    }

    CommandTestWorld world;
};

TEST_F(ClickThroughTest, TheActionRunsStepByStepAndTheProfileIsSavedAtTheEnd) {
    CScene* hall = g_pCurrentScene;
    CObj* crate = hall->FindObject("crate");
    ASSERT_NE(crate, nullptr);
    CObj* lever = ClickAt(30, 30);
    ASSERT_NE(lever, nullptr);
    EXPECT_STREQ(lever->GetName(), "lever");
    EXPECT_EQ(world.Sounds(), std::vector<std::string>{"sounds\\lever.ogg"});
    EXPECT_EQ(world.loop.GetThisObject(), lever);

    ASSERT_TRUE(RunUntil([&] { return world.loop.IsCurrentCommand("fade"); }));
    EXPECT_FLOAT_EQ(crate->m_vPos.x, 300.0f);
    EXPECT_FLOAT_EQ(crate->m_vPos.y, 200.0f);
    EXPECT_FLOAT_EQ(crate->m_fAlpha, 1.0f);

    ASSERT_TRUE(RunUntil([&] { return world.loop.IsCurrentCommand("scene"); }));
    EXPECT_NEAR(crate->m_fAlpha, 0.5f, 1e-4f);
    EXPECT_EQ(world.node.GetNodeTag("crate_moved"), 1);
    const std::string profile = CState::GetProfilePath(0);
    EXPECT_FALSE(std::filesystem::exists(profile)); // nothing is saved in the middle of a script

    ASSERT_TRUE(RunUntil([&] { return !world.loop.IsBusy(); }));
    ASSERT_NE(g_pCurrentScene, hall);
    EXPECT_STREQ(g_pCurrentScene->GetPath(), "scenes\\room\\room_yard.kvi");
    EXPECT_FALSE(g_pCurrentScene->IsFadingIn());
    EXPECT_EQ(world.loop.GetThisObject(), nullptr);

    // The profile on disk holds the tag the script set.
    ASSERT_TRUE(std::filesystem::exists(profile));
    world.state.SetTagByte(0, 0);
    ASSERT_EQ(world.state.LoadProfile(), 0);
    EXPECT_EQ(world.state.GetTagByte(0), 1);
}

} // namespace
