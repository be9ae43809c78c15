#include "sys/Device.h"

#include "support/Pictures.h"
#include "support/TypicalFrame.h"
#include "sys/HeadlessWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using sys::Blend;
using sys::Device;
using sys::PixelFormat;
using sys::Rect;
using sys::Texture;
using sys::Transform2D;

std::unique_ptr<Texture> MakeTexture(int width, int height, uint32_t pixel,
                                     PixelFormat format = PixelFormat::A8R8G8B8) {
    return std::make_unique<Texture>(
        sys::Image{width, height, format, std::vector<uint32_t>(static_cast<size_t>(width) * height, pixel)});
}

// Every kind of drawing call under clips whose edges fall inside bands: a scaled copy through pixman,
// whole-pixel copies (one tinted), turned sprites in each blend state, fills and a glyph mask.
void DrawEveryKind(Device& device, const Texture& disc, const Texture& opaque, const uint8_t* mask) {
    device.Clear(0xFF203040);
    device.SetClipRect(Rect{40, 21, 900, 301});
    device.DrawTexture(opaque, Transform2D::Scaling(2.5f, 1.7f) * Transform2D::Translation(30.5f, 10.25f),
                       0xFFFFFFFF, Blend::Alpha);
    device.DrawTexture(disc, Transform2D::Translation(100, 33), 0xFFFFFFFF, Blend::Alpha);
    device.DrawTexture(disc, Transform2D::Translation(300, 60), 0xA0FF8040, Blend::Alpha);
    const Blend blends[] = {Blend::Alpha, Blend::Additive, Blend::Multiply, Blend::Screen, Blend::Opaque};
    for (int i = 0; i < 5; ++i)
        device.DrawTexture(disc,
                           Transform2D::Translation(-32, -32) * Transform2D::Rotation(0.4f + i) *
                               Transform2D::Scaling(1.3f, 0.9f) *
                               Transform2D::Translation(120.0f + 150 * i, 180.5f),
                           i % 2 ? 0xFFFFFFFF : 0xC0E0A080, blends[i]);
    device.ResetClipRect();
    device.FillRect(Rect{0, 250, 1366, 420}, 0x60000000);
    device.SetClipRect(Rect{500, 300, 700, 333});
    device.DrawAlphaMask(mask, 64, 64, 64, 520, 290, 0xFFF0E0C0);
    device.FillRect(Rect{0, 0, 1366, 768}, 0x30FFFFFF);
    device.ResetClipRect();
}

std::vector<uint8_t> RampMask() {
    std::vector<uint8_t> mask(64 * 64);
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = static_cast<uint8_t>(i * 7);
    return mask;
}

// The frame recorded and composed on a device, in bands on every core or on the calling thread alone.
std::vector<uint32_t> ComposedFrame(bool inBands, const std::function<void(Device&)>& draw) {
    Device device(nullptr);
    device.SetComposeInBands(inBands);
    device.BeginFrame(0xFF000000);
    draw(device);
    EXPECT_TRUE(device.EndFrame());
    return PictureOf(device);
}

std::vector<uint32_t> DrawnAtOnce(const std::function<void(Device&)>& draw) {
    Device device(nullptr);
    draw(device);
    return PictureOf(device);
}

} // namespace

// The game's typical frame and a frame of every kind of call: composed in bands on every core, on one
// core, and with each call drawn at once, the pictures are the same to the bit.
TEST(DeviceFrame, BandsOnEveryCoreOneCoreAndEachCallAtOnceComposeTheSamePicture) {
    TypicalFrame typical;
    TypicalFrameDrawing drawing(typical);
    auto disc = std::make_unique<Texture>(sys::Image(typical.images[3]));
    auto opaque = MakeTexture(50, 40, 0xFF8040C0, PixelFormat::X8R8G8B8);
    const std::vector<uint8_t> mask = RampMask();
    const std::function<void(Device&)> frames[] = {
        [&](Device& device) { drawing.Draw(device); },
        [&](Device& device) { DrawEveryKind(device, *disc, *opaque, mask.data()); },
    };
    for (const auto& draw : frames) {
        const std::vector<uint32_t> atOnce = DrawnAtOnce(draw);
        EXPECT_TRUE(SamePicture(ComposedFrame(true, draw), atOnce));
        EXPECT_TRUE(SamePicture(ComposedFrame(false, draw), atOnce));
    }
}

