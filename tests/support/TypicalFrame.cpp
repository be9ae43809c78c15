/*
 * Builds a fixed test frame and replays it on a device. The TypicalFrame constructor generates
 * four images and places 40 sprites and 200 particles from a seeded generator, so every run gets
 * the same frame. TypicalFrameDrawing turns the images into textures and issues the frame's draws
 * in a fixed order. The static Place functions map texture pixels to the screen for both drawing
 * and ParticleQuad. The drawing object holds a reference to the frame, which must outlive it.
 */
#include "TypicalFrame.h"

#include <cmath>
#include <fstream>
#include <iterator>

namespace {

constexpr int kWidth = sys::Device::kWidth, kHeight = sys::Device::kHeight;

// A small fixed generator so every run draws the same frame.
struct Lcg {
    uint32_t state = 12345;
    uint32_t Next() {
        state = state * 1103515245u + 12345u;
        // Keeps the 15 bits above the low 16 of the state, so values run 0..32767 and Unit spans
        // 0..1 inclusive.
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
            // Fully opaque inside 80% of the radius, then fading linearly to 0 at the rim; d 0.9
            // gives alpha (1 - 0.9) / 0.2 = 0.5.
            float a = d >= 1 ? 0 : d < 0.8f ? 1 : (1 - d) / 0.2f;
            image.pixels[static_cast<size_t>(y) * side + x] = static_cast<uint32_t>(a * 255) << 24 | rgb;
        }
    return image;
}

// A line of text in a face of Debian's fonts, as the text queue draws it; null when the font is missing.
std::unique_ptr<sys::FontFace> LineFace(sys::FontRegistry& registry) {
    // A missing file reads as no bytes, and the function returns null.
    std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.empty() || !registry.RegisterFont(bytes.data(), bytes.size()))
        return nullptr;
    return registry.CreateFace("DejaVu Sans", 21, false, false);
}

} // namespace

TypicalFrame::TypicalFrame() {
    images.push_back(Background());
    images.push_back(Blob(kSpriteSide, 0xD08040));
    images.push_back(Blob(kSpriteSide, 0x40A0E0));
    images.push_back(Blob(kParticleSide, 0xFFF0C0));
    Lcg rng;
    // Sprites are made kind by kind in this order, so the list starts with the 16 plain ones.
    const Kind kinds[] = {Kind::Plain, Kind::Scaled, Kind::Rotated, Kind::Tinted, Kind::Additive};
    const int counts[] = {16, 8, 6, 5, 5};
    for (int k = 0; k < 5; ++k)
        for (int i = 0; i < counts[k]; ++i) {
            // Positions keep the whole 150-pixel sprite on screen. Braced initialisation evaluates
            // its arguments left to right, so the draws happen in a fixed order. The image
            // alternates between disc 1 and disc 2 with i.
            Sprite s{kinds[k],
                     std::floor(rng.Unit() * (kWidth - kSpriteSide)),
                     std::floor(rng.Unit() * (kHeight - kSpriteSide)),
                     1,
                     0,
                     0xFFFFFFFF,
                     1 + (i & 1)};
            if (s.kind == Kind::Scaled)
                s.scale = 0.8f + 0.6f * rng.Unit();
            // Odd-numbered additive sprites are turned as well.
            if (s.kind == Kind::Rotated || (s.kind == Kind::Additive && i % 2))
                s.angle = rng.Unit() * 6.28f;
            if (s.kind == Kind::Tinted)
                s.diffuse = 0xC0FF8060;
            if (s.kind == Kind::Additive)
                s.diffuse = 0xFF606060; // premultiplied, as the game does for its blend modes
            sprites.push_back(s);
        }
    // Each particle takes five draws in order: x, y, a size of 16..32, an angle, and an alpha of
    // 64..255 over a fixed colour.
    for (int i = 0; i < 200; ++i)
        particles.push_back(Particle{rng.Unit() * kWidth, rng.Unit() * kHeight, 16 + rng.Unit() * 16,
                                     rng.Unit() * 6.28f,
                                     static_cast<uint32_t>(64 + rng.Next() % 192) << 24 | 0xFFE0A0});
}

sys::Transform2D TypicalFrame::Place(const Sprite& s) {
    // Moves the texture's centre to the origin, turns and scales it there, and puts it back, so an
    // unturned sprite at scale 1 keeps its top-left at (x, y).
    float h = kSpriteSide / 2.0f;
    return sys::Transform2D::Translation(-h, -h) * sys::Transform2D::Rotation(s.angle) *
           sys::Transform2D::Scaling(s.scale, s.scale) * sys::Transform2D::Translation(s.x + h, s.y + h);
}

sys::Transform2D TypicalFrame::Place(const Particle& p) {
    // Here the centre lands on (x, y) itself. k scales the 32-pixel texture to the particle's
    // size; size 24 gives 0.75.
    float h = kParticleSide / 2.0f, k = p.size / kParticleSide;
    return sys::Transform2D::Translation(-h, -h) * sys::Transform2D::Rotation(p.angle) *
           sys::Transform2D::Scaling(k, k) * sys::Transform2D::Translation(p.x, p.y);
}

sys::Quad TypicalFrame::ParticleQuad(const Particle& p) {
    sys::Transform2D m = Place(p);
    sys::Quad q;
    // Corners run round the square, and each carries texture coordinates of 0 or 1 matching the
    // texture corner it comes from.
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        float x, y;
        m.Apply(corners[i][0] * kParticleSide, corners[i][1] * kParticleSide, x, y);
        q.corner[i] = sys::QuadCorner{x, y, corners[i][0], corners[i][1]};
    }
    q.argb = p.argb;
    return q;
}

TypicalFrameDrawing::TypicalFrameDrawing(const TypicalFrame& frame)
    : m_frame(frame), m_face(LineFace(m_registry)) {
    // Textures are made in image order, so Sprite::image and the indices used in Draw refer to
    // both lists alike.
    for (const sys::Image& image : frame.images)
        m_textures.push_back(std::make_unique<sys::Texture>(sys::Image(image)));
}

void TypicalFrameDrawing::Draw(sys::Device& device, uint32_t fade) {
    device.Clear(0xFF000000);
    device.DrawTexture(*m_textures[0], sys::Transform2D{}, 0xFFFFFFFF, sys::Blend::Alpha);
    for (const TypicalFrame::Sprite& s : m_frame.sprites)
        device.DrawTexture(*m_textures[s.image], TypicalFrame::Place(s), s.diffuse,
                           s.kind == TypicalFrame::Kind::Additive ? sys::Blend::Additive : sys::Blend::Alpha);
    // Particles alternate between batches by index: even ones blend by alpha and odd ones add.
    // Each batch is one DrawQuads call that reuses m_quads' storage.
    for (size_t batch = 0; batch < 2; ++batch) {
        m_quads.clear();
        for (size_t i = batch; i < m_frame.particles.size(); i += 2)
            m_quads.push_back(TypicalFrame::ParticleQuad(m_frame.particles[i]));
        device.DrawQuads(*m_textures[3], m_quads.data(), m_quads.size(),
                         batch ? sys::Blend::Additive : sys::Blend::Alpha);
    }
    // The fade covers the whole screen over everything drawn so far; only the text is drawn after
    // it.
    device.FillRect(sys::Rect{0, 0, kWidth, kHeight}, fade);
    if (m_face)
        m_face->DrawGlyphs("The key lies under the third painting of the gallery.", 400, 700,
                           [&device](const sys::GlyphMask& g, int x, int y) {
                               device.DrawAlphaMask(g.alpha, g.width, g.height, g.pitch, x, y, 0xFFF0E0C0);
                           });
}
