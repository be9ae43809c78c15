// A typical frame of the game composed three ways: through the drawing device (on one core, and in
// bands on every core), as the same work in plain pixman composites, and through SDL's software
// renderer; the frame again with only a pulsing cursor changing; and the whole picture scaled for a
// full screen by the presenter's scaler (at the default brightness and at another) and by SDL's software
// renderer.
#include "platform/Display.h"
#include "support/TypicalFrame.h"
#include "sys/Device.h"
#include "sys/PictureScaler.h"
#include "sys/ThreadPool.h"

#include <SDL.h>
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <pixman.h>
#include <vector>

namespace {

constexpr int kWidth = sys::Device::kWidth, kHeight = sys::Device::kHeight;
using Kind = TypicalFrame::Kind;
using Sprite = TypicalFrame::Sprite;

const TypicalFrame& TheScene() {
    static const TypicalFrame scene;
    return scene;
}

// The frame recorded and composed by the device, in bands on every core or in one pass. The fade's
// blue bit flips each time, so no frame is the same as the one before and every one is composed.
void ComposeFrames(benchmark::State& state, bool inBands) {
    TypicalFrameDrawing drawing(TheScene());
    sys::Device device(nullptr);
    device.SetComposeInBands(inBands);
    uint32_t flip = 0;
    for (auto _ : state) {
        device.BeginFrame(0xFF000000);
        drawing.Draw(device, TypicalFrame::kFade | (flip ^= 1));
        device.EndFrame();
        benchmark::DoNotOptimize(device.ReadPixel(683, 384));
    }
    state.counters["text"] = drawing.HasText() ? 1 : 0;
}

void DeviceFrame(benchmark::State& state) {
    ComposeFrames(state, false);
}

void DeviceFrameBanded(benchmark::State& state) {
    ComposeFrames(state, true);
    state.counters["threads"] = sys::ThreadPool::Shared().Threads();
}

// The same frame again and again: recorded, found equal to the last one, not composed.
void DeviceStillFrame(benchmark::State& state) {
    TypicalFrameDrawing drawing(TheScene());
    sys::Device device(nullptr);
    for (auto _ : state) {
        device.BeginFrame(0xFF000000);
        drawing.Draw(device);
        benchmark::DoNotOptimize(device.EndFrame());
    }
}

// The same frame with the game's cursor pulsing over it, 1.0 to 1.25 times its size: each frame is
// recorded and compared, and only the cursor's square composed.
void DevicePulsingCursorFrame(benchmark::State& state) {
    TypicalFrameDrawing drawing(TheScene());
    sys::Device device(nullptr);
    const sys::Texture cursor{sys::Image(TheScene().images[3])};
    float pulse = 1.0f;
    for (auto _ : state) {
        device.BeginFrame(0xFF000000);
        drawing.Draw(device);
        pulse = pulse >= 1.25f ? 1.0f : pulse + 0.02f;
        device.DrawTexture(cursor,
                           sys::Transform2D::Translation(-16, -16) * sys::Transform2D::Scaling(pulse, pulse) *
                               sys::Transform2D::Translation(700.5f, 400),
                           0xFFFFFFFF, sys::Blend::Alpha);
        benchmark::DoNotOptimize(device.EndFrame());
    }
}

// The frame's background as the whole picture, for the scaling below.
const std::vector<uint32_t>& WholePicture() {
    static const std::vector<uint32_t> picture = TheScene().images[0].pixels;
    return picture;
}

constexpr int kScreenWidth = 1920, kScreenHeight = 1080;

// The whole picture scaled for a full screen of 1920 by 1080 by the presenter's scaler, as where there is
// no graphics card a frame that changes everything (a fade) is shown, through a gamma table when one is
// given.
void ScaleWholePictureThrough(benchmark::State& state, const uint8_t* gamma) {
    sys::PictureScaler scaler;
    scaler.Fit(sys::Rect{0, 0, kWidth, kHeight}, sys::Size{kScreenWidth, kScreenHeight});
    std::vector<uint32_t> screen(static_cast<size_t>(kScreenWidth) * kScreenHeight);
    for (auto _ : state) {
        scaler.Scale(WholePicture().data(), kWidth * 4, screen.data(), kScreenWidth * 4,
                     sys::Rect{0, 0, kScreenWidth, kScreenHeight}, gamma);
        benchmark::DoNotOptimize(screen[static_cast<size_t>(kScreenWidth) * 540 + 960]);
    }
}

void ScaleWholePicture(benchmark::State& state) {
    ScaleWholePictureThrough(state, nullptr);
}

// The same at brightness level 8 of the options (the default is 5): each colour byte of the picture goes
// through the device's table of the level's ramp.
void ScaleWholePictureBrighter(benchmark::State& state) {
    const std::array<uint16_t, 256> ramp = GammaRamp(8);
    std::array<uint8_t, 256> table{};
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<uint8_t>(ramp[i] >> 8);
    ScaleWholePictureThrough(state, table.data());
}

// The same through SDL's software renderer, as the presenter showed every changed frame before: the
// picture uploaded to a streaming texture, the screen cleared, and the texture drawn over it with linear
// filtering.
void SdlScaleWholePicture(benchmark::State& state) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                        SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight)
                                    : nullptr;
    if (!texture) {
        state.SkipWithError("no SDL software renderer");
        return;
    }
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    for (auto _ : state) {
        SDL_UpdateTexture(texture, nullptr, WholePicture().data(), kWidth * 4);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderFlush(renderer);
        benchmark::DoNotOptimize(static_cast<uint32_t*>(surface->pixels)[kScreenWidth * 540 + 960]);
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

// The same draws as pixman composites: OVER for alpha, ADD for additive, tints as a solid mask's
// alpha (pixman cannot tint), bilinear filtering wherever a sprite is scaled or turned.
void PixmanFrame(benchmark::State& state) {
    const TypicalFrame& scene = TheScene();
    std::vector<std::vector<uint32_t>> premultiplied;
    std::vector<pixman_image_t*> images;
    for (const sys::Image& image : scene.images) {
        std::vector<uint32_t> bits(image.pixels);
        for (uint32_t& p : bits) {
            uint32_t a = p >> 24;
            auto m = [a](uint32_t c) { return c * a / 255; };
            p = a << 24 | m((p >> 16) & 0xFF) << 16 | m((p >> 8) & 0xFF) << 8 | m(p & 0xFF);
        }
        premultiplied.push_back(std::move(bits));
        images.push_back(pixman_image_create_bits(
            image.format == sys::PixelFormat::A8R8G8B8 ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, image.width,
            image.height, premultiplied.back().data(), image.width * 4));
    }
    std::vector<uint32_t> target(static_cast<size_t>(kWidth) * kHeight);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, target.data(), kWidth * 4);
    auto draw = [&](pixman_image_t* src, int side, const sys::Transform2D& m, uint32_t diffuse,
                    pixman_op_t op) {
        sys::Transform2D inv;
        m.Inverse(inv);
        pixman_transform_t t = {{{pixman_double_to_fixed(inv.m11), pixman_double_to_fixed(inv.m21),
                                  pixman_double_to_fixed(inv.dx)},
                                 {pixman_double_to_fixed(inv.m12), pixman_double_to_fixed(inv.m22),
                                  pixman_double_to_fixed(inv.dy)},
                                 {0, 0, pixman_fixed_1}}};
        pixman_image_set_transform(src, &t);
        pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_color_t alpha{0, 0, 0, static_cast<uint16_t>((diffuse >> 24) * 257)};
        pixman_image_t* mask = (diffuse >> 24) == 255 ? nullptr : pixman_image_create_solid_fill(&alpha);
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        for (int corner = 0; corner < 4; ++corner) {
            float x, y;
            m.Apply(corner & 1 ? side : 0.0f, corner & 2 ? side : 0.0f, x, y);
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y),
            maxY = std::max(maxY, y);
        }
        int left = std::max(0, static_cast<int>(std::floor(minX)) - 1);
        int top = std::max(0, static_cast<int>(std::floor(minY)) - 1);
        int right = std::min(kWidth, static_cast<int>(std::ceil(maxX)) + 1);
        int bottom = std::min(kHeight, static_cast<int>(std::ceil(maxY)) + 1);
        if (left < right && top < bottom)
            pixman_image_composite32(op, src, mask, dst, left, top, 0, 0, left, top, right - left,
                                     bottom - top);
        if (mask)
            pixman_image_unref(mask);
    };
    for (auto _ : state) {
        pixman_fill(target.data(), kWidth, 32, 0, 0, kWidth, kHeight, 0xFF000000);
        pixman_image_set_transform(images[0], nullptr);
        pixman_image_composite32(PIXMAN_OP_SRC, images[0], nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        for (const Sprite& s : scene.sprites) {
            if (s.kind == Kind::Plain) {
                pixman_image_set_transform(images[s.image], nullptr);
                pixman_image_composite32(PIXMAN_OP_OVER, images[s.image], nullptr, dst, 0, 0, 0, 0,
                                         static_cast<int>(s.x), static_cast<int>(s.y), 150, 150);
            } else {
                draw(images[s.image], 150, TypicalFrame::Place(s), s.diffuse,
                     s.kind == Kind::Additive ? PIXMAN_OP_ADD : PIXMAN_OP_OVER);
            }
        }
        for (size_t i = 0; i < scene.particles.size(); ++i)
            draw(images[3], 32, TypicalFrame::Place(scene.particles[i]), scene.particles[i].argb,
                 i % 2 ? PIXMAN_OP_ADD : PIXMAN_OP_OVER);
        pixman_color_t fade{0, 0, 0, 0x6060};
        pixman_image_t* solid = pixman_image_create_solid_fill(&fade);
        pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        pixman_image_unref(solid);
        benchmark::DoNotOptimize(target[kWidth * 384 + 683]);
    }
    pixman_image_unref(dst);
    for (pixman_image_t* image : images)
        pixman_image_unref(image);
}