namespace {

// A frame of a kept texture, a text line made anew each frame (as the bitmap-font lines are) and a
// glyph mask drawn from a buffer that lives on.
struct StillWorld {
    Device device{nullptr};
    std::unique_ptr<Texture> kept = MakeTexture(8, 8, 0xFF00FF00);
    uint32_t linePixel = 0xFF0000FF;
    std::vector<uint8_t> mask = std::vector<uint8_t>(16, 255);
    uint32_t clear = 0xFF000000;

    void Draw(Device& on) const {
        on.DrawTexture(*kept, Transform2D::Translation(10, 10), 0xFFFFFFFF, Blend::Alpha);
        Texture line(sys::Image{6, 2, PixelFormat::A8R8G8B8, std::vector<uint32_t>(12, linePixel)});
        on.DrawTexture(line, Transform2D::Translation(40, 10), 0xFFFFFFFF, Blend::Alpha);
        on.DrawAlphaMask(mask.data(), 4, 4, 4, 70, 10, 0xFFFFFFFF);
    }
    bool Frame() {
        device.BeginFrame(clear);
        Draw(device);
        return device.EndFrame();
    }
    std::vector<uint32_t> Expected() const {
        Device fresh(nullptr);
        fresh.Clear(clear);
        Draw(fresh);
        return PictureOf(fresh);
    }
};

struct StillCase {
    const char* name;
    std::function<void(StillWorld&)> between; // what happens between two frames
    bool composed;                            // the second frame is composed again
};

const StillCase kStillCases[] = {
    {"nothing changes", [](StillWorld&) {}, false},
    {"a new text line with the same pixels", [](StillWorld&) {}, false},
    {"a texel written",
     [](StillWorld& w) {
         w.kept->LockPixels()[9] = 0xFFFF0000;
         w.kept->UnlockPixels();
     },
     true},
    {"the text line's pixels differ", [](StillWorld& w) { w.linePixel = 0xFFFFFF00; }, true},
    {"a mask byte changed in its buffer", [](StillWorld& w) { w.mask[5] = 17; }, true},
    {"the clear colour differs", [](StillWorld& w) { w.clear = 0xFF102030; }, true},
    {"a call drawn outside a frame",
     [](StillWorld& w) {
         w.device.FillRect(Rect{9, 9, 12, 12}, 0xFFFFFFFF);
     },
     true},
    {"the device reset",
     [](StillWorld& w) {
         w.device.SimulateLoss();
         w.device.Reset();
     },
     true},
};

} // namespace

// A frame that draws what the last one drew is not composed, and keeps its picture; anything else
// that changes a pixel is composed and shows on that frame.
TEST(DeviceFrame, OnlyAFrameThatDrawsSomethingNewIsComposedAndNoneShowsAStalePicture) {
    for (const StillCase& c : kStillCases) {
        SCOPED_TRACE(c.name);
        StillWorld world;
        ASSERT_TRUE(world.Frame());
        c.between(world);
        EXPECT_EQ(world.Frame(), c.composed);
        EXPECT_TRUE(SamePicture(PictureOf(world.device), world.Expected()));
        EXPECT_FALSE(world.Frame()) << "the frame after is still";
    }
}

