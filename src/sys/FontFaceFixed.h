#pragma once
#include "sys/FontFace.h"

namespace sys {

// A face for layout tests, with no font file behind it: every byte from 0x20 up has a glyph `advance`
// pixels wide, drawn as a solid box filling the whole line (advance by height, top at the line's top);
// the space has no ink, and the control bytes below 0x20 have no glyph at all. The whole line height lies
// above the baseline, so Ascent() = height and Descent() = 0.
class FontFaceFixed final : public FontFace {
public:
    FontFaceFixed(int advance, int height);

protected:
    bool RenderGlyph(uint8_t byte, GlyphImage& image) override;

private:
    int m_advance;
    int m_height;
};

} // namespace sys
