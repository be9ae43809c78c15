/*
 * Produces fixed-width solid glyphs with no font file behind them. The constructor clamps negative
 * sizes to zero, and RenderGlyph fills the whole advance-by-height box with full coverage.
 */
#include "sys/FontFaceFixed.h"

#include <algorithm>

namespace sys {

FontFaceFixed::FontFaceFixed(int advance, int height)
    : FontFace(std::max(height, 0), 0, "Fixed", "Regular", false), m_advance(std::max(advance, 0)),
      m_height(std::max(height, 0)) {}

bool FontFaceFixed::RenderGlyph(uint8_t byte, GlyphImage& image) {
    if (byte < 0x20)
        return false;
    image.advance = m_advance;
    if (byte == ' ')
        return true;
    image.width = m_advance;
    image.height = m_height;
    image.top = m_height;
    image.pixels.assign(static_cast<size_t>(m_advance) * m_height, 255);
    return true;
}

} // namespace sys
