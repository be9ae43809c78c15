#include "sys/Rasterizer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 320, kHeight = 200;

// A random draw: a texture of up to 60 texels a side, opaque, translucent or with holes; turned,
// scaled, mirrored or moved by whole pixels; tinted or not; any blend; under a random clip.
struct RandomDraw {
    std::vector<uint32_t> texels;
    sys::RasterSource source;
    sys::Transform2D toScreen;
    sys::Rect clip;
    uint32_t diffuse;
    sys::Blend blend;

    explicit RandomDraw(std::mt19937& rng) {
        auto upTo = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        auto unit = [&rng] { return static_cast<float>(rng() % 10000) / 10000.0f; };
        const int width = 1 + upTo(60), height = 1 + upTo(60);
        texels.resize(static_cast<size_t>(width) * height);
        for (uint32_t& texel : texels) {
            texel = static_cast<uint32_t>(rng());
            if (upTo(4) == 0)
                texel &= 0x00FFFFFF; // a hole
        }
        source = sys::RasterSource{texels.data(), width, width, height, upTo(3) == 0 ? 0xFF000000u : 0u};
        const float x = -30 + unit() * (kWidth + 60), y = -30 + unit() * (kHeight + 60);
        switch (upTo(4)) {
            case 0: // whole pixels
                toScreen = sys::Transform2D::Translation(static_cast<float>(static_cast<int>(x)),
                                                         static_cast<float>(static_cast<int>(y)));
                break;
            case 1: // scaled, perhaps mirrored
                toScreen =
                    sys::Transform2D::Scaling((upTo(2) ? -1 : 1) * (0.1f + 4 * unit()), 0.1f + 4 * unit()) *
                    sys::Transform2D::Translation(x, y);
                break;
            default: // turned and scaled
                toScreen = sys::Transform2D::Scaling(0.2f + 3 * unit(), 0.2f + 3 * unit()) *
                           sys::Transform2D::Rotation(unit() * 7) * sys::Transform2D::Translation(x, y);
                break;
        }
        clip = sys::Rect{upTo(60), upTo(60), kWidth - upTo(60), kHeight - upTo(60)};
        diffuse = upTo(2) ? 0xFFFFFFFFu : static_cast<uint32_t>(rng());
        blend = static_cast<sys::Blend>(upTo(5));
    }

    std::vector<uint32_t> DrawnOver(const std::vector<uint32_t>& background, sys::RasterLoops loops) const {
        std::vector<uint32_t> target = background;
        sys::RasterTarget into{target.data(), kWidth, clip, {}};
        sys::RasterizeTexture(into, source, toScreen, diffuse, blend, loops);
        return target;
    }
};

} // namespace

// The wide loops (where the processor has them) draw exactly the pixels the one-pixel loop draws,
// edges and clipping included.
TEST(RasterizerLoops, EveryWidthDrawsTheSamePixels) {
    std::mt19937 rng(611);
    std::vector<uint32_t> background(static_cast<size_t>(kWidth) * kHeight);
    for (int draw = 0; draw < 1500; ++draw) {
        for (uint32_t& pixel : background)
            pixel = 0xFF000000u | static_cast<uint32_t>(rng());
        RandomDraw d(rng);
        const std::vector<uint32_t> expected = d.DrawnOver(background, sys::RasterLoops::OnePixel);
        for (sys::RasterLoops loops : {sys::RasterLoops::Widest, sys::RasterLoops::EightPixels}) {
            const std::vector<uint32_t> actual = d.DrawnOver(background, loops);
            for (size_t i = 0; i < actual.size(); ++i)
                ASSERT_EQ(actual[i], expected[i]) << "draw " << draw << ", loops " << static_cast<int>(loops)
                                                  << ", pixel (" << i % kWidth << ", " << i / kWidth << ")";
        }
    }
}

// A draw carried out on one rectangle of its clip alone (a part of the target composed again) gives there
// the pixels the whole draw gives, whatever the rectangle's columns and rows, and touches nothing else.
TEST(RasterizerLoops, APartOfTheClipDrawsThePixelsOfTheWholeDraw) {
    std::mt19937 rng(1277);
    std::vector<uint32_t> background(static_cast<size_t>(kWidth) * kHeight);
    for (int draw = 0; draw < 1500; ++draw) {
        for (uint32_t& pixel : background)
            pixel = 0xFF000000u | static_cast<uint32_t>(rng());
        RandomDraw d(rng);
        const int left = static_cast<int>(rng() % kWidth), top = static_cast<int>(rng() % kHeight);
        const sys::Rect part{left, top, left + 1 + static_cast<int>(rng() % 90),
                             top + 1 + static_cast<int>(rng() % 60)};
        for (sys::RasterLoops loops :
             {sys::RasterLoops::Widest, sys::RasterLoops::EightPixels, sys::RasterLoops::OnePixel}) {
            const std::vector<uint32_t> whole = d.DrawnOver(background, loops);
            std::vector<uint32_t> target = background;
            sys::RasterTarget into{target.data(), kWidth, d.clip, part};
            sys::RasterizeTexture(into, d.source, d.toScreen, d.diffuse, d.blend, loops);
            for (size_t i = 0; i < target.size(); ++i) {
                const bool inside = part.Contains(static_cast<int>(i % kWidth), static_cast<int>(i / kWidth));
                ASSERT_EQ(target[i], inside ? whole[i] : background[i])
                    << "draw " << draw << ", loops " << static_cast<int>(loops) << ", pixel (" << i % kWidth
                    << ", " << i / kWidth << ")";
            }
        }
    }
}
