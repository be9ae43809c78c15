#pragma once
#include "platform/BMFont.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Writes bitmap font files in the binary format, version 3: the info, common, pages and chars blocks, in
// that order. Tests that need a malformed file patch what Bytes() returns or override a block's size.
class BMFontWriter {
public:
    BMFontWriter& Outline(uint8_t outline);
    BMFontWriter& Padding(uint8_t left, uint8_t right);
    // Adds a page file name; the common block's page count follows the pages unless PageCount overrides it.
    BMFontWriter& Page(const std::string& name);
    BMFontWriter& PageCount(uint16_t count);
    BMFontWriter& Glyph(const BMFontChar& glyph);
    // Writes `size` as the block's size field (1 info, 2 common, 3 pages, 4 chars) whatever it holds.
    BMFontWriter& BlockSize(uint8_t type, uint32_t size);

    std::vector<uint8_t> Bytes() const;

private:
    uint8_t m_outline = 0;
    uint8_t m_paddingLeft = 0;
    uint8_t m_paddingRight = 0;
    std::vector<std::string> m_pages;
    int m_pageCount = -1;
    std::vector<BMFontChar> m_glyphs;
    std::map<uint8_t, uint32_t> m_sizeOverrides;
};

// An uncompressed TGA image, top row first: 32 bits a pixel from 0xAARRGGBB values, or 8 bits a pixel
// (grey) from the low byte of each value.
std::vector<uint8_t> TgaImage(int width, int height, const std::vector<uint32_t>& pixels,
                              int bitsPerPixel = 32);
