// A typical frame of the game composed three ways: through the drawing device, as the same work
// in plain pixman composites, and through SDL's software renderer.
#include "sys/Device.h"
#include "sys/FontFace.h"
#include "sys/FontRegistry.h"

#include <SDL.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <pixman.h>
#include <vector>

namespace {

constexpr int kWidth = sys::Device::kWidth, kHeight = sys::Device::kHeight;

// A small fixed generator so every run draws the same frame.
struct Lcg {
    uint32_t state = 12345;
    uint32_t Next() {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7FFF;
    }
    float Unit() { return Next() / 32767.0f; }
};

sys::Image Background() {
    sys::Image image{kWidth, kHeight, sys::PixelFormat::X8R8G8B8, {}};
    image.pixels.resize(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image.pixels[static_cast<size_t>(y) * kWidth + x] =
                0xFF000000u | ((x * 255 / kWidth) << 16) | ((y * 255 / kHeight) << 8) | ((x ^ y) & 0xFF);
    return image;
}

// A disc with a soft rim on a transparent square, in straight alpha.
sys::Image Blob(int side, uint32_t rgb) {
    sys::Image image{side, side, sys::PixelFormat::A8R8G8B8, {}};
    image.pixels.resize(static_cast<size_t>(side) * side);
    float r = side / 2.0f;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            float d = std::hypot(x + 0.5f - r, y + 0.5f - r) / r;
            float a = d >= 1 ? 0 : d < 0.8f ? 1 : (1 - d) / 0.2f;
            image.pixels[static_cast<size_t>(y) * side + x] = static_cast<uint32_t>(a * 255) << 24 | rgb;
        }
    return image;
}

enum class Kind { Plain, Scaled, Rotated, Tinted, Additive };

struct Sprite {
    Kind kind;
    float x, y, scale, angle;
    uint32_t diffuse;
    int texture;
};

struct Particle {
    float x, y, size, angle;
    uint32_t argb;
};

// The scene: 40 sprites of 150x150 (16 plain, 8 scaled, 6 rotated, 5 tinted, 5 additive), 200
// particles of about 24 pixels in two batches (alpha and additive), then a full-screen fade.
struct Scene {
    std::vector<sys::Image> images;
    std::vector<Sprite> sprites;
    std::vector<Particle> particles;

    Scene() {
        images.push_back(Background());
        images.push_back(Blob(150, 0xD08040));
        images.push_back(Blob(150, 0x40A0E0));
        images.push_back(Blob(32, 0xFFF0C0));
        Lcg rng;
        const Kind kinds[] = {Kind::Plain, Kind::Scaled, Kind::Rotated, Kind::Tinted, Kind::Additive};
        const int counts[] = {16, 8, 6, 5, 5};
        for (int k = 0; k < 5; ++k)
            for (int i = 0; i < counts[k]; ++i) {
                Sprite s{kinds[k],
                         std::floor(rng.Unit() * (kWidth - 150)),
                         std::floor(rng.Unit() * (kHeight - 150)),
                         1,
                         0,
                         0xFFFFFFFF,
                         1 + (i & 1)};
                if (s.kind == Kind::Scaled)
                    s.scale = 0.8f + 0.6f * rng.Unit();
                if (s.kind == Kind::Rotated || (s.kind == Kind::Additive && i % 2))
                    s.angle = rng.Unit() * 6.28f;
                if (s.kind == Kind::Tinted)
                    s.diffuse = 0xC0FF8060;
                if (s.kind == Kind::Additive)
                    s.diffuse = 0xFF606060; // premultiplied, as the game does for its blend modes
                sprites.push_back(s);
            }
        for (int i = 0; i < 200; ++i)
            particles.push_back(Particle{rng.Unit() * kWidth, rng.Unit() * kHeight, 16 + rng.Unit() * 16,
                                         rng.Unit() * 6.28f,
                                         static_cast<uint32_t>(64 + rng.Next() % 192) << 24 | 0xFFE0A0});
    }

