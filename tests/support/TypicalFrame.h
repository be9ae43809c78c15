#pragma once
#include "sys/Device.h"
#include "sys/FontFace.h"
#include "sys/FontRegistry.h"
#include "sys/Image.h"
#include "sys/Texture.h"
#include "sys/Transform2D.h"

#include <cstdint>
#include <memory>
#include <vector>

// A typical frame of the game, the same on every run: a full-screen background, 40 sprites of 150x150
// (16 plain, 8 scaled, 6 turned, 5 tinted, 5 additive), 200 particles of about 24 pixels in two
// batches (alpha and additive), a full-screen fade and a line of text. The frame benchmark composes it
// through the device and as the same work in other libraries; the tests compose it in bands.
struct TypicalFrame {
    enum class Kind { Plain, Scaled, Rotated, Tinted, Additive };

    struct Sprite {
        Kind kind;
        float x, y, scale, angle;
        uint32_t diffuse;
        int image; // index into images
    };

    struct Particle {
        float x, y, size, angle;
        uint32_t argb;
    };

    static constexpr int kSpriteSide = 150;
    static constexpr int kParticleSide = 32;
    static constexpr uint32_t kFade = 0x60000000;

    TypicalFrame();

    // Texture pixels to screen for a sprite turned and scaled about its centre, and for a particle.
    static sys::Transform2D Place(const Sprite& s);
    static sys::Transform2D Place(const Particle& p);
    static sys::Quad ParticleQuad(const Particle& p);

    // 0 the background, 1 and 2 the sprites' discs, 3 the particle.
    std::vector<sys::Image> images;
    std::vector<Sprite> sprites;
    std::vector<Particle> particles;
};

// The frame's textures and font on a device. Without Debian's DejaVu Sans the frame has no text.
class TypicalFrameDrawing {
public:
    explicit TypicalFrameDrawing(const TypicalFrame& frame);

    // Every draw of the frame, from the clear on; `fade` is the fade's colour.
    void Draw(sys::Device& device, uint32_t fade = TypicalFrame::kFade);
    bool HasText() const { return m_face != nullptr; }

private:
    const TypicalFrame& m_frame;
    sys::FontRegistry m_registry;
    std::unique_ptr<sys::FontFace> m_face;
    std::vector<std::unique_ptr<sys::Texture>> m_textures;
    std::vector<sys::Quad> m_quads;
};
