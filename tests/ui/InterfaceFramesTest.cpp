#include "InterfaceWorld.h"

#include "core/ViewLayers.h"
#include "platform/DeviceRenderer.h"
#include "sys/Device.h"

#include "support/Pictures.h"

#include <gtest/gtest.h>

// The interface drawn frame after frame on the drawing device, its own cursor on: the cursor moving,
// a tooltip coming up under it and each step of a fade are composed and shown on the next frame;
// frames in which nothing moves are kept. Every frame's picture is the interface's drawing of that
// moment.
TEST(InterfaceFrames, CursorMovesTooltipsAndFadesShowOnTheNextFrame) {
    InterfaceWorld world;
    world.Start();
    world.state->m_options.drawnCursor = 1;
    CObjHotSpot* door = world.AddSpot("door", RECT{400, 300, 500, 400}, "act open");
    door->m_defaultLabel = "door";
    door->m_nDefaultCursor = 15; // the arrow, which does not pulse
    sys::Device screen(nullptr);
    CDeviceRenderer renderer(screen);
    auto frame = [&] {
        world.ui->Update(0.1f);
        screen.BeginFrame(0xFF000000);
        world.ui->Render();
        const bool composed = screen.EndFrame();
        EXPECT_TRUE(SamePicture(PictureOf(screen), DrawnAfresh([&] { world.ui->Render(); })));
        return composed;
    };
    g_MouseX = 100;
    g_MouseY = 100;
    EXPECT_TRUE(frame());
    EXPECT_NE(screen.ReadPixel(110, 110), 0xFF000000u) << "the cursor is drawn";
    EXPECT_FALSE(frame());

    g_MouseX = 140;
    EXPECT_TRUE(frame()) << "the cursor moved";
    EXPECT_EQ(screen.ReadPixel(110, 110), 0xFF000000u);
    EXPECT_FALSE(frame());

    g_MouseX = 450;
    g_MouseY = 350;
    EXPECT_TRUE(frame()) << "over the door: the cursor and its tooltip";
    ASSERT_EQ(world.Texts().size(), 1u);
    EXPECT_FALSE(frame());

    world.ui->StartFade(1, nullptr, 750); // to black at 750 a second: four steps of a tenth
    for (int step = 0; step < 4; ++step)
        EXPECT_TRUE(frame()) << "fade step " << step;
    EXPECT_EQ(world.ui->m_fFadeAlpha, 255.0f);
    EXPECT_FALSE(frame()) << "held at black";
}
