#include "DialogueWorld.h"

#include "platform/DeviceRenderer.h"
#include "sys/Device.h"

#include "support/Pictures.h"

#include <gtest/gtest.h>

// A talk line that waits for its voice-over, drawn frame after frame on the drawing device: once the
// line has faded in nothing is composed again, and when its second of voice ends the next line shows
// as soon as it draws. Every frame's picture is the box's drawing of that moment.
TEST(DialogueFrames, TheNextLineShowsOnTheFrameAfterTheVoiceEnds) {
    DialogueWorld world;
    world.Start();
    world.AddLine("talk", "1", "captain", "Ahoy.");
    world.AddLine("talk", "2", "captain", "Keep watch.");
    world.Begin("conv talk show");
    ASSERT_STREQ(world.box->GetVoiceOver(), "sounds\\VO\\talk_1.ogg");
    sys::Device screen(nullptr);
    CDeviceRenderer renderer(screen);
    auto frame = [&] {
        world.Step(0.05f);
        screen.BeginFrame(0xFF000000);
        world.box->Render();
        const bool composed = screen.EndFrame();
        EXPECT_TRUE(SamePicture(PictureOf(screen), DrawnAfresh([&] { world.box->Render(); })));
        return composed;
    };
    int stillFrames = 0;
    bool switchComposed = true;
    for (int i = 0; i < 40 && world.box->GetLineIndex() == 0; ++i) {
        const bool composed = frame();
        if (world.box->GetLineIndex() == 0)
            stillFrames += composed ? 0 : 1;
        else
            switchComposed = composed;
    }
    ASSERT_EQ(world.box->GetLineIndex(), 1) << "the line goes when its voice ends";
    EXPECT_GE(stillFrames, 5) << "the line stands still while its voice plays";
    // The frame of the switch draws the next line at alpha 0 over the last one still at full: the same
    // picture, not composed. The one after shows the next line coming.
    EXPECT_FALSE(switchComposed);
    EXPECT_TRUE(frame());
    EXPECT_EQ(world.DialogueTexts().back().rfind("Keep watch.@", 0), 0u) << world.DialogueTexts().back();
}
