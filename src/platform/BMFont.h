#pragma once
#include "sys/Image.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One glyph record of a bitmap font file (20 bytes in the file): where the glyph lies on its page and how
// far the pen moves after it.
struct BMFontChar {
    uint32_t id = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    int16_t xoffset = 0;
    int16_t yoffset = 0;
    int16_t xadvance = 0;
    uint8_t page = 0;
    uint8_t channel = 0;
};

// A bitmap font in the binary format, version 3: the few fields of the info and common blocks the game
// uses, the page images and the glyphs. Text is 1252 bytes, so only glyph ids 0..255 can ever be drawn.
struct BMFontData {
    bool loaded = false;
    uint8_t paddingRight = 0;
    uint8_t paddingLeft = 0;
    uint8_t outline = 0;
    uint16_t pageCount = 0;
    std::vector<std::string> pagePaths; // the font's folder followed by each page's file name
    // Straight ARGB pages; a page that could not be read is left empty and its glyphs draw nothing.
    std::vector<sys::Image> pages;
    std::vector<BMFontChar> chars;
    std::array<int32_t, 256> glyphIndex; // index into chars, -1 for a byte without a glyph

    BMFontData() { glyphIndex.fill(-1); }

    const BMFontChar* Glyph(uint8_t byte) const {
        int32_t index = glyphIndex[byte];
        return index >= 0 ? &chars[size_t(index)] : nullptr;
    }
    // The outline and the paddings widen every cell; the glyph's xoffset is not applied.
    int Advance(const BMFontChar& glyph) const {
        return glyph.xadvance + 2 * outline + paddingLeft + paddingRight;
    }
};

// Reads the blocks of a file held in memory (page paths relative to `folder`, which ends with a
// backslash or is empty). False, with `data` unchanged, for a file that is not version 3 or whose blocks,
// records or page names do not fit together; pages are not read here.
bool ParseBMFont(const uint8_t* bytes, size_t size, const std::string& folder, BMFontData& data);

// Reads the font file at `path` from the packs (it must name a ".fnt" file) and its page images. A page
// without an alpha channel whose pixels are all grey is a coverage page (8 bits a pixel in the file): it
// becomes white with the grey as alpha. False when the font file is missing or malformed.
bool LoadBMFont(const char* path, BMFontData& data);
