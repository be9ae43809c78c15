/*
 * Checks the software drawing device by drawing into it and reading pixels back with ReadPixel:
 * blend equations, transformed and filtered sprites, clipping, fills, glyph masks, quad batches
 * and their per-frame budget, texture pixel access, far-off placements, Transform2D composition,
 * gamma on present, and the loss-and-reset sequence. Most tests build a Device with no window,
 * clear it to a known colour, make one draw, then compare single pixels inside and just outside
 * the drawn area. Expected colours are hand-worked and carry the arithmetic in comments, so a
 * change to rounding or filtering shows up as an exact mismatch.
 */
#include "sys/Device.h"
#include "sys/HeadlessWindow.h"
#include "sys/Rasterizer.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

using sys::Blend;
using sys::Device;
using sys::PixelFormat;
using sys::Rect;
using sys::Texture;
using sys::Transform2D;

// Wraps a pixel vector in an Image, then in a Texture. The vector is laid out in rows, as the 4x2
// sprites below show (r r b b twice), and should hold width*height entries.
Texture MakeTexture(int width, int height, std::vector<uint32_t> pixels,
                    PixelFormat format = PixelFormat::A8R8G8B8) {
    sys::Image image{width, height, format, std::move(pixels)};
    return Texture(std::move(image));
}

