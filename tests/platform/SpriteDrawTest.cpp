#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/FileCache.h"
#include "platform/DeviceRenderer.h"
#include "platform/TextureManager.h"
#include "scene/ObjItem.h"
#include "scene/ObjSprite.h"
#include "support/ImageWriter.h"
#include "support/PackWriter.h"
#include "support/TestGameFolder.h"
#include "sys/Device.h"

namespace {

// Sprites drawn through the game's sprite drawing onto the software device, their images coming
// from a pack through the texture cache.
class SpriteDrawWorld : public ::testing::Test {
protected:
    SpriteDrawWorld() {
        PackWriter pack;
        pack.Add("scenes\\t\\white.png", EncodePng(SolidImage(4, 4, 0xFFFFFFFF)));
        pack.Add("scenes\\t\\bar.png", EncodePng(SolidImage(8, 2, 0xFFFFFFFF)));
        // Black and fully transparent: drawing it must leave the target as it was in every mode.
        pack.Add("scenes\\t\\clear.png", EncodePng(SolidImage(4, 4, 0x00000000)));
        pack.Add("scenes\\t\\photo.jpg",
                 EncodeJpeg(SolidImage(8, 8, 0xFF808080, sys::PixelFormat::X8R8G8B8)));
        sys::Image ring = SolidImage(9, 9, 0x00000000);
        for (int i = 2; i <= 6; ++i)
            for (int at : {2 * 9 + i, 6 * 9 + i, i * 9 + 2, i * 9 + 6})
                ring.pixels[at] = 0xFFC08020;
        pack.Add("scenes\\t\\ring.png", EncodePng(ring));
        sys::Image dot = SolidImage(4, 4, 0x00000000);
        dot.pixels[0] = 0xFF000000;
        pack.Add("scenes\\t\\dot.png", EncodePng(dot));
        folder.AddPack("scenes.pak", pack);
        cache.LoadPacks();
    }

    // A visible sprite of the image at the position.
    std::unique_ptr<CObjSprite> Sprite(const char* image, float x, float y) {
        auto sprite = std::make_unique<CObjSprite>();
        EXPECT_TRUE(sprite->Load(image)) << image;
        sprite->m_vPos = Vec3{x, y, 0};
        sprite->Show();
        return sprite;
    }

    uint32_t Pixel(int x, int y) const { return device.ReadPixel(x, y) & 0xFFFFFF; }