    // Texture pixels to screen for a sprite turned and scaled about its centre.
    static sys::Transform2D Place(const Sprite& s, int side) {
        float h = side / 2.0f;
        return sys::Transform2D::Translation(-h, -h) * sys::Transform2D::Rotation(s.angle) *
               sys::Transform2D::Scaling(s.scale, s.scale) * sys::Transform2D::Translation(s.x + h, s.y + h);
    }
    static sys::Transform2D Place(const Particle& p, int side) {
        float h = side / 2.0f, k = p.size / side;
        return sys::Transform2D::Translation(-h, -h) * sys::Transform2D::Rotation(p.angle) *
               sys::Transform2D::Scaling(k, k) * sys::Transform2D::Translation(p.x, p.y);
    }
};

const Scene& TheScene() {
    static const Scene scene;
    return scene;
}

sys::Quad ParticleQuad(const Particle& p, int side) {
    sys::Transform2D m = Scene::Place(p, side);
    sys::Quad q;
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        float x, y;
        m.Apply(corners[i][0] * side, corners[i][1] * side, x, y);
        q.corner[i] = sys::QuadCorner{x, y, corners[i][0], corners[i][1]};
    }
    q.argb = p.argb;
    return q;
}

// A line of text in a face of Debian's fonts, as the text queue draws it; null when the font is missing.
std::unique_ptr<sys::FontFace> LineFace(sys::FontRegistry& registry) {
    std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.empty() || !registry.RegisterFont(bytes.data(), bytes.size()))
        return nullptr;
    return registry.CreateFace("DejaVu Sans", 21, false, false);
}

void DeviceFrame(benchmark::State& state) {
    const Scene& scene = TheScene();
    sys::FontRegistry registry;
    std::unique_ptr<sys::FontFace> face = LineFace(registry);
    std::vector<std::unique_ptr<sys::Texture>> textures;
    for (const sys::Image& image : scene.images)
        textures.push_back(std::make_unique<sys::Texture>(sys::Image(image)));
    sys::Device device(nullptr);
    std::vector<sys::Quad> quads;
    for (auto _ : state) {
        device.Clear(0xFF000000);
        device.DrawTexture(*textures[0], sys::Transform2D{}, 0xFFFFFFFF, sys::Blend::Alpha);
        for (const Sprite& s : scene.sprites)
            device.DrawTexture(*textures[s.texture], Scene::Place(s, 150), s.diffuse,
                               s.kind == Kind::Additive ? sys::Blend::Additive : sys::Blend::Alpha);
        for (int batch = 0; batch < 2; ++batch) {
            quads.clear();
            for (size_t i = batch; i < scene.particles.size(); i += 2)
                quads.push_back(ParticleQuad(scene.particles[i], 32));
            device.DrawQuads(*textures[3], quads.data(), quads.size(),
                             batch ? sys::Blend::Additive : sys::Blend::Alpha);
        }
        device.FillRect(sys::Rect{0, 0, kWidth, kHeight}, 0x60000000);
        if (face)
            face->DrawGlyphs("The key lies under the third painting of the gallery.", 400, 700,
                             [&device](const sys::GlyphMask& g, int x, int y) {
                                 device.DrawAlphaMask(g.alpha, g.width, g.height, g.pitch, x, y, 0xFFF0E0C0);
                             });
        benchmark::DoNotOptimize(device.ReadPixel(683, 384));
    }
    state.counters["text"] = face ? 1 : 0;
}

// The same draws as pixman composites: OVER for alpha, ADD for additive, tints as a solid mask's
// alpha (pixman cannot tint), bilinear filtering wherever a sprite is scaled or turned.
void PixmanFrame(benchmark::State& state) {
    const Scene& scene = TheScene();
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
                pixman_image_set_transform(images[s.texture], nullptr);
                pixman_image_composite32(PIXMAN_OP_OVER, images[s.texture], nullptr, dst, 0, 0, 0, 0,
                                         static_cast<int>(s.x), static_cast<int>(s.y), 150, 150);
            } else {
                draw(images[s.texture], 150, Scene::Place(s, 150), s.diffuse,
                     s.kind == Kind::Additive ? PIXMAN_OP_ADD : PIXMAN_OP_OVER);
            }
        }
        for (size_t i = 0; i < scene.particles.size(); ++i)
            draw(images[3], 32, Scene::Place(scene.particles[i], 32), scene.particles[i].argb,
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
    const Scene& scene = TheScene();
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
            copy(textures[s.texture], 150, s.x + 75 - side / 2, s.y + 75 - side / 2, s.scale, s.angle,
                 s.diffuse, s.kind == Kind::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
        }
        for (size_t i = 0; i < scene.particles.size(); ++i) {
            const Particle& p = scene.particles[i];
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
BENCHMARK(PixmanFrame)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(SdlSoftwareFrame)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
