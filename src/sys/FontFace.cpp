/*
 * Caches one rendered glyph mask per byte and lays out single lines of text from that cache. Glyph
 * asks the subclass's RenderGlyph on first request and keeps the result. WalkGlyphs gives Measure
 * and DrawGlyphs the same sequence of glyphs and kerning, so a measured width and the drawn
 * advance always agree.
 */
#include "sys/FontFace.h"

#include <utility>

namespace sys {

FontFace::FontFace(int ascent, int descent, std::string family, std::string style, bool substitute)
    : m_ascent(ascent), m_descent(descent), m_family(std::move(family)), m_style(std::move(style)),
      m_substitute(substitute) {}

const GlyphMask* FontFace::Glyph(uint8_t byte) {
    CacheSlot& slot = m_cache[byte];
    // The rendered flag is set even when RenderGlyph fails, so a missing character is rendered
    // once and then answered from the cache.
    if (!slot.rendered) {
        slot.rendered = true;
        GlyphImage image;
        slot.present = RenderGlyph(byte, image);
        if (slot.present) {
            slot.pixels = std::move(image.pixels);
            // A glyph without ink, such as a space, or one with a short buffer gets a null, empty
            // mask but keeps its advance and offsets.
            bool inked = image.width > 0 && image.height > 0 &&
                         slot.pixels.size() >= static_cast<size_t>(image.width) * image.height;
            slot.mask.alpha = inked ? slot.pixels.data() : nullptr;
            slot.mask.width = inked ? image.width : 0;
            slot.mask.height = inked ? image.height : 0;
            slot.mask.pitch = slot.mask.width;
            slot.mask.left = image.left;
            slot.mask.top = image.top;
            slot.mask.advance = image.advance;
        }
    }
    return slot.present ? &slot.mask : nullptr;
}

int FontFace::Advance(uint8_t byte) {
    const GlyphMask* glyph = Glyph(byte);
    return glyph ? glyph->advance : 0;
}

template <typename Step> void FontFace::WalkGlyphs(std::string_view text, Step&& step) {
    int previous = -1;
    for (char c : text) {
        uint8_t byte = static_cast<uint8_t>(c);
        const GlyphMask* glyph = Glyph(byte);
        if (!glyph)
            continue;
        // previous holds the last byte that had a glyph, so a skipped byte does not break the
        // kerning pair around it.
        int kerning = (m_kerning && previous >= 0) ? PairKerning(static_cast<uint8_t>(previous), byte) : 0;
        step(*glyph, kerning);
        previous = byte;
    }
}

TextExtent FontFace::Measure(std::string_view text) {
    int width = 0;
    WalkGlyphs(text, [&](const GlyphMask& glyph, int kerning) { width += kerning + glyph.advance; });
    return {width, LineHeight()};
}

void FontFace::DrawGlyphs(std::string_view text, int x, int y, const GlyphCallback& draw) {
    int pen = x;
    int baseline = y + m_ascent;
    WalkGlyphs(text, [&](const GlyphMask& glyph, int kerning) {
        pen += kerning;
        if (glyph.alpha)
            draw(glyph, pen + glyph.left, baseline - glyph.top);
        pen += glyph.advance;
    });
}

} // namespace sys
