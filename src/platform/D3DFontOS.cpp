#include "platform/D3DFontOS.h"

#include "core/StringUtil.h"
#include "platform/RenderDevice.h"
#include "platform/TextItem.h"
#include "sys/FontFace.h"
#include "sys/FontRegistry.h"
#include "sys/Texture.h"

#include <algorithm>
#include <string>

namespace {

// The virtual screen: a bitmap line is only composed where it can be seen.
constexpr int kScreenWidth = 1366;
constexpr int kScreenHeight = 768;

bool IsBitmapFontPath(const char* path) {
    return path && LowerCopy(path).find(".fnt") != std::string::npos;
}

// Copies the part of one glyph that lies on its page into the line image, whose top-left pixel is
// (spanLeft, spanTop) of the whole line.
void CopyGlyph(const BMFontChar& glyph, const sys::Image& page, int penX, int top, uint32_t* line,
               int lineWidth, int lineHeight, int spanLeft, int spanTop) {
    const int width = std::min<int>(glyph.width, page.width - int(glyph.x));
    const int height = std::min<int>(glyph.height, page.height - int(glyph.y));
    const int firstCol = std::max(0, spanLeft - penX);
    const int lastCol = std::min(width, spanLeft + lineWidth - penX);
    const int firstRow = std::max(0, spanTop - top);
    const int lastRow = std::min(height, spanTop + lineHeight - top);
    if (firstCol >= lastCol)
        return;
    for (int row = firstRow; row < lastRow; ++row) {
        const uint32_t* source = page.pixels.data() + size_t(glyph.y + row) * page.width + glyph.x;
        uint32_t* dest = line + size_t(top + row - spanTop) * lineWidth + (penX + firstCol - spanLeft);
        std::copy(source + firstCol, source + lastCol, dest);
    }
}

} // namespace

int EmPixelsForPoints(int points) {
    // MulDiv rounds half away from zero.
    const long long scaled = static_cast<long long>(points) * 96;
    const long long rounded = scaled >= 0 ? (scaled + 36) / 72 : (scaled - 36) / 72;
    return static_cast<int>(std::clamp<long long>(rounded, -0x7FFFFFFF, 0x7FFFFFFF));
}

CD3DFontOS::CD3DFontOS(sys::FontRegistry& registry, const char* face, const char* path, int points, int flags)
    : m_flags(flags) {
    if (IsBitmapFontPath(path)) {
        LoadBMFont(path, m_bitmap);
        return;
    }
    m_face = registry.CreateFace(face ? face : "", EmPixelsForPoints(points), (flags & FONT_BOLD) != 0,
                                 (flags & FONT_ITALIC) != 0);
}

CD3DFontOS::CD3DFontOS(std::unique_ptr<sys::FontFace> face, int flags)
    : m_face(std::move(face)), m_flags(flags) {}

CD3DFontOS::CD3DFontOS(BMFontData bitmap, int flags) : m_bitmap(std::move(bitmap)), m_flags(flags) {}

CD3DFontOS::~CD3DFontOS() = default;

bool CD3DFontOS::IsLoaded() const {
    return m_face != nullptr || m_bitmap.loaded;
}

void CD3DFontOS::MeasureText(std::string_view text, SIZE& size) {
    size = SIZE{};
    if (m_face) {
        const sys::TextExtent extent = m_face->Measure(text);
        size.cx = extent.width;
        size.cy = extent.height;
    } else if (m_bitmap.loaded) {
        MeasureBitmapText(text, size);
    }
}

void CD3DFontOS::MeasureBitmapText(std::string_view text, SIZE& size) const {
    int width = 0;
    int height = 0;
    for (char c : text) {
        const BMFontChar* glyph = m_bitmap.Glyph(uint8_t(c));
        if (!glyph)
            continue;
        width += m_bitmap.Advance(*glyph);
        height = std::max(height, glyph->yoffset + m_bitmap.outline + glyph->height);
    }
    size.cx = std::max(width, 0);
    size.cy = height;
}

void CD3DFontOS::DrawText(const TextItem& item) {
    if (!g_pRenderDevice || (item.colour >> 24) == 0)
        return;
    if (m_bitmap.loaded) {
        DrawBitmapText(item);
        return;
    }
    if (!m_face)
        return;
    m_face->DrawGlyphs(item.text, item.rect.left, item.rect.top,
                       [&](const sys::GlyphMask& glyph, int x, int y) {
                           g_pRenderDevice->DrawAlphaMask(glyph.alpha, glyph.width, glyph.height, glyph.pitch,
                                                          x, y, item.colour);
                       });
}

// The line is composed into an image of its own, each glyph cut to its page and to the line, and drawn
// once modulated by the colour. The image lives only for this call: nothing builds up between frames.
void CD3DFontOS::DrawBitmapText(const TextItem& item) {
    SIZE size;
    MeasureBitmapText(item.text, size);
    const int left = item.rect.left;
    const int top = item.rect.top;
    const int spanLeft = std::max(0, -left);
    const int spanTop = std::max(0, -top);
    const int spanRight = std::min<long long>(size.cx, static_cast<long long>(kScreenWidth) - left);
    const int spanBottom = std::min<long long>(size.cy, static_cast<long long>(kScreenHeight) - top);
    if (spanRight <= spanLeft || spanBottom <= spanTop)
        return;
    const int lineWidth = spanRight - spanLeft;
    const int lineHeight = spanBottom - spanTop;

    sys::Texture line(lineWidth, lineHeight, sys::PixelFormat::A8R8G8B8);
    uint32_t* pixels = line.LockPixels();
    int penX = 0;
    for (char c : item.text) {
        const BMFontChar* glyph = m_bitmap.Glyph(uint8_t(c));
        if (!glyph)
            continue;
        if (glyph->page < m_bitmap.pages.size() && !m_bitmap.pages[glyph->page].pixels.empty())
            CopyGlyph(*glyph, m_bitmap.pages[glyph->page], penX, glyph->yoffset + m_bitmap.outline, pixels,
                      lineWidth, lineHeight, spanLeft, spanTop);
        penX += m_bitmap.Advance(*glyph);
    }
    line.UnlockPixels();

    TextureRecord record;
    record.name = "bitmap text";
    record.texture = &line;
    record.format = TextureFormat::A8R8G8B8;
    record.width = int16_t(lineWidth);
    record.height = int16_t(lineHeight);
    g_pRenderDevice->DrawTexture(record, Affine2D::Translation(float(left + spanLeft), float(top + spanTop)),
                                 item.colour, BlendState::Alpha);
}
