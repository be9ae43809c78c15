/*
 * Reads a bitmap font in the binary format whose header is "BMF" followed by version byte 3, then
 * loads its page images. ParseBMFont walks the file's typed blocks, keeping padding and outline,
 * the page count, page file names joined to the font's folder, and glyph records. It checks these
 * against each other before filling the caller's data. LoadBMFont finds the folder, parses the
 * file, and decodes one image per page, turning all-grey pages into white glyphs whose alpha is
 * the grey.
 */
#include "platform/BMFont.h"

#include "core/FileCache.h"
#include "core/FileStream.h"
#include "core/StringUtil.h"

#include <cstring>
#include <string_view>

namespace {

enum BlockType : uint8_t {
    kInfoBlock = 1,
    kCommonBlock = 2,
    kPagesBlock = 3,
    kCharsBlock = 4,
    kKerningBlock = 5
};

constexpr size_t kBlockHeaderSize = 5; // type byte, uint32 size
constexpr size_t kInfoBytesUsed = 14;  // through the outline at offset 13
constexpr size_t kCommonSize = 15;
constexpr size_t kCharRecordSize = 20;

// Both readers take little-endian values.
uint16_t ReadU16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A record is 20 bytes; xoffset, yoffset and xadvance are read as signed 16-bit values.
BMFontChar ReadChar(const uint8_t* p) {
    BMFontChar glyph;
    glyph.id = ReadU32(p);
    glyph.x = ReadU16(p + 4);
    glyph.y = ReadU16(p + 6);
    glyph.width = ReadU16(p + 8);
    glyph.height = ReadU16(p + 10);
    glyph.xoffset = int16_t(ReadU16(p + 12));
    glyph.yoffset = int16_t(ReadU16(p + 14));
    glyph.xadvance = int16_t(ReadU16(p + 16));
    glyph.page = p[18];
    glyph.channel = p[19];
    return glyph;
}

// Page names, each terminated by a NUL inside the block.
bool ReadPageNames(std::string_view block, const std::string& folder, std::vector<std::string>& paths) {
    while (!block.empty()) {
        size_t end = block.find('\0');
        // A missing terminator or an empty name rejects the whole block.
        if (end == std::string_view::npos || end == 0)
            return false;
        paths.push_back(folder + std::string(block.substr(0, end)));
        block.remove_prefix(end + 1);
    }
    return true;
}

// 8-bit pages reach us as opaque grey; their grey is the glyph's coverage.
void ConvertCoveragePage(sys::Image& image) {
    if (image.format != sys::PixelFormat::X8R8G8B8)
        return;
    // A single coloured pixel leaves the page as it is.
    for (uint32_t pixel : image.pixels) {
        uint32_t red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
        if (red != green || green != blue)
            return;
    }
    for (uint32_t& pixel : image.pixels)
        pixel = (pixel & 0xFF) << 24 | 0xFFFFFF;
    image.format = sys::PixelFormat::A8R8G8B8;
}

// A page that fails to open or decode stays an empty image, which still takes its place so page
// numbers keep matching pagePaths.
sys::Image LoadPage(const std::string& path) {
    sys::Image image;
    FileStream* stream = FileOpen(path.c_str(), "rb");
    if (!stream)
        return image;
    if (!sys::DecodeImage(stream->data, size_t(stream->size), image))
        image = sys::Image{};
    FileClose(stream);
    ConvertCoveragePage(image);
    return image;
}

} // namespace

bool ParseBMFont(const uint8_t* bytes, size_t size, const std::string& folder, BMFontData& data) {
    if (!bytes || size < 4 || std::memcmp(bytes, "BMF\x03", 4) != 0)
        return false;
    // Parsing fills a local font, so the caller's data is left untouched on any failure.
    BMFontData font;
    bool seen[kKerningBlock + 1] = {};
    size_t pos = 4;
    while (pos < size) {
        if (size - pos < kBlockHeaderSize)
            return false;
        const uint8_t type = bytes[pos];
        const uint32_t blockSize = ReadU32(bytes + pos + 1);
        pos += kBlockHeaderSize;
        // Comparing against size - pos instead of adding keeps a huge block size from overflowing;
        // each block type may appear only once.
        if (blockSize > size - pos || type < kInfoBlock || type > kKerningBlock || seen[type])
            return false;
        seen[type] = true;
        const uint8_t* block = bytes + pos;
        pos += blockSize;
        switch (type) {
            case kInfoBlock:
                if (blockSize < kInfoBytesUsed)
                    return false;
                font.paddingRight = block[8];
                font.paddingLeft = block[10];
                font.outline = block[13];
                break;
            case kCommonBlock:
                if (blockSize < kCommonSize)
                    return false;
                font.pageCount = ReadU16(block + 8);
                break;
            case kPagesBlock:
                if (!ReadPageNames(std::string_view(reinterpret_cast<const char*>(block), blockSize), folder,
                                   font.pagePaths))
                    return false;
                break;
            case kCharsBlock:
                if (blockSize % kCharRecordSize != 0)
                    return false;
                for (size_t offset = 0; offset < blockSize; offset += kCharRecordSize)
                    font.chars.push_back(ReadChar(block + offset));
                break;
            default: // kerning pairs are not applied
                break;
        }
    }
    if (!seen[kInfoBlock] || !seen[kCommonBlock] || !seen[kPagesBlock] || !seen[kCharsBlock])
        return false;
    // The Pages block must hold exactly the count given by the Common block, and every glyph must
    // name an existing page.
    if (font.pagePaths.size() != font.pageCount)
        return false;
    for (size_t i = 0; i < font.chars.size(); ++i) {
        const BMFontChar& glyph = font.chars[i];
        if (glyph.page >= font.pageCount)
            return false;
        // Ids at or beyond the index's size stay in chars with no index entry; for a repeated id,
        // the later record wins.
        if (glyph.id < font.glyphIndex.size())
            font.glyphIndex[glyph.id] = int32_t(i);
    }
    font.loaded = true;
    data = std::move(font);
    return true;
}

bool LoadBMFont(const char* path, BMFontData& data) {
    if (!path)
        return false;
    std::string lowered = LowerCopy(path);
    // The extension may appear anywhere in the name, not only at its end.
    if (lowered.find(".fnt") == std::string::npos)
        return false;
    const std::string pathText(path);
    // The folder keeps its trailing backslash, so page names are appended to it directly; a path
    // without a backslash gives an empty folder.
    const size_t slash = pathText.rfind('\\');
    const std::string folder = slash == std::string::npos ? std::string() : pathText.substr(0, slash + 1);

    FileStream* stream = FileOpen(path, "rb");
    if (!stream)
        return false;
    const bool parsed = ParseBMFont(stream->data, size_t(stream->size), folder, data);
    FileClose(stream);
    if (!parsed)
        return false;
    // Pages are cleared only after a successful parse, then one image is loaded for each path in
    // order.
    data.pages.clear();
    for (const std::string& pagePath : data.pagePaths)
        data.pages.push_back(LoadPage(pagePath));
    return true;
}
