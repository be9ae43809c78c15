#include "sys/Device.h"

#include "support/Pictures.h"
#include "support/TypicalFrame.h"
#include "sys/HeadlessWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <ostream>
#include <random>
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
    float keptX = 10;
    uint32_t linePixel = 0xFF0000FF;
    std::vector<uint8_t> mask = std::vector<uint8_t>(16, 255);
    bool caret = false;
    uint32_t clear = 0xFF000000;

    void Draw(Device& on) const {
        on.DrawTexture(*kept, Transform2D::Translation(keptX, 10), 0xFFFFFFFF, Blend::Alpha);
        Texture line(sys::Image{6, 2, PixelFormat::A8R8G8B8, std::vector<uint32_t>(12, linePixel)});
        on.DrawTexture(line, Transform2D::Translation(40, 10), 0xFFFFFFFF, Blend::Alpha);
        on.DrawAlphaMask(mask.data(), 4, 4, 4, 70, 10, 0xFFFFFFFF);
        if (caret)
            on.FillRect(Rect{90, 10, 92, 20}, 0xFFCEB475);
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
    Rect composed;                            // the part of the second frame composed again
};

constexpr Rect kWholeScreen{0, 0, Device::kWidth, Device::kHeight};

const StillCase kStillCases[] = {
    {"nothing changes", [](StillWorld&) {}, Rect{}},
    {"a new text line with the same pixels", [](StillWorld&) {}, Rect{}},
    {"a texel written",
     [](StillWorld& w) {
         w.kept->LockPixels()[9] = 0xFFFF0000;
         w.kept->UnlockPixels();
     },
     Rect{10, 10, 18, 18}},
    {"the text line's pixels differ", [](StillWorld& w) { w.linePixel = 0xFFFFFF00; }, Rect{40, 10, 46, 12}},
    {"a mask byte changed in its buffer", [](StillWorld& w) { w.mask[5] = 17; }, Rect{70, 10, 74, 14}},
    {"a caret shows", [](StillWorld& w) { w.caret = true; }, Rect{90, 10, 92, 20}},
    {"the kept texture moves a pixel", [](StillWorld& w) { w.keptX = 11; }, Rect{10, 10, 19, 18}},
    {"the clear colour differs", [](StillWorld& w) { w.clear = 0xFF102030; }, kWholeScreen},
    {"a call drawn outside a frame",
     [](StillWorld& w) {
         w.device.FillRect(Rect{9, 9, 12, 12}, 0xFFFFFFFF);
     },
     kWholeScreen},
    {"the device reset",
     [](StillWorld& w) {
         w.device.SimulateLoss();
         w.device.Reset();
     },
     kWholeScreen},
};

} // namespace