// Each colour channel within `tolerance` of the expected one (filtered results may round either way).
::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance) {
    // Checks all four bytes, alpha included (shifts 0, 8, 16, 24), so a wrong alpha fails just
    // like a wrong colour.
    for (int shift = 0; shift < 32; shift += 8) {
        int a = (actual >> shift) & 0xFF, e = (expected >> shift) & 0xFF;
        if (std::abs(a - e) > tolerance)
            return ::testing::AssertionFailure()
                   << std::hex << "0x" << actual << " is not near 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

// Each case clears the target to destination, fills a 2x2 texture with texel, and draws it with
// the diffuse tint and blend; expected is the pixel the sprite covers.
struct BlendCase {
    const char* name;
    uint32_t destination;
    uint32_t texel;
    uint32_t diffuse;
    Blend blend;
    uint32_t expected;
};

// Expected values worked out from the factor equations on straight colour, each product rounded
// to the nearest of 255ths, e.g. alpha blending 0x80 red over 0x20: (255*128 + 32*127) / 255 = 144.
const BlendCase kBlendCases[] = {
    {"alpha, untinted", 0xFF204060, 0x80FF0000, 0xFFFFFFFF, Blend::Alpha, 0xFF902030},
    {"alpha, tinted orange at half alpha", 0xFF204060, 0xFFFFFFFF, 0x80FF8000, Blend::Alpha, 0xFF906030},
    {"alpha, opaque texel covers", 0xFF204060, 0xFF123456, 0xFFFFFFFF, Blend::Alpha, 0xFF123456},
    {"additive saturates at white", 0xFF80C040, 0xFF906010, 0xFFFFFFFF, Blend::Additive, 0xFFFFFF50},
    {"additive ignores texel alpha", 0xFF80C040, 0x40906010, 0xFFFFFFFF, Blend::Additive, 0xFFFFFF50},
    {"additive with premultiplied diffuse", 0xFF80C040, 0xFF906010, 0x80808080, Blend::Additive, 0xFFC8F048},
    {"multiply", 0xFF80C040, 0xFF8040FF, 0xFFFFFFFF, Blend::Multiply, 0xFF403040},
    {"multiply by a tinted texel", 0xFF80C040, 0xFFFFFFFF, 0xFF800000, Blend::Multiply, 0xFF400000},
    {"screen never passes white", 0xFF80C040, 0xFF8040FF, 0xFFFFFFFF, Blend::Screen, 0xFFC0D0FF},
    {"opaque ignores alpha", 0xFF80C040, 0x80112233, 0xFFFFFFFF, Blend::Opaque, 0xFF112233},
    {"alpha-0 texel, additive", 0xFF80C040, 0x00FFFFFF, 0xFFFFFFFF, Blend::Additive, 0xFF80C040},
    {"alpha-0 texel, screen", 0xFF80C040, 0x00FFFFFF, 0xFFFFFFFF, Blend::Screen, 0xFF80C040},
    {"alpha-0 texel, opaque", 0xFF80C040, 0x00FFFFFF, 0xFFFFFFFF, Blend::Opaque, 0xFF80C040},
    {"alpha-0 diffuse, additive", 0xFF80C040, 0xFFFFFFFF, 0x00FFFFFF, Blend::Additive, 0xFF80C040},
};

// Worked check for the tinted case: red (255*128 + 32*127)/255 = 144 = 0x90, green (128*128 +
// 64*127)/255 = 96 = 0x60, blue 96*127/255 = 48 = 0x30. For multiply, 0x80*0x80/255 = 64 = 0x40.
TEST(DeviceBlend, EachBlendStateFollowsItsFactorEquation) {
    // A Device built with no window still draws into a target that ReadPixel can read; every test
    // that only draws relies on this.
    Device device(nullptr);
    for (const BlendCase& c : kBlendCases) {
        SCOPED_TRACE(c.name);
        // Clearing inside the loop gives each case a fresh destination, so one case cannot leak
        // into the next.
        device.Clear(c.destination);
        Texture texture = MakeTexture(2, 2, std::vector<uint32_t>(4, c.texel));
        // The 2x2 sprite translated to (10, 10) covers pixels 10..11 on both axes; (9, 10) and
        // (12, 11) sit just outside it.
        device.DrawTexture(texture, Transform2D::Translation(10, 10), c.diffuse, c.blend);
        EXPECT_EQ(device.ReadPixel(10, 10), c.expected) << std::hex << device.ReadPixel(10, 10);
        EXPECT_EQ(device.ReadPixel(11, 11), c.expected);
        // Untouched pixels are expected to read back with alpha 0xFF, whatever alpha the clear
        // colour carried.
        EXPECT_EQ(device.ReadPixel(9, 10), c.destination | 0xFF000000u);
        EXPECT_EQ(device.ReadPixel(12, 11), c.destination | 0xFF000000u);
    }
}

// Both draws use X8R8G8B8, so the alpha byte 0x00 must count as opaque. Alpha blending would
// otherwise leave the black destination and draw nothing.
TEST(DeviceBlend, ImageWithoutAlphaIsOpaqueWhateverItsAlphaBytes) {
    Device device(nullptr);
    device.Clear(0xFF000000);
    Texture texture = MakeTexture(1, 1, {0x00405060}, PixelFormat::X8R8G8B8);
    device.DrawTexture(texture, Transform2D::Translation(5, 5), 0xFFFFFFFF, Blend::Alpha);
    device.DrawTexture(texture, Transform2D::Translation(6, 5), 0xFFFFFFFF, Blend::Additive);
    EXPECT_EQ(device.ReadPixel(5, 5), 0xFF405060u);
    EXPECT_EQ(device.ReadPixel(6, 5), 0xFF405060u);
}

// A flat 4x4 sprite scaled by 3 from (100, 100) covers the pixels whose centres fall inside
// 100..112, edge pixels included at full colour (samples clamp to the edge texels). Alpha
// blending goes through pixman, additive through our own loop: both must agree.
TEST(DeviceTransform, ScaledSpriteCoversItsScaledRectangle) {
    // Both blends run the same expectations, so the two drawing paths named above must agree pixel
    // for pixel.
    for (Blend blend : {Blend::Alpha, Blend::Additive}) {
        SCOPED_TRACE(static_cast<int>(blend));
        Device device(nullptr);
        device.Clear(0xFF000000);
        Texture texture = MakeTexture(4, 4, std::vector<uint32_t>(16, 0xFFFF8000));
        // Row-vector order: the scale applies first and the translation second, so texel 4 lands
        // at 100 + 4*3 = 112, the first pixel outside.
        device.DrawTexture(texture, Transform2D::Scaling(3, 3) * Transform2D::Translation(100, 100),
                           0xFFFFFFFF, blend);
        EXPECT_EQ(device.ReadPixel(100, 100), 0xFFFF8000u);
        EXPECT_EQ(device.ReadPixel(106, 106), 0xFFFF8000u);
        EXPECT_EQ(device.ReadPixel(111, 111), 0xFFFF8000u);
        EXPECT_EQ(device.ReadPixel(99, 105), 0xFF000000u);
        EXPECT_EQ(device.ReadPixel(112, 105), 0xFF000000u);
        EXPECT_EQ(device.ReadPixel(105, 112), 0xFF000000u);
    }
}

// Between two texel centres the colour is interpolated: a red and a blue texel magnified by 4
// from x = 0 give pixel 3 (centre 3.5, texel coordinate 0.375) 5/8 red and 3/8 blue.
TEST(DeviceTransform, MagnifiedTexelsAreFilteredBilinearly) {
    // Pixel 4 (centre 4.5) maps to texel coordinate 1.125, which is 0.625 past the first texel
    // centre: 3/8 red (96 = 0x60) and 5/8 blue (159 = 0x9F). Pixels 0 and 7 map before the first
    // and after the last texel centre, so they clamp to pure red and pure blue.
    Texture texture = MakeTexture(2, 1, {0xFFFF0000, 0xFF0000FF});
    for (Blend blend : {Blend::Alpha, Blend::Additive}) {
        SCOPED_TRACE(static_cast<int>(blend));
        Device device(nullptr);
        device.Clear(0xFF000000);
        device.DrawTexture(texture, Transform2D::Scaling(4, 4), 0xFFFFFFFF, blend);
        EXPECT_EQ(device.ReadPixel(0, 0), 0xFFFF0000u);
        EXPECT_EQ(device.ReadPixel(1, 2), 0xFFFF0000u);
        // A tolerance of 2 lets a filtered channel round either way.
        EXPECT_TRUE(Near(device.ReadPixel(3, 0), 0xFF9F0060, 2)); // 255 * 5/8 = 159, 255 * 3/8 = 96
        EXPECT_TRUE(Near(device.ReadPixel(4, 0), 0xFF60009F, 2));
        EXPECT_EQ(device.ReadPixel(7, 3), 0xFF0000FFu);
    }
}

// A 4x2 sprite, red on its left half and blue on its right, turned a quarter clockwise about its
// top-left corner placed at (200, 100): it now spans x 198..199 and y 100..103, red on top.
TEST(DeviceTransform, RotatedSpriteTurnsClockwise) {
    // Both rows read r r b b, so the sprite's left two columns are red and its right two are blue.
    const uint32_t r = 0xFFFF0000, b = 0xFF0000FF;
    Texture texture = MakeTexture(4, 2, {r, r, b, b, r, r, b, b});
    Transform2D turn =
        Transform2D::Rotation(std::numbers::pi_v<float> / 2) * Transform2D::Translation(200, 100);
    for (Blend blend : {Blend::Alpha, Blend::Additive}) {
        SCOPED_TRACE(static_cast<int>(blend));
        Device device(nullptr);
        device.Clear(0xFF000000);
        device.DrawTexture(texture, turn, 0xFFFFFFFF, blend);
        EXPECT_TRUE(Near(device.ReadPixel(198, 100), r, 1));
        EXPECT_TRUE(Near(device.ReadPixel(199, 101), r, 1));
        EXPECT_TRUE(Near(device.ReadPixel(198, 102), b, 1));
        EXPECT_TRUE(Near(device.ReadPixel(199, 103), b, 1));
        // Pixels at 196, at 201 and below row 103 must stay black; a one-pixel tolerance covers
        // rounding from the float rotation inside the sprite.
        EXPECT_EQ(device.ReadPixel(196, 101), 0xFF000000u);
        EXPECT_EQ(device.ReadPixel(201, 101), 0xFF000000u);
        EXPECT_EQ(device.ReadPixel(198, 105), 0xFF000000u);
    }
}

// A 0x80 tint scales each channel: 255*128/255 = 128, so red reads 0x80 and the texels stay at
// their own positions.
TEST(DeviceTransform, TintedSpriteKeepsItsTexelsInPlace) {
    Device device(nullptr);
    device.Clear(0xFF000000);
    Texture texture = MakeTexture(2, 1, {0xFFFF0000, 0xFF00FF00});
    device.DrawTexture(texture, Transform2D::Translation(20, 30), 0xFF808080, Blend::Alpha);
    EXPECT_EQ(device.ReadPixel(20, 30), 0xFF800000u);
    EXPECT_EQ(device.ReadPixel(21, 30), 0xFF008000u);
}

TEST(DeviceTransform, SourceRectangleDrawsOnlyThatPartAtTheOrigin) {
    const uint32_t a = 0xFF111111, b = 0xFF222222, c = 0xFF333333, d = 0xFF444444;
    Texture texture = MakeTexture(4, 1, {a, b, c, d});
    // Rect reads as left, top, right, bottom, with right and bottom excluded, so this picks texels
    // 1 and 2 (b and c) of the row.
    Rect source{1, 0, 3, 1};
    for (Blend blend : {Blend::Alpha, Blend::Opaque}) {
        SCOPED_TRACE(static_cast<int>(blend));
        Device device(nullptr);
        device.Clear(0xFF000000);
        // The chosen part is drawn starting at the transform's origin, so b lands at (50, 50) and
        // not at (51, 50).
        device.DrawTexture(texture, Transform2D::Translation(50, 50), 0xFFFFFFFF, blend, &source);
        EXPECT_EQ(device.ReadPixel(49, 50), 0xFF000000u);
        EXPECT_EQ(device.ReadPixel(50, 50), b);
        EXPECT_EQ(device.ReadPixel(51, 50), c);
        EXPECT_EQ(device.ReadPixel(52, 50), 0xFF000000u);
    }
}

// Each drawing call is issued once with the clip set, so any call that writes outside 10..11 turns
// a checked black pixel a colour.
TEST(DeviceClip, EveryDrawingCallStaysInsideTheClipRectangle) {
    Device device(nullptr);
    Texture big = MakeTexture(2, 2, std::vector<uint32_t>(4, 0xFFFFFFFF));
    // A full-coverage 2x2 mask; drawn last in opaque red, it decides the colour inside the clip.
    const uint8_t mask[4] = {255, 255, 255, 255};
    auto drawAll = [&] {
        device.FillRect(Rect{0, 0, Device::kWidth, Device::kHeight}, 0xFF0000FF);
        // The 2x2 texture scaled by 400 covers far more than the target, so only the clip can keep
        // it in bounds.
        device.DrawTexture(big, Transform2D::Scaling(400, 400), 0xFFFFFFFF, Blend::Alpha);
        device.DrawTexture(big, Transform2D::Scaling(400, 400), 0xFF00FF00, Blend::Additive);
        device.DrawAlphaMask(mask, 2, 2, 2, 10, 10, 0xFFFF0000);
    };
    device.Clear(0xFF000000);
    device.SetClipRect(Rect{10, 10, 12, 12});
    drawAll();
    EXPECT_EQ(device.ReadPixel(10, 10), 0xFFFF0000u); // the opaque red mask drawn last covers
    EXPECT_EQ(device.ReadPixel(11, 11), 0xFFFF0000u);
    EXPECT_EQ(device.ReadPixel(12, 11), 0xFF000000u);
    EXPECT_EQ(device.ReadPixel(11, 9), 0xFF000000u);
    EXPECT_EQ(device.ReadPixel(500, 500), 0xFF000000u);

    // After the reset the whole target takes the fill again, including the corner pixel (1365,
    // 767).
    device.ResetClipRect();
    device.FillRect(Rect{0, 0, Device::kWidth, Device::kHeight}, 0xFF0000FF);
    EXPECT_EQ(device.ReadPixel(500, 500), 0xFF0000FFu);
    EXPECT_EQ(device.ReadPixel(1365, 767), 0xFF0000FFu);

    // A clip rectangle reaching past the target is kept inside it.
    device.SetClipRect(Rect{-50, -50, 5000, 5000});
    // The clip is clamped to the target's bounds when it is set, and ClipRect reports the clamped
    // rectangle.
    EXPECT_EQ(device.ClipRect(), (Rect{0, 0, Device::kWidth, Device::kHeight}));
}

TEST(DeviceFill, TranslucentFillBlendsAndClearIgnoresTheClip) {
    Device device(nullptr);
    device.Clear(0xFF80C040);
    // Channel by channel over 0x80C040: 128*127/255 = 64 (0x40), 192*127/255 = 96 (0x60),
    // 64*127/255 = 32 (0x20).
    device.FillRect(Rect{0, 0, 4, 4}, 0x80000000); // half-black fade: 128*127/255 = 64
    // White at half alpha adds 128 to the faded destination: 128 + 64 = 0xC0, 128 + 96 = 0xE0, 128
    // + 32 = 0xA0.
    device.FillRect(Rect{4, 0, 8, 4}, 0x80FFFFFF); // half-white: 128 + 128*127/255 = 192
    EXPECT_EQ(device.ReadPixel(0, 0), 0xFF406020u);
    EXPECT_EQ(device.ReadPixel(4, 0), 0xFFC0E0A0u);
    // Pixel (8, 0) lies just past the second fill, whose right edge 8 is excluded.
    EXPECT_EQ(device.ReadPixel(8, 0), 0xFF80C040u);
    device.SetClipRect(Rect{0, 0, 1, 1});
    // The clip covers only pixel (0, 0), yet the clear reaches (1000, 700).
    device.Clear(0xFF010203);
    EXPECT_EQ(device.ReadPixel(1000, 700), 0xFF010203u);
}

TEST(DeviceMask, GlyphCoverageScalesTheColour) {
    Device device(nullptr);
    device.Clear(0xFF000000);
    // Pitch 5: rows not a whole number of 32-bit words.
    const uint8_t mask[10] = {255, 128, 0, 9, 9, 0, 255, 64, 9, 9};
    // Width 3, height 2, pitch 5, drawn at (40, 20) in opaque red over black.
    device.DrawAlphaMask(mask, 3, 2, 5, 40, 20, 0xFFFF0000);
    EXPECT_EQ(device.ReadPixel(40, 20), 0xFFFF0000u);
    EXPECT_EQ(device.ReadPixel(41, 20), 0xFF800000u);
    EXPECT_EQ(device.ReadPixel(42, 20), 0xFF000000u);
    EXPECT_EQ(device.ReadPixel(40, 21), 0xFF000000u);
    // Coverage 64 scales red 255 to 64 = 0x40. Reading at the wrong pitch would take row 1 from
    // other bytes and give another value.
    EXPECT_EQ(device.ReadPixel(42, 21), 0xFF400000u);
    EXPECT_EQ(device.ReadPixel(43, 20), 0xFF000000u); // the padding bytes are not drawn
    // The colour's own alpha scales coverage too: half-white at full coverage.
    device.DrawAlphaMask(mask, 1, 1, 4, 60, 20, 0x80FFFFFF);
    EXPECT_EQ(device.ReadPixel(60, 20), 0xFF808080u);
    // Partly off the target: only the part inside is drawn, nothing is read outside the mask.
    device.DrawAlphaMask(mask, 3, 2, 5, Device::kWidth - 1, Device::kHeight - 1, 0xFF00FF00);
    EXPECT_EQ(device.ReadPixel(Device::kWidth - 1, Device::kHeight - 1), 0xFF00FF00u);
}

// Particles: one blend state for the batch, each quad with its own corners and colour.
TEST(DeviceQuads, EachQuadMapsItsTextureCoordinatesToItsCorners) {
    Device device(nullptr);
    device.Clear(0xFF000000);
    const uint32_t r = 0xFFFF0000, b = 0xFF0000FF;
    Texture texture = MakeTexture(4, 2, {r, r, b, b, r, r, b, b});
    // Corners are given as {x, y, u, v}, with u and v running 0..1 across the texture. quads[0]
    // keeps its default colour, which the expectations show draws the texels unchanged.
    sys::Quad quads[2];
    // Straight: 4x2 texels onto 8x4 pixels at (300, 300).
    quads[0].corner[0] = {300, 300, 0, 0};
    quads[0].corner[1] = {308, 300, 1, 0};
    quads[0].corner[2] = {308, 304, 1, 1};
    quads[0].corner[3] = {300, 304, 0, 1};
    // Mirrored and tinted half-grey: u runs right to left.
    quads[1].corner[0] = {400, 300, 1, 0};
    quads[1].corner[1] = {408, 300, 0, 0};
    quads[1].corner[2] = {408, 304, 0, 1};
    quads[1].corner[3] = {400, 304, 1, 1};
    quads[1].argb = 0xFF808080;
    device.DrawQuads(texture, quads, 2, Blend::Additive);
    // Pixel 301 has centre u = 1.5/8 = 0.1875, texel 0.75, which is in the red half. Pixel 306 has
    // u = 0.8125, texel 3.25, in the blue half.
    EXPECT_EQ(device.ReadPixel(301, 301), r);
    EXPECT_EQ(device.ReadPixel(306, 302), b);
    // Mirroring puts blue on the left of the second quad, and the 0x80 tint halves it to 0x80.
    EXPECT_EQ(device.ReadPixel(401, 301), 0xFF000080u);
    EXPECT_EQ(device.ReadPixel(406, 302), 0xFF800000u);
    // Row 304 and column 308 lie on the quad's far edges and are excluded, so they stay black.
    EXPECT_EQ(device.ReadPixel(304, 304), 0xFF000000u);
    EXPECT_EQ(device.ReadPixel(308, 302), 0xFF000000u);
}

// Particles grown over the whole screen by damaged data: the quads of a frame stop once they have covered
// kMaxQuadScreens screens, so a frame cannot take seconds. Each quad here adds 1 to every channel of every
// pixel, and the screen's centre counts the quads drawn; clearing starts a frame and the count afresh.
TEST(DeviceQuads, TheQuadsOfAFrameCoverAtMostItsBudgetOfScreens) {
    // Every texel is opaque white, so each quad adds exactly its argb of 0x010101.
    Texture white = MakeTexture(2, 2, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF});
    sys::Quad screen;
    // The corners at plus and minus 1e6 make each quad cover the whole screen many times over.
    screen.corner[0] = {-1e6f, -1e6f, 0, 0};
    screen.corner[1] = {1e6f, -1e6f, 1, 0};
    screen.corner[2] = {1e6f, 1e6f, 1, 1};
    screen.corner[3] = {-1e6f, 1e6f, 0, 1};
    screen.argb = 0xFF010101;
    // Packs the number of quads drawn into each colour channel. This is exact only while the count
    // stays at or below 255.
    auto centre = [](uint32_t drawn) { return 0xFF000000u | drawn << 16 | drawn << 8 | drawn; };
    Device device(nullptr);
    // Counts 10, exactly the budget and 200 check below, at and above the cap. Clearing the device
    // first starts a new frame and resets the count.
    for (int count : {10, Device::kMaxQuadScreens, 200}) {
        device.Clear(0xFF000000);
        const std::vector<sys::Quad> quads(size_t(count), screen);
        device.DrawQuads(white, quads.data(), quads.size(), Blend::Additive);
        EXPECT_EQ(device.ReadPixel(683, 384), centre(std::min(count, Device::kMaxQuadScreens))) << count;
    }
    // Two batches of one frame share the budget.
    device.Clear(0xFF000000);
    const std::vector<sys::Quad> ten(10, screen);
    device.DrawQuads(white, ten.data(), ten.size(), Blend::Additive);
    device.DrawQuads(white, ten.data(), ten.size(), Blend::Additive);
    // Twenty quads over two batches are expected to yield exactly kMaxQuadScreens, so the budget
    // spans batches within the frame and is no more than 20.
    EXPECT_EQ(device.ReadPixel(683, 384), centre(Device::kMaxQuadScreens));
}

TEST(DeviceQuads, DegenerateQuadDrawsNothing) {
    Device device(nullptr);
    device.Clear(0xFF000000);
    Texture texture = MakeTexture(1, 1, {0xFFFFFFFF});
    sys::Quad flat;
    // All four corners coincide, so the quad has zero area and no pixel centre can fall inside it.
    for (sys::QuadCorner& c : flat.corner)
        c = {10, 10, 0, 0};
    device.DrawQuads(texture, &flat, 1, Blend::Alpha);
    EXPECT_EQ(device.ReadPixel(10, 10), 0xFF000000u);
}

TEST(DeviceTexture, HitTestsReadStraightPixelsAndWritesReachTheNextDraw) {
    Device device(nullptr);
    Texture texture = MakeTexture(1, 1, {0x80FF0000});
    device.Clear(0xFF000000);
    device.DrawTexture(texture, Transform2D::Translation(0, 0), 0xFFFFFFFF, Blend::Alpha);
    // Pixel returns the straight colour as stored, after a draw that blended it. Coordinates
    // outside the texture, as in the next two checks, return 0.
    EXPECT_EQ(texture.Pixel(0, 0), 0x80FF0000u); // not premultiplied by the draw
    EXPECT_EQ(texture.Pixel(1, 0), 0u);
    EXPECT_EQ(texture.Pixel(-1, 0), 0u);

    // The write goes through LockPixels and is followed by UnlockPixels before the draw. That
    // order is what the test expects to make the new colour reach the next draw.
    texture.LockPixels()[0] = 0xFF00FF00;
    texture.UnlockPixels();
    device.DrawTexture(texture, Transform2D::Translation(0, 0), 0xFFFFFFFF, Blend::Alpha);
    EXPECT_EQ(device.ReadPixel(0, 0), 0xFF00FF00u);
}

TEST(DeviceTexture, EmptyAndOffscreenDrawsAreHarmless) {
    Device device(nullptr);
    device.Clear(0xFF000000);
    // A 0x0 texture; drawing it must do nothing.
    Texture empty(0, 0, PixelFormat::A8R8G8B8);
    Texture one = MakeTexture(1, 1, {0xFFFFFFFF});
    device.DrawTexture(empty, Transform2D::Translation(0, 0), 0xFFFFFFFF, Blend::Alpha);
    // The remaining draws: a sprite entirely left of the target, a zero scale, a 1e30 scale, and a
    // source rectangle lying wholly outside the 1x1 texture.
    device.DrawTexture(one, Transform2D::Translation(-5000, 10), 0xFFFFFFFF, Blend::Additive);
    device.DrawTexture(one, Transform2D::Scaling(0, 0), 0xFFFFFFFF, Blend::Alpha);
    device.DrawTexture(one, Transform2D::Scaling(1e30f, 1e30f), 0xFFFFFFFF, Blend::Multiply);
    Rect outside{5, 5, 9, 9};
    device.DrawTexture(one, Transform2D::Translation(0, 0), 0xFFFFFFFF, Blend::Alpha, &outside);
    EXPECT_EQ(device.ReadPixel(0, 0), 0xFF000000u);
    // ReadPixel at x = kWidth is off the target and returns 0 rather than a pixel.
    EXPECT_EQ(device.ReadPixel(Device::kWidth, 0), 0u);
}

// Placements from damaged scene data: a turned sprite beyond the int range once took its bounds to INT_MIN
// and drew 2^31 empty rows; each of these must draw nothing and come back at once.
TEST(DeviceTexture, PlacementsFarBeyondTheScreenDrawNothing) {
    const Transform2D turned = Transform2D::Rotation(0.5f);
    struct Case {
        const char* name;
        Transform2D transform;
    };
    // Offsets around 3e9 exceed the 32-bit int range, and 3e38 is close to the float maximum. The
    // last case shrinks the sprite to nothing and places it far off.
    const Case cases[] = {
        {"turned, far below", turned * Transform2D::Translation(100, 3e9f)},
        {"turned, far above", turned * Transform2D::Translation(100, -3e9f)},
        {"turned, far right", turned * Transform2D::Translation(3e9f, 100)},
        {"turned, far left", turned * Transform2D::Translation(-3e9f, 100)},
        {"turned, at the float limit", turned * Transform2D::Translation(3e38f, 3e38f)},
        {"upright, far below", Transform2D::Translation(0.5f, 3e9f)},
        {"shrunk to nothing far off", Transform2D{1e-30f, 0, 0, 1e-30f, 5e9f, 5e9f}},
    };
    const Rect screen{0, 0, Device::kWidth, Device::kHeight};
    Device device(nullptr);
    device.Clear(0xFF000000);
    Texture picture = MakeTexture(2, 2, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // TransformedBounds takes a size, a transform and a clip rectangle, and returns the
        // covered pixel rectangle limited to that clip. Each far case must come back empty.
        EXPECT_TRUE(sys::TransformedBounds(64, 64, c.transform, screen).IsEmpty());
        for (Blend blend : {Blend::Alpha, Blend::Additive, Blend::Opaque})
            device.DrawTexture(picture, c.transform, 0x80FFFFFF, blend);
    }
    // A source rectangle and a glyph mask placed at the ends of the int range.
    const Rect fromFarAway{INT32_MIN, INT32_MIN, 1, 1};
    device.DrawTexture(picture, Transform2D::Translation(0, 0), 0xFFFFFFFF, Blend::Alpha, &fromFarAway);
    const uint8_t coverage[4] = {255, 255, 255, 255};
    device.DrawAlphaMask(coverage, 2, 2, 2, INT32_MAX - 1, INT32_MAX - 1, 0xFFFFFFFF);
    // Every seventh pixel on both axes is sampled, so any stray draw larger than a few pixels is
    // caught.
    for (int y = 0; y < Device::kHeight; y += 7)
        for (int x = 0; x < Device::kWidth; x += 7)
            ASSERT_EQ(device.ReadPixel(x, y), 0xFF000000u) << x << "," << y;
    // The same turn near the screen still draws there, inside the clip.
    const Rect near = sys::TransformedBounds(64, 64, turned * Transform2D::Translation(100, 700), screen);
    EXPECT_FALSE(near.IsEmpty());
    EXPECT_EQ(near.bottom, Device::kHeight);
    EXPECT_GE(near.top, 690);
}

TEST(Transform2D, ComposesInRowVectorOrderAndInverts) {
    // Row-vector order: A * B applies A, then B. (1, 1) scales to (2, 3) and then moves to (12,
    // 23).
    Transform2D scaleThenMove = Transform2D::Scaling(2, 3) * Transform2D::Translation(10, 20);
    float x, y;
    scaleThenMove.Apply(1, 1, x, y);
    EXPECT_FLOAT_EQ(x, 12);
    EXPECT_FLOAT_EQ(y, 23);
    // Moving first gives (11, 21), which scaling turns into (22, 63).
    Transform2D moveThenScale = Transform2D::Translation(10, 20) * Transform2D::Scaling(2, 3);
    moveThenScale.Apply(1, 1, x, y);
    EXPECT_FLOAT_EQ(x, 22);
    EXPECT_FLOAT_EQ(y, 63);
    Transform2D inverse;
    ASSERT_TRUE(moveThenScale.Inverse(inverse));
    inverse.Apply(22, 63, x, y);
    EXPECT_NEAR(x, 1, 1e-5);
    EXPECT_NEAR(y, 1, 1e-5);
    // A zero scale has no inverse, and Inverse reports this by returning false.
    EXPECT_FALSE(Transform2D::Scaling(0, 1).Inverse(inverse));
}

TEST(DevicePresent, GammaAppliesInFullScreenOnlyAndIdentityIsOff) {
    sys::HeadlessWindow window;
    ASSERT_TRUE(window.Open(sys::WindowSettings{"t"}));
    // Unlike the tests above, this device is created for a headless window that records every
    // present, so the test can inspect them afterwards.
    std::unique_ptr<Device> device = Device::Create(window);
    ASSERT_TRUE(device);
    device->Clear(0xFF404040);
    // 64 * 449 = 28736, and its top byte is 28736 / 256 = 112 = 0x70, which the second present
    // must show at the centre pixel.
    std::array<uint16_t, 256> bright{}; // the brightest level: i * 449, saturating
    std::array<uint16_t, 256> identity{};
    for (int i = 0; i < 256; ++i) {
        bright[i] = static_cast<uint16_t>(std::min(i * 449, 65535));
        identity[i] = static_cast<uint16_t>(i * 257);
    }
    device->SetGammaRamp(bright);
    // A 1024-wide area from x 171 to 1195, centred in 1366 columns.
    Rect visible{171, 0, 1195, 768};
    // The first present is windowed, so the bright ramp is not applied yet even though it is set.
    EXPECT_TRUE(device->Present(visible));
    ASSERT_TRUE(window.SetFullscreen(true, 0, 0));
    EXPECT_TRUE(device->Present(visible));
    // An identity ramp (i * 257 maps 0..255 onto 0..65535) counts as gamma off, even in full
    // screen.
    device->SetGammaRamp(identity);
    EXPECT_TRUE(device->Present(visible));
    ASSERT_EQ(window.Presents().size(), 3u);
    EXPECT_FALSE(window.Presents()[0].gammaApplied);
    EXPECT_EQ(window.Presents()[0].visible, visible);
    EXPECT_TRUE(window.Presents()[1].gammaApplied);
    EXPECT_EQ(window.Presents()[1].centrePixel, 0xFF707070u); // 64 * 449 / 256 = 112
    EXPECT_FALSE(window.Presents()[2].gammaApplied);
    // After going full screen, the output width is expected to be 1920.
    EXPECT_EQ(device->OutputSize().width, 1920);
}

TEST(DeviceLoss, LossLastsUntilAResetSucceeds) {
    Device device(nullptr);
    EXPECT_EQ(device.TestCooperativeLevel(), sys::DeviceStatus::Ok);
    EXPECT_TRUE(device.Present(Rect{0, 0, 1366, 768}));
    // SimulateLoss(2) and FailResets(1) give this sequence: presents fail, two Lost reports
    // follow, then NotReset. One reset fails before the next one succeeds.
    device.SimulateLoss(2);
    device.FailResets(1);
    EXPECT_FALSE(device.Present(Rect{0, 0, 1366, 768}));
    EXPECT_EQ(device.TestCooperativeLevel(), sys::DeviceStatus::Lost);
    EXPECT_EQ(device.TestCooperativeLevel(), sys::DeviceStatus::Lost);
    EXPECT_EQ(device.TestCooperativeLevel(), sys::DeviceStatus::NotReset);
    // The failed reset leaves the device in NotReset, and presents keep failing until a reset
    // succeeds.
    EXPECT_FALSE(device.Reset());
    EXPECT_EQ(device.TestCooperativeLevel(), sys::DeviceStatus::NotReset);
    EXPECT_FALSE(device.Present(Rect{0, 0, 1366, 768}));
    EXPECT_TRUE(device.Reset());
    EXPECT_EQ(device.TestCooperativeLevel(), sys::DeviceStatus::Ok);
    EXPECT_TRUE(device.Present(Rect{0, 0, 1366, 768}));
}

} // namespace
