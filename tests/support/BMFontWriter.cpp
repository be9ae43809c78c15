/*
 * Builds binary BMFont version 3 files and TGA images in memory for font-loading tests. The
 * setters return the writer so calls chain, and Bytes puts the data together only when called.
 * Bytes writes the four blocks info, common, pages and chars in type order, each as a type byte,
 * an int32 size and the data. BlockSize can force a stated size that differs from the real data.
 */
#include "BMFontWriter.h"
#include "ByteWriter.h"

BMFontWriter& BMFontWriter::Outline(uint8_t outline) {
    m_outline = outline;
    return *this;
}

BMFontWriter& BMFontWriter::Padding(uint8_t left, uint8_t right) {
    m_paddingLeft = left;
    m_paddingRight = right;
    return *this;
}

BMFontWriter& BMFontWriter::Page(const std::string& name) {
    m_pages.push_back(name);
    return *this;
}

BMFontWriter& BMFontWriter::PageCount(uint16_t count) {
    m_pageCount = count;
    return *this;
}

BMFontWriter& BMFontWriter::Glyph(const BMFontChar& glyph) {
    m_glyphs.push_back(glyph);
    return *this;
}

BMFontWriter& BMFontWriter::BlockSize(uint8_t type, uint32_t size) {
    // A later call for the same block type replaces the earlier size.
    m_sizeOverrides[type] = size;
    return *this;
}

std::vector<uint8_t> BMFontWriter::Bytes() const {
    ByteWriter info;
    info.Int16(32).Byte(0).Byte(0).Int16(100).Byte(
        1); // font size, bit field, char set, stretch, antialiasing
    info.Byte(0).Byte(m_paddingRight).Byte(0).Byte(m_paddingLeft); // padding up, right, down, left
    info.Byte(1).Byte(1).Byte(m_outline);                          // spacing, outline
    info.Fixed("Test Face", 10);

    ByteWriter common;
    common.Int16(32).Int16(26).Int16(256).Int16(256); // line height, base, page size
    // A negative page count means "use the number of page names". Any other value is written as
    // given, even if it disagrees with the names.
    common.Int16(int16_t(m_pageCount >= 0 ? m_pageCount : int(m_pages.size())));
    common.Byte(0).Byte(0).Byte(0).Byte(0).Byte(0); // bit field, the four channels

    ByteWriter pages;
    for (const std::string& name : m_pages)
        pages.Fixed(name, name.size() + 1);

    ByteWriter chars;
    // Each glyph takes 20 bytes: a 4-byte id, seven 2-byte fields and two single bytes.
    for (const BMFontChar& glyph : m_glyphs) {
        chars.Int32(int32_t(glyph.id)).Int16(int16_t(glyph.x)).Int16(int16_t(glyph.y));
        chars.Int16(int16_t(glyph.width)).Int16(int16_t(glyph.height));
        chars.Int16(glyph.xoffset).Int16(glyph.yoffset).Int16(glyph.xadvance);
        chars.Byte(glyph.page).Byte(glyph.channel);
    }

    ByteWriter out;
    // The file signature "BMF" followed by version 3.
    out.Byte('B').Byte('M').Byte('F').Byte(3);
    const ByteWriter* blocks[] = {&info, &common, &pages, &chars};
    for (uint8_t type = 1; type <= 4; ++type) {
        const std::vector<uint8_t>& block = blocks[type - 1]->Data();
        auto overridden = m_sizeOverrides.find(type);
        out.Byte(type).Int32(
            int32_t(overridden != m_sizeOverrides.end() ? overridden->second : block.size()));
        out.Bytes(block);
    }
    return out.Data();
}

std::vector<uint8_t> TgaImage(int width, int height, const std::vector<uint32_t>& pixels, int bitsPerPixel) {
    // An 18-byte TGA header with no image ID and no colour map; the pixels follow directly.
    std::vector<uint8_t> out(18, 0);
    out[2] = bitsPerPixel == 8 ? 3 : 2; // uncompressed grey or true colour
    // Width and height are stored low byte first.
    out[12] = uint8_t(width);
    out[13] = uint8_t(width >> 8);
    out[14] = uint8_t(height);
    out[15] = uint8_t(height >> 8);
    out[16] = uint8_t(bitsPerPixel);
    out[17] = bitsPerPixel == 32 ? 0x28 : 0x20; // top row first; 8 alpha bits for 32-bit pixels
    for (uint32_t pixel : pixels) {
        if (bitsPerPixel == 8) {
            out.push_back(uint8_t(pixel));
        } else {
            out.push_back(uint8_t(pixel));       // blue
            out.push_back(uint8_t(pixel >> 8));  // green
            out.push_back(uint8_t(pixel >> 16)); // red
            out.push_back(uint8_t(pixel >> 24)); // alpha
        }
    }
    return out;
}
