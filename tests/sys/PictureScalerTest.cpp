#include "sys/PictureScaler.h"

#include "support/Pictures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using sys::PictureScaler;
using sys::Rect;
using sys::Size;

constexpr int kPictureWidth = 300, kPictureHeight = 200;

std::vector<uint32_t> NoisePicture(std::mt19937& rng) {
    std::vector<uint32_t> picture(static_cast<size_t>(kPictureWidth) * kPictureHeight);
    for (uint32_t& pixel : picture)
        pixel = 0xFF000000u | static_cast<uint32_t>(rng());
    return picture;
}

std::array<uint8_t, 256> BrightRamp() {
    std::array<uint8_t, 256> ramp{};
    for (int i = 0; i < 256; ++i)
        ramp[static_cast<size_t>(i)] = static_cast<uint8_t>(std::min(255, i * 3 / 2));
    return ramp;
}

// The whole output of a scaler, over a background that shows what was not written.
std::vector<uint32_t> Scaled(PictureScaler& scaler, const std::vector<uint32_t>& picture, const Rect& area,
                             const uint8_t* gamma, std::vector<uint32_t> output) {
    scaler.Scale(picture.data(), kPictureWidth * 4, output.data(), scaler.Output().width * 4, area, gamma);
    return output;
}

std::vector<uint32_t> Blank(Size size) {
    return std::vector<uint32_t>(static_cast<size_t>(size.width) * size.height, 0x12345678u);
}

// Picture parts and outputs the presenter meets: magnified (a full screen larger than the picture), the
// same size (a window), cropped and shrunk (a desktop smaller than the picture), stretched one way only.
// Then narrow ones whose rows end just past, at and short of the steps of the wide loops (sixteen picture
// pixels a step where a gamma table maps them, eight or two output pixels, four blended picture pixels).
struct Fit {
    Rect visible;
    Size output;
};
const Fit kFits[] = {
    {Rect{0, 0, 300, 200}, Size{421, 281}},  {Rect{0, 0, 300, 200}, Size{300, 200}},
    {Rect{37, 0, 263, 200}, Size{226, 200}}, {Rect{10, 5, 290, 195}, Size{201, 137}},
    {Rect{0, 0, 300, 200}, Size{300, 290}},  {Rect{0, 0, 300, 200}, Size{640, 201}},
    {Rect{5, 3, 22, 12}, Size{17, 9}},       {Rect{3, 2, 19, 40}, Size{37, 81}},
    {Rect{1, 0, 34, 200}, Size{33, 100}},    {Rect{280, 190, 295, 200}, Size{31, 23}},
};

} // namespace

// Two picture pixels over four output pixels, by hand: the outer ones take the edge pixels, the inner ones
// lie a quarter and three quarters of the way (64 and 192 256ths). The gamma maps the picture's bytes first.
TEST(PictureScaler, MagnifiesLinearlyBetweenPixelCentres) {
    const std::vector<uint32_t> picture = {0xFF000000u, 0xFFFF8040u};
    PictureScaler scaler;
    scaler.Fit(Rect{0, 0, 2, 1}, Size{4, 1});
    std::vector<uint32_t> output(4);
    scaler.Scale(picture.data(), 8, output.data(), 16, Rect{0, 0, 4, 1}, nullptr);
    EXPECT_EQ(output, (std::vector<uint32_t>{0xFF000000u, 0xFF3F2010u, 0xFFBF6030u, 0xFFFF8040u}));
    std::array<uint8_t, 256> half{};
    for (int i = 0; i < 256; ++i)
        half[static_cast<size_t>(i)] = static_cast<uint8_t>(i / 2);
    scaler.Scale(picture.data(), 8, output.data(), 16, Rect{0, 0, 4, 1}, half.data());
    EXPECT_EQ(output, (std::vector<uint32_t>{0xFF000000u, 0xFF1F1008u, 0xFF5F3018u, 0xFF7F4020u}));
}

