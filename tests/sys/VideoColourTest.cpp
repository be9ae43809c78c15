#include "VideoTestClips.h"
#include "sys/TheoraVideoManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using sys::TheoraVideoClip;
using sys::TheoraVideoManager;

namespace {

struct Rgb {
    int red, green, blue;
};

// Studio-range BT.601 worked out by hand: R = 1.164(Y-16) + 1.596(Cr-128), G = 1.164(Y-16) - 0.813(Cr-128)
// - 0.392(Cb-128), B = 1.164(Y-16) + 2.017(Cb-128), rounded and clamped.
struct ColourCase {
    const char* name;
    YCbCr sample;
    Rgb expected;
};

const ColourCase kColours[] = {
    {"white", {235, 128, 128}, {255, 255, 255}}, {"black", {16, 128, 128}, {0, 0, 0}},
    {"grey", {126, 128, 128}, {128, 128, 128}},  {"red", {81, 90, 240}, {254, 0, 0}},
    {"green", {145, 54, 34}, {0, 255, 1}},       {"blue", {41, 240, 110}, {0, 0, 255}},
    {"teal", {100, 150, 90}, {37, 120, 142}},
};
constexpr int kColourCount = sizeof kColours / sizeof kColours[0];

// Lossy coding moves a flat colour by a unit or two.
constexpr int kTolerance = 3;

std::string Describe(const unsigned char* pixel) {
    return std::to_string(pixel[0]) + " " + std::to_string(pixel[1]) + " " + std::to_string(pixel[2]) + " " +
           std::to_string(pixel[3]);
}

// Bytes of one pixel in the mode's order: RGBA for mode 2, ARGB for mode 3; alpha is always opaque.
::testing::AssertionResult PixelIs(const unsigned char* pixel, sys::TheoraOutputMode mode, Rgb expected) {
    const int expectedBytes[2][4] = {{expected.red, expected.green, expected.blue, 255},
                                     {255, expected.red, expected.green, expected.blue}};
    const int* bytes = expectedBytes[mode == sys::TH_RGBA ? 0 : 1];
    for (int i = 0; i < 4; ++i)
        if (std::abs(pixel[i] - bytes[i]) > kTolerance)
            return ::testing::AssertionFailure() << "got " << Describe(pixel) << ", want " << bytes[0] << " "
                                                 << bytes[1] << " " << bytes[2] << " " << bytes[3];
    return ::testing::AssertionSuccess();
}

std::string ChromaName(const testing::TestParamInfo<ChromaLayout>& info) {
    const char* names[] = {"Yuv420", "Yuv422", "Yuv444"};
    return names[static_cast<int>(info.param)];
}

class SolidColours : public testing::TestWithParam<ChromaLayout> {};

// One clip of one flat colour a frame, played in both output modes: every pixel of every frame must carry
// the colour in the asked byte order.
TEST_P(SolidColours, ArriveInTheAskedByteOrder) {
    TheoraClipSpec spec;
    spec.width = 24;
    spec.height = 20;
    spec.chroma = GetParam();
    spec.frames = kColourCount;
    spec.fpsNumerator = 1;
    const auto ogg = EncodeOggTheora(spec, [](int frame, int, int) { return kColours[frame].sample; });
    for (const sys::TheoraOutputMode mode : {sys::TH_RGBA, sys::TH_ARGB}) {
        TheoraVideoManager manager(2);
        TheoraVideoClip* clip = manager.createVideoClipFromMemory(ogg, mode);
        ASSERT_NE(clip, nullptr);
        for (const ColourCase& colour : kColours) {
            const sys::TheoraVideoFrame* frame = clip->getNextFrame();
            ASSERT_NE(frame, nullptr) << colour.name;
            for (int i = 0; i < spec.width * spec.height; ++i)
                ASSERT_TRUE(PixelIs(frame->getBuffer() + 4 * i, mode, colour.expected))
                    << colour.name << " in mode " << mode << " at pixel " << i;
            clip->popFrame();
            manager.update(1.0f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Chroma, SolidColours,
                         testing::Values(ChromaLayout::k420, ChromaLayout::k422, ChromaLayout::k444),
                         ChromaName);

class PictureGeometry : public testing::TestWithParam<ChromaLayout> {};

// Four quadrants of a 32 x 32 picture that lies at (16, 16) of a 48 x 48 coded frame: the chroma and the
// picture offset must be read where they lie, right up to the quadrant edges.
TEST_P(PictureGeometry, QuadrantsLandWhereTheyWereDrawn) {
    const Rgb red = kColours[3].expected, green = kColours[4].expected, blue = kColours[5].expected,
              white = kColours[0].expected;
    TheoraClipSpec spec;
    spec.width = 32;
    spec.height = 32;
    spec.pictureX = 16;
    spec.pictureY = 16;
    spec.chroma = GetParam();
    const auto ogg = EncodeOggTheora(spec, [](int, int x, int y) {
        const int quadrant = (x >= 16 ? 1 : 0) + (y >= 16 ? 2 : 0);
        const int colour[] = {3, 4, 5, 0};
        return kColours[colour[quadrant]].sample;
    });
    TheoraVideoManager manager(2);
    TheoraVideoClip* clip = manager.createVideoClipFromMemory(ogg, sys::TH_RGBA);
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->getWidth(), 32);
    ASSERT_EQ(clip->getHeight(), 32);
    const sys::TheoraVideoFrame* frame = clip->getNextFrame();
    ASSERT_NE(frame, nullptr);
    const struct {
        int x, y;
        Rgb colour;
    } probes[] = {{0, 0, red},   {15, 15, red},  {16, 0, green},  {31, 15, green},
                  {0, 16, blue}, {15, 31, blue}, {16, 16, white}, {31, 31, white}};
    for (const auto& probe : probes)
        EXPECT_TRUE(PixelIs(frame->getBuffer() + 4 * (probe.y * 32 + probe.x), sys::TH_RGBA, probe.colour))
            << "at " << probe.x << ", " << probe.y;
}

INSTANTIATE_TEST_SUITE_P(Chroma, PictureGeometry,
                         testing::Values(ChromaLayout::k420, ChromaLayout::k422, ChromaLayout::k444),
                         ChromaName);

// A picture of odd size, narrower than its coded frame: rows are width * 4 bytes, each in its place. The
// grey rises along x and falls along y so a row read from the wrong place shows.
TEST(PictureGeometry, OddSizedPictureKeepsItsRows) {
    TheoraClipSpec spec;
    spec.width = 99;
    spec.height = 51;
    const auto ogg = EncodeOggTheora(spec, [](int, int x, int y) {
        return YCbCr{static_cast<uint8_t>(70 + x - y), 128, 128};
    });
    TheoraVideoManager manager(2);
    TheoraVideoClip* clip = manager.createVideoClipFromMemory(ogg, sys::TH_RGBA);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->getWidth(), 99);
    EXPECT_EQ(clip->getHeight(), 51);
    const sys::TheoraVideoFrame* frame = clip->getNextFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->getWidth(), 99);
    ASSERT_EQ(frame->getHeight(), 51);
    for (int y = 0; y < 51; ++y)
        for (int x = 0; x < 99; ++x) {
            const int grey = static_cast<int>(std::lround((70 + x - y - 16) * 255.0 / 219.0));
            ASSERT_TRUE(PixelIs(frame->getBuffer() + 4 * (y * 99 + x), sys::TH_RGBA, {grey, grey, grey}))
                << "at " << x << ", " << y;
        }
}

} // namespace
