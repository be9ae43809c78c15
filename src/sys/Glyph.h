#pragma once
#include <cstdint>
#include <vector>

namespace sys {

// One rendered glyph of a face: an 8-bit coverage mask (0 no ink, 255 full ink) and where it sits
// relative to the pen on the baseline. Owned by the face's cache; the pointer stays valid as long as the
// face.
struct GlyphMask {
    const uint8_t* alpha = nullptr; // null for a glyph without ink (a space)
    int width = 0;
    int height = 0;
    int pitch = 0;   // bytes from one row to the next
    int left = 0;    // from the pen to the mask's first column
    int top = 0;     // from the baseline up to the mask's first row
    int advance = 0; // pixels the pen moves after the glyph
};

// What a face hands its cache when it renders a glyph: tightly packed rows (pitch = width).
struct GlyphImage {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    int advance = 0;
    std::vector<uint8_t> pixels;
};

} // namespace sys