    TestGameFolder folder;
    CFileCache cache;
    CTextureManager textures;
    sys::Device device{nullptr};
    CDeviceRenderer renderer{device};
};

// Each channel within 1 of the expected value (the factor products are rounded).
::testing::AssertionResult Near(uint32_t actual, uint32_t expected) {
    for (int shift : {16, 8, 0}) {
        int a = int(actual >> shift & 0xFF), e = int(expected >> shift & 0xFF);
        if (std::abs(a - e) > 1)
            return ::testing::AssertionFailure()
                   << std::hex << "0x" << actual << " is not near 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

struct BlendCase {
    const char* name;
    int16_t blendMode;
    int16_t alpha;
    Color4 tint;
    uint32_t destination;
    uint32_t expected; // worked out from the factor pair on texel colour times diffuse colour
};

// A white texel under each blend state. Diffuse colour: alpha x tint a, the colour premultiplied by
// it for modes above 0 (so additive, multiply and screen scale with the alpha).
const BlendCase kBlendCases[] = {
    // SRCALPHA, INVSRCALPHA: 255 x 128/255 + 100 x 127/255 = 177.8
    {"alpha, half", 0, 128, {1, 1, 1, 1}, 0x646464, 0xB2B2B2},
    // tint (1, 0.5, 0.25) opaque: (255, 127, 63) replaces the target
    {"alpha, tinted", 0, 255, {1, 0.5f, 0.25f, 1}, 0x0000C8, 0xFF7F3F},
    // an alpha beyond 255 is drawn opaque, not wrapped to 400 - 256
    {"alpha, out of range", 0, 400, {1, 1, 1, 1}, 0x646464, 0xFFFFFF},
    // ONE, ONE: (100, 50, 20) + 128
    {"additive, half", 1, 128, {1, 1, 1, 1}, 0x643214, 0xE4B294},
    // saturates at white: (100, 50, 20) + 200
    {"additive, saturating", 1, 200, {1, 1, 1, 1}, 0x643214, 0xFFFADC},
    // ZERO, SRCCOLOR: 200 x 128/255 = 100.4
    {"multiply, half", 2, 128, {1, 1, 1, 1}, 0xC8C8C8, 0x646464},
    // 200 x (255, 127, 0)/255
    {"multiply, tinted", 2, 255, {1, 0.5f, 0, 1}, 0xC8C8C8, 0xC86300},
    // INVDESTCOLOR, ONE: 128 x (255 - 100)/255 + 100 = 177.8; over black 128; over white 255
    {"screen, half", 4, 128, {1, 1, 1, 1}, 0x6400FF, 0xB280FF},
    {"screen, opaque", 4, 255, {1, 1, 1, 1}, 0x102030, 0xFFFFFF},
    // the first bit wins: 3 is additive
    {"additive and multiply bits", 3, 128, {1, 1, 1, 1}, 0x643214, 0xE4B294},
};

TEST_F(SpriteDrawWorld, BlendStatesOverKnownDestinations) {
    auto sprite = Sprite("scenes\\t\\white.png", 10, 10);
    for (const BlendCase& c : kBlendCases) {
        device.Clear(0xFF000000 | c.destination);
        sprite->m_nBlendMode = c.blendMode;
        sprite->m_nAlpha = c.alpha;
        sprite->m_material.diffuse = c.tint;
        sprite->Render();
        EXPECT_TRUE(Near(Pixel(11, 11), c.expected)) << c.name;
        EXPECT_TRUE(Near(Pixel(14, 11), c.destination)) << c.name << ": beside the sprite";
    }
}

TEST_F(SpriteDrawWorld, TransparentTexelsNeverTouchTheTarget) {
    auto sprite = Sprite("scenes\\t\\clear.png", 10, 10);
    for (int16_t mode : {0, 1, 2, 4}) {
        device.Clear(0xFF646464);
        sprite->m_nBlendMode = mode;
        sprite->Render();
        EXPECT_EQ(Pixel(11, 11), 0x646464u) << "mode " << mode;
    }
}

TEST_F(SpriteDrawWorld, ScaledTurnedAndClippedSprites) {
    device.Clear(0xFF000000);
    // Scaled by 2 about its centre (2, 2): the 4-pixel square covers 98..105.
    auto scaled = Sprite("scenes\\t\\white.png", 100, 100);
    scaled->m_vScale[0] = Vec3{2, 2, 1};
    scaled->Render();
    EXPECT_EQ(Pixel(99, 99), 0xFFFFFFu);
    EXPECT_EQ(Pixel(104, 104), 0xFFFFFFu);
    EXPECT_EQ(Pixel(96, 101), 0u);
    EXPECT_EQ(Pixel(107, 101), 0u);

    // A quarter turn about its corner: +x turns toward +y, so the 8 by 2 bar hangs left of x = 200.
    auto turned = Sprite("scenes\\t\\bar.png", 200, 200);
    turned->m_vRot[0].z = 1.5707964f;
    turned->Render();
    EXPECT_EQ(Pixel(198, 201), 0xFFFFFFu);
    EXPECT_EQ(Pixel(199, 207), 0xFFFFFFu);
    EXPECT_EQ(Pixel(201, 204), 0u);
    EXPECT_EQ(Pixel(199, 209), 0u);
    EXPECT_EQ(Pixel(196, 204), 0u);

    // The clip rectangle cuts the sprite at its edge.
    device.SetClipRect(sys::Rect{0, 0, 302, 768});
    auto clipped = Sprite("scenes\\t\\white.png", 300, 300);
    clipped->Render();
    device.ResetClipRect();
    EXPECT_EQ(Pixel(301, 301), 0xFFFFFFu);
    EXPECT_EQ(Pixel(302, 301), 0u);
}

struct HitCase {
    const char* name;
    bool item;
    const char* image;
    float x, y; // the object's position
    short pointX, pointY;
    bool hit;
};

const HitCase kHitCases[] = {
    {"ring item: the hole", true, "scenes\\t\\ring.png", 0, 0, 4, 4, true},
    {"ring item: the ring", true, "scenes\\t\\ring.png", 0, 0, 2, 5, true},
    {"ring item: outside the outline", true, "scenes\\t\\ring.png", 0, 0, 0, 4, false},
    {"ring item: below the outline", true, "scenes\\t\\ring.png", 0, 0, 4, 8, false},
    {"ring sprite: the hole is no hit", false, "scenes\\t\\ring.png", 0, 0, 4, 4, false},
    {"JPEG: no alpha, hit everywhere", false, "scenes\\t\\photo.jpg", 50, 50, 57, 50, true},
    // u and v are truncated separately: 0.5 reads column and row 0, 1.5 reads 1
    {"fractional position, first texel", false, "scenes\\t\\dot.png", 10.5f, 20.5f, 11, 21, true},
    {"fractional position, next column", false, "scenes\\t\\dot.png", 10.5f, 20.5f, 12, 21, false},
    {"fractional position, next row", false, "scenes\\t\\dot.png", 10.5f, 20.5f, 11, 22, false},
    // -0.5 truncates to row 0, never before the pixels
    {"fractional position, top row", false, "scenes\\t\\dot.png", 10.5f, 20.5f, 10, 20, true},
};

TEST_F(SpriteDrawWorld, PixelHitTest) {
    for (const HitCase& c : kHitCases) {
        std::unique_ptr<CObjSprite> object =
            c.item ? std::make_unique<CObjItem>() : std::make_unique<CObjSprite>();
        ASSERT_TRUE(object->Load(c.image)) << c.name;
        object->m_vPos = Vec3{c.x, c.y, 0};
        EXPECT_EQ(object->HitTestPixel(object.get(), c.pointX, c.pointY, true, true), c.hit) << c.name;
    }
}

} // namespace
