#pragma once
#include "sys/Glyph.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace sys {

// Size of one line of text in pixels: the sum of the advances, and the face's line height.
struct TextExtent {
    int width = 0;
    int height = 0;
};

// Called for each glyph with ink, with the position of its mask's top-left pixel.
using GlyphCallback = std::function<void(const GlyphMask& glyph, int x, int y)>;

// A font at one pixel size. Text is Windows-1252 bytes; a byte whose character the face lacks is skipped
// with no advance, the same way in measuring and drawing.
class FontFace {
public:
    virtual ~FontFace() = default;
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    int Ascent() const { return m_ascent; }
    int Descent() const { return m_descent; }
    int LineHeight() const { return m_ascent + m_descent; }

    // The family and style that were actually opened, and whether that family is not the one asked for
    // (the system chose a stand-in).
    const std::string& FamilyName() const { return m_family; }
    const std::string& StyleName() const { return m_style; }
    bool IsSubstitute() const { return m_substitute; }

    // The glyph of one byte, rendered on first use and cached; null when the face has no such character.
    const GlyphMask* Glyph(uint8_t byte);
    int Advance(uint8_t byte);

    // Pair kerning between neighbouring glyphs, off by default: the game's text boxes were sized for
    // unkerned text. Faces without kerning data ignore it.
    void UseKerning(bool on) { m_kerning = on; }

    // One line, no wrapping. The height is the line height, also for empty text.
    TextExtent Measure(std::string_view text);

    // Lays out one line whose box has its top-left corner at (x, y): the baseline lies Ascent() below y.
    void DrawGlyphs(std::string_view text, int x, int y, const GlyphCallback& draw);

protected:
    FontFace(int ascent, int descent, std::string family, std::string style, bool substitute);

    // Renders a byte's glyph; false when the face has no glyph for it. Called at most once per byte.
    virtual bool RenderGlyph(uint8_t byte, GlyphImage& image) = 0;
    // Kerning in pixels between two bytes that both have glyphs.
    virtual int PairKerning(uint8_t, uint8_t) { return 0; }

private:
    struct CacheSlot {
        bool rendered = false;
        bool present = false;
        GlyphMask mask;
        std::vector<uint8_t> pixels;
    };

    // Calls step(byte, glyph, kerning before it) for each byte that has a glyph.
    template <typename Step> void WalkGlyphs(std::string_view text, Step&& step);

    int m_ascent;
    int m_descent;
    std::string m_family;
    std::string m_style;
    bool m_substitute;
    bool m_kerning = false;
    std::array<CacheSlot, 256> m_cache;
};

} // namespace sys