// Inside a frame, a texture written or destroyed after it was drawn still shows as it was drawn; the
// written pixels show on the next frame.
TEST(DeviceFrame, ADrawShowsTheTexelsOfTheMomentItWasMade) {
    Device device(nullptr);
    auto texture = MakeTexture(2, 2, 0xFF00FF00);
    auto frame = [&](bool writeAfter) {
        device.BeginFrame(0xFF000000);
        device.DrawTexture(*texture, Transform2D::Translation(5, 5), 0xFFFFFFFF, Blend::Additive);
        if (writeAfter) {
            texture->LockPixels()[0] = 0xFFFF0000;
            texture->UnlockPixels();
        }
        auto gone = MakeTexture(2, 2, 0xFF0000FF);
        device.DrawTexture(*gone, Transform2D::Translation(20, 5), 0xFFFFFFFF, Blend::Opaque);
        gone.reset();
        return device.EndFrame();
    };
    EXPECT_TRUE(frame(true));
    EXPECT_EQ(device.ReadPixel(5, 5), 0xFF00FF00u);
    EXPECT_EQ(device.ReadPixel(20, 5), 0xFF0000FFu);
    EXPECT_TRUE(frame(false));
    EXPECT_EQ(device.ReadPixel(5, 5), 0xFFFF0000u);
    EXPECT_EQ(texture->Pixel(0, 0), 0xFFFF0000u);
    EXPECT_FALSE(frame(false));
}

// A still frame sends no new picture: the presenter is told it is unchanged, and told again once a
// frame changes.
TEST(DeviceFrame, ThePresenterHearsWhetherThePictureChanged) {
    sys::HeadlessWindow window;
    ASSERT_TRUE(window.Open(sys::WindowSettings{"t"}));
    std::unique_ptr<Device> device = Device::Create(window);
    ASSERT_TRUE(device);
    auto texture = MakeTexture(4, 4, 0xFFFFFFFF);
    const Rect visible{0, 0, Device::kWidth, Device::kHeight};
    for (float x : {680.0f, 680.0f, 680.0f, 681.0f, 681.0f}) {
        device->BeginFrame(0xFF000000);
        device->DrawTexture(*texture, Transform2D::Translation(x, 382), 0xFFFFFFFF, Blend::Alpha);
        device->EndFrame();
        device->Present(visible);
    }
    ASSERT_EQ(window.Presents().size(), 5u);
    const bool changed[] = {true, false, false, true, false};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(window.Presents()[i].changed, changed[i]) << "present " << i;
    EXPECT_EQ(window.Presents()[4].centrePixel, 0xFFFFFFFFu);
}

// pixman cannot make an image (memory has run out): the call that needed it is left out, the frame says it
// was not composed whole, and the same frame drawn next is composed afresh rather than kept as it is. Each
// image the frame asks for is refused in turn, the others being made.
TEST(DeviceFrame, AnImagePixmanCannotMakeIsReportedAndNotUsed) {
    auto disc = MakeTexture(64, 64, 0xC0E0B050);
    auto opaque = MakeTexture(40, 30, 0xFF336699, PixelFormat::X8R8G8B8);
    const std::vector<uint8_t> mask = RampMask();
    auto draw = [&](Device& device) {
        DrawEveryKind(device, *disc, *opaque, mask.data());
        device.DrawTexture(*disc, Transform2D::Translation(600, 400), 0x80FFFFFF,
                           Blend::Alpha); // a faded copy
    };
    const std::vector<uint32_t> whole = DrawnAtOnce(draw);
    for (int made = 0;; ++made) {
        SCOPED_TRACE(made);
        ASSERT_LT(made, 200);
        Device device(nullptr);
        device.SetComposeInBands(false);
        sys::RefusePixmanImages(1, made);
        device.BeginFrame(0xFF000000);
        draw(device);
        const bool composedWhole = device.EndFrame();
        sys::RefusePixmanImages(0);
        if (composedWhole) { // fewer images than `made`: each has been refused once
            EXPECT_GT(made, 10);
            break;
        }
        device.BeginFrame(0xFF000000);
        draw(device);
        EXPECT_TRUE(device.EndFrame());
        EXPECT_TRUE(SamePicture(PictureOf(device), whole));
    }
}