// Any part of the output scaled alone gives there the pixels of the whole output, and nothing elsewhere,
// whichever loops scale it: the wide ones give the pixels of the one-pixel loop.
TEST(PictureScaler, APartOfTheOutputComesOutAsInTheWholeOutput) {
    std::mt19937 rng(2203);
    const std::vector<uint32_t> picture = NoisePicture(rng);
    const std::array<uint8_t, 256> ramp = BrightRamp();
    for (const Fit& fit : kFits) {
        for (const uint8_t* gamma : {static_cast<const uint8_t*>(nullptr), ramp.data()}) {
            PictureScaler onePixel(PictureScaler::Loops::OnePixel);
            onePixel.Fit(fit.visible, fit.output);
            const Rect everything{0, 0, fit.output.width, fit.output.height};
            const std::vector<uint32_t> whole =
                Scaled(onePixel, picture, everything, gamma, Blank(fit.output));
            for (PictureScaler::Loops loops :
                 {PictureScaler::Loops::Widest, PictureScaler::Loops::TwoPixels}) {
                PictureScaler scaler(loops);
                scaler.Fit(fit.visible, fit.output);
                const std::vector<uint32_t> wide =
                    Scaled(scaler, picture, everything, gamma, Blank(fit.output));
                for (size_t p = 0; p < wide.size(); ++p)
                    ASSERT_EQ(wide[p], whole[p])
                        << "loops " << static_cast<int>(loops) << ", output " << fit.output.width << "x"
                        << fit.output.height << ", pixel (" << p % fit.output.width << ", "
                        << p / fit.output.width << ")";
            }
            PictureScaler scaler;
            scaler.Fit(fit.visible, fit.output);
            for (int i = 0; i < 30; ++i) {
                const int left = static_cast<int>(rng() % fit.output.width);
                const int top = static_cast<int>(rng() % fit.output.height);
                const Rect part{left, top, left + 1 + static_cast<int>(rng() % 70),
                                top + 1 + static_cast<int>(rng() % 50)};
                const std::vector<uint32_t> alone = Scaled(scaler, picture, part, gamma, Blank(fit.output));
                for (size_t p = 0; p < alone.size(); ++p) {
                    const int x = static_cast<int>(p % fit.output.width),
                              y = static_cast<int>(p / fit.output.width);
                    ASSERT_EQ(alone[p], part.Contains(x, y) ? whole[p] : 0x12345678u)
                        << "output " << fit.output.width << "x" << fit.output.height << ", pixel (" << x
                        << ", " << y << ")";
                }
            }
        }
    }
}

// Where a part of the picture changed, the output changes only inside the area the scaler names for it, and
// that area is no larger than the changed part and a pixel around it, scaled.
TEST(PictureScaler, TheOutputAreaOfAChangedPartHoldsEveryOutputPixelThatChanged) {
    std::mt19937 rng(907);
    std::vector<uint32_t> picture = NoisePicture(rng);
    for (const Fit& fit : kFits) {
        PictureScaler scaler;
        scaler.Fit(fit.visible, fit.output);
        const Rect everything{0, 0, fit.output.width, fit.output.height};
        for (int i = 0; i < 40; ++i) {
            const std::vector<uint32_t> before =
                Scaled(scaler, picture, everything, nullptr, Blank(fit.output));
            const int left = static_cast<int>(rng() % kPictureWidth),
                      top = static_cast<int>(rng() % kPictureHeight);
            const Rect changed = Rect{left, top, left + 1 + static_cast<int>(rng() % 20),
                                      top + 1 + static_cast<int>(rng() % 20)}
                                     .Intersect(Rect{0, 0, kPictureWidth, kPictureHeight});
            for (int y = changed.top; y < changed.bottom; ++y)
                for (int x = changed.left; x < changed.right; ++x)
                    picture[static_cast<size_t>(y) * kPictureWidth + x] ^= 0x00FFFFFFu;
            const std::vector<uint32_t> after =
                Scaled(scaler, picture, everything, nullptr, Blank(fit.output));
            const Rect area = scaler.OutputArea(changed);
            const Rect shown = changed.Intersect(fit.visible);
            if (shown.IsEmpty()) {
                EXPECT_TRUE(area.IsEmpty());
                EXPECT_EQ(before, after);
                continue;
            }
            for (size_t p = 0; p < after.size(); ++p) {
                const int x = static_cast<int>(p % fit.output.width),
                          y = static_cast<int>(p / fit.output.width);
                ASSERT_TRUE(after[p] == before[p] || area.Contains(x, y))
                    << "pixel (" << x << ", " << y << ") outside " << ::testing::PrintToString(area);
            }
            const double scaleX = double(fit.output.width) / fit.visible.Width();
            const double scaleY = double(fit.output.height) / fit.visible.Height();
            EXPECT_LE(area.Width(), (shown.Width() + 2) * scaleX + 1);
            EXPECT_LE(area.Height(), (shown.Height() + 2) * scaleY + 1);
        }
    }
}
