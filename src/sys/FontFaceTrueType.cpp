/*
 * Wraps a FreeType face for the FontFace cache. Create checks the face, sizes it and works out the
 * line box before constructing. RenderGlyph turns a 1252 byte into a grey mask, applying any
 * synthesis, and PairKerning reads kerning between the glyph indices that RenderGlyph recorded.
 * The shared library and font bytes are held as members so the face stays usable until the
 * destructor closes it.
 */
#include "sys/FontFaceTrueType.h"

#include "sys/Win1252.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstring>

namespace sys {

namespace {

// Scales font units to pixels, rounded to the nearest pixel.
int ScaleUnits(long units, int emPixels, int unitsPerEm) {
    // Example: 1854 units at 16 pixels with 2048 units per em is 14.48, which gives 14.
    return static_cast<int>(std::lround(static_cast<double>(units) * emPixels / unitsPerEm));
}

// 26.6 fixed point to whole pixels, rounded.
int RoundPixels(long fixed26_6) {
    // Adding 32, half a pixel, before dropping the six fraction bits rounds the value: 600 is
    // 9.375 pixels and gives 9.
    return static_cast<int>((fixed26_6 + 32) >> 6);
}

} // namespace

std::unique_ptr<FontFace> FontFaceTrueType::Create(std::shared_ptr<FT_LibraryRec_> library, FT_FaceRec_* face,
                                                   std::shared_ptr<const std::vector<uint8_t>> bytes,
                                                   int emPixels, FontSynthesis synthesis, std::string family,
                                                   bool substitute) {
    if (!face)
        return nullptr;
    // Only scalable faces with a nonzero em are accepted, and every failure closes the face, since
    // ownership passes in even on failure; a pixel width of 0 asks FreeType for the same size as
    // the height.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0 ||
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(emPixels)) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    Metrics metrics = LineMetrics(face, emPixels);
    return std::unique_ptr<FontFace>(new FontFaceTrueType(std::move(library), face, std::move(bytes), metrics,
                                                          synthesis, std::move(family), substitute));
}

FontFaceTrueType::FontFaceTrueType(std::shared_ptr<FT_LibraryRec_> library, FT_FaceRec_* face,
                                   std::shared_ptr<const std::vector<uint8_t>> bytes, Metrics metrics,
                                   FontSynthesis synthesis, std::string family, bool substitute)
    : FontFace(metrics.ascent, metrics.descent, std::move(family),
               face->style_name ? Utf8ToWin1252(face->style_name) : std::string(), substitute),
      m_library(std::move(library)), m_bytes(std::move(bytes)), m_face(face), m_synthesis(synthesis) {}

FontFaceTrueType::~FontFaceTrueType() {
    // Before the members go: the face reads from m_bytes and belongs to m_library.
    FT_Done_Face(m_face);
}

// The line box is the Windows one (usWinAscent and usWinDescent of the OS/2 table), since the game's
// layouts were made with it; hhea-style metrics from FreeType only when the table is missing or empty.
FontFaceTrueType::Metrics FontFaceTrueType::LineMetrics(FT_FaceRec_* face, int emPixels) {
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        int ascent = ScaleUnits(os2->usWinAscent, emPixels, face->units_per_EM);
        // The height is scaled from the sum and the descent is taken as the remainder, so the line
        // height is rounded only once: 1854 and 434 units at 16 pixels per 2048 give ascent 14 and
        // height 18, so descent is 4, where rounding the descent alone would give 3.
        int height = ScaleUnits(os2->usWinAscent + os2->usWinDescent, emPixels, face->units_per_EM);
        return {ascent, height - ascent};
    }
    const FT_Size_Metrics& size = face->size->metrics;
    int ascent = RoundPixels(size.ascender);
    return {ascent, RoundPixels(size.ascender - size.descender) - ascent};
}

bool FontFaceTrueType::RenderGlyph(uint8_t byte, GlyphImage& image) {
    FT_UInt index = FT_Get_Char_Index(m_face, Cp1252ToUnicode(byte));
    // Glyph index 0 is the missing-glyph index, so the character counts as absent.
    if (index == 0)
        return false;
    // Outlines only: embedded bitmaps would escape the synthesis and come in other pixel formats.
    if (FT_Load_Glyph(m_face, index, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0)
        return false;
    FT_GlyphSlot slot = m_face->glyph;
    if (m_synthesis.italic)
        FT_GlyphSlot_Oblique(slot);
    if (m_synthesis.bold)
        FT_GlyphSlot_Embolden(slot);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return false;

    const FT_Bitmap& bitmap = slot->bitmap;
    // Only top-down 8-bit grey bitmaps are copied; any other format is treated as a missing glyph.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.pitch < 0)
        return false;
    // Recorded only for a glyph that rendered. That covers every PairKerning call, because
    // FontFace asks for kerning only between bytes whose glyphs are present.
    m_glyphIndex[byte] = index;
    image.advance = RoundPixels(slot->advance.x);
    image.left = slot->bitmap_left;
    image.top = slot->bitmap_top;
    image.width = static_cast<int>(bitmap.width);
    image.height = static_cast<int>(bitmap.rows);
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    // Copied row by row because the bitmap's pitch can be larger than its width; the copy is
    // packed with no padding.
    for (int row = 0; row < image.height; ++row) {
        std::memcpy(image.pixels.data() + static_cast<size_t>(row) * image.width,
                    bitmap.buffer + static_cast<size_t>(row) * bitmap.pitch, image.width);
    }
    return true;
}

int FontFaceTrueType::PairKerning(uint8_t left, uint8_t right) {
    if (!FT_HAS_KERNING(m_face))
        return 0;
    FT_Vector delta{};
    if (FT_Get_Kerning(m_face, m_glyphIndex[left], m_glyphIndex[right], FT_KERNING_DEFAULT, &delta) != 0)
        return 0;
    return RoundPixels(delta.x);
}

} // namespace sys
