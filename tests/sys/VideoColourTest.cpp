#include "sys/VideoColour.h"
#include "support/VideoTestClips.h"
#include "sys/TheoraVideoManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
::testing::AssertionResult PixelIs(const unsigned char* pixel, sys::TheoraOutputMode mode, Rgb expected,
                                   int tolerance = kTolerance) {
    const int expectedBytes[2][4] = {{expected.red, expected.green, expected.blue, 255},
                                     {255, expected.red, expected.green, expected.blue}};
    const int* bytes = expectedBytes[mode == sys::TH_RGBA ? 0 : 1];
    for (int i = 0; i < 4; ++i)
        if (std::abs(pixel[i] - bytes[i]) > tolerance)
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

namespace {

// BT.601 studio range in floating point, rounded and clamped: the reference for the fixed-point conversion.
Rgb Bt601(int y, int cb, int cr) {
    const auto toByte = [](double value) {
        return static_cast<int>(std::clamp(std::lround(value), 0L, 255L));
    };
    const double luma = 1.164383 * (y - 16);
    return {toByte(luma + 1.596027 * (cr - 128)),
            toByte(luma - 0.812968 * (cr - 128) - 0.391762 * (cb - 128)),
            toByte(luma + 2.017232 * (cb - 128))};
}

// Every luma value against a spread of chroma values, extremes included, in one 4:4:4 picture whose rows
// are not a whole number of eight-pixel groups.
TEST(ConvertPicture, MatchesBt601AcrossTheWholeRange) {
    constexpr int kWidth = 259, kHeight = 16 * 16;
    std::vector<unsigned char> luma(kWidth * kHeight), blue(luma.size()), red(luma.size());
    for (int row = 0; row < kHeight; ++row)
        for (int x = 0; x < kWidth; ++x) {
            const size_t i = static_cast<size_t>(row * kWidth + x);
            luma[i] = static_cast<unsigned char>(x % 256);
            blue[i] = static_cast<unsigned char>(std::min(255, (row / 16) * 17));
            red[i] = static_cast<unsigned char>(std::min(255, (row % 16) * 17));
        }
    sys::VideoPicture picture;
    picture.luma = {luma.data(), kWidth};
    picture.blue = {blue.data(), kWidth};
    picture.red = {red.data(), kWidth};
    picture.chromaShiftX = picture.chromaShiftY = 0;
    picture.width = kWidth;
    picture.height = kHeight;
    for (const auto order : {sys::Rgb32Order::Rgba, sys::Rgb32Order::Argb}) {
        std::vector<unsigned char> out(luma.size() * 4);
        sys::ConvertPictureToRgb32(picture, order, out.data());
        const sys::TheoraOutputMode mode = order == sys::Rgb32Order::Rgba ? sys::TH_RGBA : sys::TH_ARGB;
        for (size_t i = 0; i < luma.size(); ++i)
            ASSERT_TRUE(PixelIs(out.data() + 4 * i, mode, Bt601(luma[i], blue[i], red[i]), 1))
                << "Y " << int{luma[i]} << " Cb " << int{blue[i]} << " Cr " << int{red[i]};
    }
    // A texture's order is the alpha-first one with each pixel's bytes reversed, to the bit.
    std::vector<unsigned char> alphaFirst(luma.size() * 4), texture(luma.size() * 4);
    sys::ConvertPictureToRgb32(picture, sys::Rgb32Order::Argb, alphaFirst.data());
    sys::ConvertPictureToRgb32(picture, sys::Rgb32Order::Bgra, texture.data());
    for (size_t i = 0; i < texture.size(); ++i)
        ASSERT_EQ(texture[i], alphaFirst[i ^ 3]) << "byte " << i;
}

struct LayoutCase {
    int shiftX, shiftY;
    int x, y, width, height; // the picture inside a 48 x 40 frame
};

class ConvertLayout : public testing::TestWithParam<LayoutCase> {};

// Each pixel takes the chroma sample that covers its place in the frame, whatever the picture's offset
// (odd ones included) and width (groups of eight and the rest).
TEST_P(ConvertLayout, EachPixelTakesItsOwnChromaSample) {
    const LayoutCase& c = GetParam();
    constexpr int kFrameWidth = 48, kFrameHeight = 40;
    const int chromaWidth = kFrameWidth >> c.shiftX, chromaHeight = kFrameHeight >> c.shiftY;
    std::vector<unsigned char> luma(kFrameWidth * kFrameHeight), blue(chromaWidth * chromaHeight),
        red(blue.size());
    for (size_t i = 0; i < luma.size(); ++i)
        luma[i] = static_cast<unsigned char>(30 + i * 7 % 190);
    for (size_t i = 0; i < blue.size(); ++i) {
        blue[i] = static_cast<unsigned char>(20 + i * 11 % 210);
        red[i] = static_cast<unsigned char>(20 + i * 29 % 210);
    }
    sys::VideoPicture picture;
    picture.luma = {luma.data(), kFrameWidth};
    picture.blue = {blue.data(), chromaWidth};
    picture.red = {red.data(), chromaWidth};
    picture.chromaShiftX = c.shiftX;
    picture.chromaShiftY = c.shiftY;
    picture.x = c.x;
    picture.y = c.y;
    picture.width = c.width;
    picture.height = c.height;
    std::vector<unsigned char> out(static_cast<size_t>(c.width * c.height) * 4);
    sys::ConvertPictureToRgb32(picture, sys::Rgb32Order::Rgba, out.data());
    for (int row = 0; row < c.height; ++row)
        for (int column = 0; column < c.width; ++column) {
            const int fx = c.x + column, fy = c.y + row;
            const size_t chroma = static_cast<size_t>((fy >> c.shiftY) * chromaWidth + (fx >> c.shiftX));
            const Rgb expected =
                Bt601(luma[static_cast<size_t>(fy * kFrameWidth + fx)], blue[chroma], red[chroma]);
            ASSERT_TRUE(PixelIs(out.data() + 4 * (row * c.width + column), sys::TH_RGBA, expected, 1))
                << "at " << column << ", " << row;
        }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ConvertLayout,
                         testing::Values(LayoutCase{1, 1, 0, 0, 48, 40}, LayoutCase{1, 1, 3, 5, 37, 29},
                                         LayoutCase{1, 1, 2, 1, 45, 38}, LayoutCase{1, 0, 5, 2, 21, 9},
                                         LayoutCase{0, 0, 7, 3, 33, 17}, LayoutCase{1, 1, 1, 0, 7, 3}));

} // namespace
