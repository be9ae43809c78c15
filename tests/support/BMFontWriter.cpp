#include "BMFontWriter.h"

namespace {

void Put16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(value >> shift));
}

} // namespace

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
    m_sizeOverrides[type] = size;
    return *this;
}

std::vector<uint8_t> BMFontWriter::Bytes() const {
    std::vector<uint8_t> info;
    Put16(info, 32);   // font size
    info.push_back(0); // bit field
    info.push_back(0); // char set
    Put16(info, 100);  // stretch H
    info.push_back(1); // antialiasing
    info.push_back(0); // padding up
    info.push_back(m_paddingRight);
    info.push_back(0); // padding down
    info.push_back(m_paddingLeft);
    info.push_back(1); // spacing horizontal
    info.push_back(1); // spacing vertical
    info.push_back(m_outline);
    for (char c : std::string("Test Face"))
        info.push_back(uint8_t(c));
    info.push_back(0);

    std::vector<uint8_t> common;
    Put16(common, 32); // line height
    Put16(common, 26); // base
    Put16(common, 256);
    Put16(common, 256);
    Put16(common, uint16_t(m_pageCount >= 0 ? m_pageCount : int(m_pages.size())));
    common.push_back(0); // bit field
    for (int channel = 0; channel < 4; ++channel)
        common.push_back(0);

    std::vector<uint8_t> pages;
    for (const std::string& name : m_pages) {
        pages.insert(pages.end(), name.begin(), name.end());
        pages.push_back(0);
    }

    std::vector<uint8_t> chars;
    for (const BMFontChar& glyph : m_glyphs) {
        Put32(chars, glyph.id);
        Put16(chars, glyph.x);
        Put16(chars, glyph.y);
        Put16(chars, glyph.width);
        Put16(chars, glyph.height);
        Put16(chars, uint16_t(glyph.xoffset));
        Put16(chars, uint16_t(glyph.yoffset));
        Put16(chars, uint16_t(glyph.xadvance));
        chars.push_back(glyph.page);
        chars.push_back(glyph.channel);
    }

    std::vector<uint8_t> out = {'B', 'M', 'F', 3};
    const std::vector<uint8_t>* blocks[] = {&info, &common, &pages, &chars};
    for (uint8_t type = 1; type <= 4; ++type) {
        const std::vector<uint8_t>& block = *blocks[type - 1];
        out.push_back(type);
        auto overridden = m_sizeOverrides.find(type);
        Put32(out, overridden != m_sizeOverrides.end() ? overridden->second : uint32_t(block.size()));
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

std::vector<uint8_t> TgaImage(int width, int height, const std::vector<uint32_t>& pixels, int bitsPerPixel) {
    std::vector<uint8_t> out(18, 0);
    out[2] = bitsPerPixel == 8 ? 3 : 2; // uncompressed grey or true colour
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