// A frame that draws what the last one drew is not composed, and keeps its picture; anything else
// that changes a pixel is composed, where it changed, and shows on that frame.
TEST(DeviceFrame, OnlyWhatAFrameDrawsAnewIsComposedAndNoneShowsAStalePicture) {
    for (const StillCase& c : kStillCases) {
        SCOPED_TRACE(c.name);
        StillWorld world;
        ASSERT_TRUE(world.Frame());
        c.between(world);
        EXPECT_EQ(world.Frame(), !c.composed.IsEmpty());
        EXPECT_EQ(world.device.LastComposedArea(), c.composed);
        EXPECT_TRUE(SamePicture(PictureOf(world.device), world.Expected()));
        EXPECT_FALSE(world.Frame()) << "the frame after is still";
        // And back as it was, over a picture composed in part.
        c.between(world);
        world.caret = false;
        world.keptX = 10;
        world.Frame();
        EXPECT_TRUE(SamePicture(PictureOf(world.device), world.Expected()));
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

// A still frame sends no new picture: the presenter is told it is unchanged, and told again, with the part
// that changed, once a frame changes. What frames change between two presents adds up; a reset device sends
// its whole picture.
TEST(DeviceFrame, ThePresenterHearsWhichPartOfThePictureChanged) {
    sys::HeadlessWindow window;
    ASSERT_TRUE(window.Open(sys::WindowSettings{"t"}));
    std::unique_ptr<Device> device = Device::Create(window);
    ASSERT_TRUE(device);
    auto texture = MakeTexture(4, 4, 0xFFFFFFFF);
    const Rect visible{0, 0, Device::kWidth, Device::kHeight};
    auto frame = [&](float x) {
        device->BeginFrame(0xFF000000);
        device->DrawTexture(*texture, Transform2D::Translation(x, 382), 0xFFFFFFFF, Blend::Alpha);
        device->EndFrame();
    };
    for (float x : {680.0f, 680.0f, 680.0f, 681.0f, 681.0f}) {
        frame(x);
        device->Present(visible);
    }
    frame(690);
    frame(700); // two frames, one present
    device->Present(visible);
    device->SimulateLoss();
    device->Present(visible);
    device->Reset();
    frame(700);
    device->Present(visible);
    ASSERT_EQ(window.Presents().size(), 8u);
    const Rect changed[] = {
        visible, Rect{}, Rect{}, Rect{680, 382, 685, 386}, Rect{}, Rect{681, 382, 704, 386}, Rect{}, visible};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(window.Presents()[i].changedArea, changed[i]) << "present " << i;
        EXPECT_EQ(window.Presents()[i].changed, !changed[i].IsEmpty()) << "present " << i;
    }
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

namespace {

// A changing screen: a full-screen picture, sprites of every kind (some under a clip), a cursor that pulses
// about its centre, a caret that blinks, a text line and a glyph made anew each frame, particles and a fade.
// Each frame changes a few things at random, now and then everything.
class VariedScreen {
public:
    VariedScreen() {
        std::vector<uint32_t> sky(static_cast<size_t>(Device::kWidth) * Device::kHeight);
        for (size_t i = 0; i < sky.size(); ++i)
            sky[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
        m_sky = std::make_unique<Texture>(
            sys::Image{Device::kWidth, Device::kHeight, PixelFormat::X8R8G8B8, std::move(sky)});
        for (int i = 0; i < 3; ++i) {
            std::vector<uint32_t> disc(48 * 48);
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 48; ++x) {
                    const int dx = x - 24, dy = y - 24;
                    const uint32_t alpha = dx * dx + dy * dy < 500 ? 0xFF - static_cast<uint32_t>(x * 3) : 0;
                    disc[static_cast<size_t>(y) * 48 + x] =
                        alpha << 24 | static_cast<uint32_t>(0x305070 * (i + 1) + x * 5 + y);
                }
            m_textures.push_back(std::make_unique<Texture>(sys::Image{48, 48, PixelFormat::A8R8G8B8, disc}));
        }
        for (int i = 0; i < 14; ++i)
            m_sprites.push_back(Sprite{i % 7, 60.0f + 90.0f * i, 80.0f + 40.0f * (i % 5), 0.5f * i, i % 3});
        m_glyph.assign(20 * 24, 0);
        for (size_t i = 0; i < m_glyph.size(); ++i)
            m_glyph[i] = static_cast<uint8_t>(i * 37);
    }

    // Moves some things on, or everything.
    void Step(std::mt19937& rng) {
        auto chance = [&rng](int percent) { return static_cast<int>(rng() % 100) < percent; };
        m_pulse = m_pulse >= 1.25f ? 1.0f : m_pulse + 0.05f;
        if (chance(25))
            m_caret = !m_caret;
        for (Sprite& s : m_sprites)
            if (chance(8)) {
                s.x += static_cast<float>(static_cast<int>(rng() % 41) - 20) * 0.75f;
                s.y += static_cast<float>(static_cast<int>(rng() % 21) - 10);
                s.angle += 0.3f;
            }
        if (chance(6))
            m_lineColour ^= 0x00302010;
        if (chance(6))
            m_glyph[rng() % m_glyph.size()] ^= 0x5A;
        if (chance(6))
            m_particleShift += 3.5f;
        if (chance(5))
            m_clip.left += 7;
        if (chance(4))
            m_fade = m_fade == 0 ? 0x40000000u : 0;
        if (chance(5)) {
            Texture& t = *m_textures[rng() % m_textures.size()];
            t.LockPixels()[rng() % (48 * 48)] ^= 0x00FFFFFF;
            t.UnlockPixels();
        }
        if (chance(2)) { // the whole picture
            m_sky->LockPixels()[rng() % (Device::kWidth * Device::kHeight)] ^= 0x00FFFFFF;
            m_sky->UnlockPixels();
        }
    }

    void Draw(Device& device) const {
        device.DrawTexture(*m_sky, Transform2D::Translation(0, 0), 0xFFFFFFFF, Blend::Alpha);
        for (size_t i = 0; i < m_sprites.size(); ++i) {
            if (i == m_sprites.size() / 2)
                device.SetClipRect(m_clip);
            DrawSprite(device, m_sprites[i]);
        }
        device.ResetClipRect();
        sys::Quad quads[3];
        for (int i = 0; i < 3; ++i) {
            const float x = 300.0f + 140.0f * i + m_particleShift, y = 520.0f + 10.0f * i;
            quads[i].corner[0] = sys::QuadCorner{x, y, 0, 0};
            quads[i].corner[1] = sys::QuadCorner{x + 30, y + 6, 1, 0};
            quads[i].corner[2] = sys::QuadCorner{x + 24, y + 36, 1, 1};
            quads[i].corner[3] = sys::QuadCorner{x - 6, y + 30, 0, 1};
            quads[i].argb = 0xC0FFE0A0;
        }
        device.DrawQuads(*m_textures[2], quads, 3, Blend::Additive);
        Texture line(sys::Image{40, 12, PixelFormat::A8R8G8B8, std::vector<uint32_t>(480, m_lineColour)});
        device.DrawTexture(line, Transform2D::Translation(700, 640), 0xFFFFFFFF, Blend::Alpha);
        std::vector<uint8_t> glyph = m_glyph; // a buffer that goes once drawn, as the fonts' do
        device.DrawAlphaMask(glyph.data(), 20, 24, 20, 760, 636, 0xFFF0E0C0);
        if (m_caret)
            device.FillRect(Rect{820, 636, 823, 660}, 0xFFCEB475);
        if (m_fade)
            device.FillRect(Rect{-1, -1, Device::kWidth + 1, Device::kHeight + 1}, m_fade);
        // The cursor last, scaled about its centre at a point between pixels.
        device.DrawTexture(*m_textures[0],
                           Transform2D::Translation(-24, -24) * Transform2D::Scaling(m_pulse, m_pulse) *
                               Transform2D::Translation(1001.5f, 333.0f),
                           0xFFFFFFFF, Blend::Alpha);
    }

private:
    struct Sprite {
        int kind;
        float x, y, angle;
        int texture;
    };

    void DrawSprite(Device& device, const Sprite& s) const {
        const Texture& t = *m_textures[static_cast<size_t>(s.texture)];
        const Transform2D centred = Transform2D::Translation(-24, -24);
        const Transform2D at = Transform2D::Translation(s.x, s.y);
        switch (s.kind) {
            case 0: // whole pixels
                device.DrawTexture(t, Transform2D::Translation(std::floor(s.x), std::floor(s.y)), 0xFFFFFFFF,
                                   Blend::Alpha);
                break;
            case 1: // scaled through pixman
                device.DrawTexture(t, centred * Transform2D::Scaling(1.7f, 1.3f) * at, 0xFFFFFFFF,
                                   Blend::Alpha);
                break;
            case 2: // faded copy
                device.DrawTexture(t, Transform2D::Translation(std::floor(s.x), std::floor(s.y)), 0x90FFFFFF,
                                   Blend::Alpha);
                break;
            default: // turned, tinted, in each blend state
                device.DrawTexture(
                    t, centred * Transform2D::Rotation(s.angle) * Transform2D::Scaling(1.2f, 0.9f) * at,
                    s.kind % 2 ? 0xFFFFFFFF : 0xD0E0A080, static_cast<Blend>(s.kind - 3));
                break;
        }
    }

    std::unique_ptr<Texture> m_sky;
    std::vector<std::unique_ptr<Texture>> m_textures;
    std::vector<Sprite> m_sprites;
    std::vector<uint8_t> m_glyph;
    float m_pulse = 1.0f;
    bool m_caret = true;
    uint32_t m_lineColour = 0xFFC0A060;
    float m_particleShift = 0;
    Rect m_clip{200, 60, 1100, 300};
    uint32_t m_fade = 0;
};

} // namespace

// Frame after frame of a changing screen, a device that composes only what differs from its last frame
// shows the picture a device composing the whole frame afresh shows, to the bit: in bands on every core or
// on one, with each width of pixel loops. Most frames are composed in part.
TEST(DeviceFrame, ComposingOnlyWhatChangedGivesThePictureOfTheWholeFrame) {
    struct Setup {
        bool inBands;
        sys::RasterLoops loops;
    };
    for (const Setup setup :
         {Setup{true, sys::RasterLoops::Widest}, Setup{false, sys::RasterLoops::EightPixels},
          Setup{false, sys::RasterLoops::OnePixel}}) {
        SCOPED_TRACE(static_cast<int>(setup.loops));
        std::mt19937 rng(4099);
        VariedScreen screen;
        Device device(nullptr);
        device.SetComposeInBands(setup.inBands);
        device.SetRasterLoops(setup.loops);
        int inPart = 0;
        for (int frame = 0; frame < 100; ++frame) {
            SCOPED_TRACE(frame);
            screen.Step(rng);
            device.BeginFrame(0xFF000000);
            screen.Draw(device);
            device.EndFrame();
            const Rect& area = device.LastComposedArea();
            inPart += !area.IsEmpty() && !(area == Rect{0, 0, Device::kWidth, Device::kHeight});
            Device fresh(nullptr);
            fresh.SetComposeInBands(setup.inBands);
            fresh.SetRasterLoops(setup.loops);
            fresh.BeginFrame(0xFF000000);
            screen.Draw(fresh);
            ASSERT_TRUE(fresh.EndFrame());
            ASSERT_TRUE(SamePicture(PictureOf(device), PictureOf(fresh)));
        }
        EXPECT_GE(inPart, 50);
    }
}