// The same draws through SDL's software renderer: colour and alpha modulation for the tints,
// additive blending, RenderCopyEx for turned sprites and particles.
void SdlSoftwareFrame(benchmark::State& state) {
    const TypicalFrame& scene = TheScene();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) {
        state.SkipWithError("no SDL software renderer");
        return;
    }
    std::vector<SDL_Texture*> textures;
    for (const sys::Image& image : scene.images) {
        SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                           image.width, image.height);
        SDL_UpdateTexture(t, nullptr, image.pixels.data(), image.width * 4);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        textures.push_back(t);
    }
    SDL_SetTextureBlendMode(textures[0], SDL_BLENDMODE_NONE);
    auto copy = [&](SDL_Texture* t, int side, float x, float y, float scale, float angle, uint32_t argb,
                    SDL_BlendMode blend) {
        SDL_SetTextureBlendMode(t, blend);
        SDL_SetTextureColorMod(t, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
        SDL_SetTextureAlphaMod(t, argb >> 24);
        SDL_FRect rect{x, y, side * scale, side * scale};
        SDL_RenderCopyExF(renderer, t, nullptr, &rect, angle * 180.0 / std::numbers::pi, nullptr,
                          SDL_FLIP_NONE);
    };
    for (auto _ : state) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, textures[0], nullptr, nullptr);
        for (const Sprite& s : scene.sprites) {
            float side = 150 * s.scale;
            copy(textures[s.image], 150, s.x + 75 - side / 2, s.y + 75 - side / 2, s.scale, s.angle,
                 s.diffuse, s.kind == Kind::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        }
        for (size_t i = 0; i < scene.particles.size(); ++i) {
            const TypicalFrame::Particle& p = scene.particles[i];
            copy(textures[3], 32, p.x - p.size / 2, p.y - p.size / 2, p.size / 32, p.angle, p.argb,
                 i % 2 ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        }
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0x60);
        SDL_RenderFillRect(renderer, nullptr);
        SDL_RenderFlush(renderer);
        benchmark::DoNotOptimize(static_cast<uint32_t*>(surface->pixels)[kWidth * 384 + 683]);
    }
    for (SDL_Texture* t : textures)
        SDL_DestroyTexture(t);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

} // namespace

BENCHMARK(DeviceFrame)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(DeviceFrameBanded)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(DeviceStillFrame)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(DevicePulsingCursorFrame)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(ScaleWholePicture)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(ScaleWholePictureBrighter)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(SdlScaleWholePicture)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(PixmanFrame)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(SdlSoftwareFrame)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
