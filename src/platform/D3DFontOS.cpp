/*
 * Draws and measures one line of 1252 text with either a scalable face or a bitmap font, chosen
 * once in the constructor. A path containing ".fnt" loads a bitmap font whose every page must
 * read; otherwise, or when that fails, the face is created. DrawText sends bitmap fonts to
 * DrawBitmapText, which builds an ARGB image of the line's on-screen part and caches up to 32 of
 * them, most recently drawn first. Faces compose a whole-line coverage mask kept for the last
 * text, or draw glyph by glyph when the mask would be too large.
 */
#include "platform/D3DFontOS.h"

#include "core/DebugLog.h"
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
// A line mask of more pixels than this (a text far wider than the screen) is not built.
constexpr long long kMaxLineMaskPixels = 4096LL * 256;

// The match is on the lowercased path and anywhere in it, so "Fonts\Title.FNT" counts as a bitmap
// font.
bool IsBitmapFontPath(const char* path) {
    return path && LowerCopy(path).find(".fnt") != std::string::npos;
}

// True for a font with no pages at all; a page that failed to load is left with no pixels.
bool AllPagesRead(const BMFontData& font) {
    return std::none_of(font.pages.begin(), font.pages.end(),
                        [](const sys::Image& page) { return page.pixels.empty(); });
}

// Copies the part of one glyph that lies on its page into the line image, whose top-left pixel is
// (spanLeft, spanTop) of the whole line.
void CopyGlyph(const BMFontChar& glyph, const sys::Image& page, int penX, int top, uint32_t* line,
               int lineWidth, int lineHeight, int spanLeft, int spanTop) {
    // Glyph width and height are cut to the page. A glyph 10 wide at x 250 on a 256-wide page
    // keeps 6 columns.
    const int width = std::min<int>(glyph.width, page.width - int(glyph.x));
    const int height = std::min<int>(glyph.height, page.height - int(glyph.y));
    // Columns and rows are then cut to the span. With penX 15, spanLeft 0 and lineWidth 20,
    // columns 0..5 are copied. A negative range ends the call, or runs the row loop zero times.
    const int firstCol = std::max(0, spanLeft - penX);
    const int lastCol = std::min(width, spanLeft + lineWidth - penX);
    const int firstRow = std::max(0, spanTop - top);
    const int lastRow = std::min(height, spanTop + lineHeight - top);
    if (firstCol >= lastCol)
        return;
    for (int row = firstRow; row < lastRow; ++row) {
        const uint32_t* source = page.pixels.data() + size_t(glyph.y + row) * page.width + glyph.x;
        // The destination row and column are relative to the span's top-left, not to the whole
        // line.
        uint32_t* dest = line + size_t(top + row - spanTop) * lineWidth + (penX + firstCol - spanLeft);
        std::copy(source + firstCol, source + lastCol, dest);
    }
}

} // namespace

// The arithmetic rounds like MulDiv: 11 points is 1056, (1056+36)/72 = 15, and -11 gives -15
// because division truncates toward zero. The clamp is there because points near INT_MAX scale
// past the int range.
int EmPixelsForPoints(int points) {
    // MulDiv rounds half away from zero.
    const long long scaled = static_cast<long long>(points) * 96;
    const long long rounded = scaled >= 0 ? (scaled + 36) / 72 : (scaled - 36) / 72;
    return static_cast<int>(std::clamp<long long>(rounded, -0x7FFFFFFF, 0x7FFFFFFF));
}

CD3DFontOS::CD3DFontOS(sys::FontRegistry& registry, const char* face, const char* path, int points, int flags)
    : m_flags(flags) {
    if (IsBitmapFontPath(path)) {
        // If the load fails, the font goes on to be created as a face.
        if (LoadBMFont(path, m_bitmap) && AllPagesRead(m_bitmap))
            return;
        // Without its file or a page, every text of the font would be invisible, messages included:
        // the row's face (or the system's fallback for it) draws them instead.
        LogFailure("font - the bitmap font %s cannot be read: its texts use a system face", path);
        // LoadBMFont may already have set loaded while a page is empty. The reset clears it so
        // DrawText and IsLoaded do not take the bitmap path.
        m_bitmap = BMFontData();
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
    // Cleared first, so a font with neither a face nor a bitmap reports 0 by 0.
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
    // Each glyph adds xadvance + 2*outline + both paddings. For xadvance 8, outline 1 and paddings
    // 1 and 1, two glyphs measure 24. The height is the lowest glyph bottom, counted from the top
    // at outline.
    for (char c : text) {
        const BMFontChar* glyph = m_bitmap.Glyph(uint8_t(c));
        if (!glyph)
            continue;
        width += m_bitmap.Advance(*glyph);
        height = std::max(height, glyph->yoffset + m_bitmap.outline + glyph->height);
    }
    // Negative advances could make the sum negative; it is clamped to 0.
    size.cx = std::max(width, 0);
    size.cy = height;
}

void CD3DFontOS::DrawText(const TextItem& item) {
    // A colour with alpha 0 draws nothing. A loaded bitmap font is always preferred over the face.
    if (!g_pRenderDevice || (item.colour >> 24) == 0)
        return;
    if (m_bitmap.loaded) {
        DrawBitmapText(item);
        return;
    }
    if (!m_face)
        return;
    if (ComposeLine(item.text)) {
        // A text with no ink composes to width 0 and is not handed to the device.
        if (m_line.width > 0)
            g_pRenderDevice->DrawAlphaMask(m_line.alpha.data(), m_line.width, m_line.height, m_line.pitch,
                                           item.rect.left + m_line.left, item.rect.top + m_line.top,
                                           item.colour);
        return;
    }
    m_face->DrawGlyphs(item.text, item.rect.left, item.rect.top,
                       [&](const sys::GlyphMask& glyph, int x, int y) {
                           g_pRenderDevice->DrawAlphaMask(glyph.alpha, glyph.width, glyph.height, glyph.pitch,
                                                          x, y, item.colour);
                       });
}

// Overlapping glyphs combine as two coverage masks drawn one over the other would. False for a line too
// large to hold as one mask: it is then drawn glyph by glyph.
bool CD3DFontOS::ComposeLine(std::string_view text) {
    // The cache key is the text alone, because the mask is kept relative to the line box and the
    // item's position is added when drawing.
    if (m_line.valid && m_line.text == text)
        return true;
    // Marked invalid first, so a line rejected as too large is measured again on its next draw.
    m_line.valid = false;
    int left = 0, top = 0, right = 0, bottom = 0;
    bool inked = false;
    // First pass: the union of all glyph boxes, with the line placed at the origin.
    m_face->DrawGlyphs(text, 0, 0, [&](const sys::GlyphMask& glyph, int x, int y) {
        left = inked ? std::min(left, x) : x;
        top = inked ? std::min(top, y) : y;
        right = inked ? std::max(right, x + glyph.width) : x + glyph.width;
        bottom = inked ? std::max(bottom, y + glyph.height) : y + glyph.height;
        inked = true;
    });
    const long long area = static_cast<long long>(right - left) * (bottom - top);
    // For example, a 5000 by 300 box (1,500,000 pixels) exceeds 1,048,576 and is drawn glyph by
    // glyph.
    if (area > kMaxLineMaskPixels)
        return false;
    m_line.text.assign(text);
    m_line.left = left;
    m_line.top = top;
    m_line.width = right - left;
    m_line.height = bottom - top;
    // The pitch rounds up to a multiple of 4: width 13 gets pitch 16.
    m_line.pitch = (m_line.width + 3) & ~3;
    m_line.alpha.assign(size_t(m_line.pitch) * size_t(m_line.height), 0);
    // Second pass: shifted by -left and -top, so the box's corner lands on the mask's first pixel.
    m_face->DrawGlyphs(text, -left, -top, [&](const sys::GlyphMask& glyph, int x, int y) {
        for (int row = 0; row < glyph.height; ++row) {
            const uint8_t* source = glyph.alpha + size_t(row) * glyph.pitch;
            uint8_t* dest = m_line.alpha.data() + size_t(y + row) * m_line.pitch + x;
            // The blend is a + b - ab/255. Two coverages of 128 give 128+128-64 = 192; 255 stays
            // 255, and 0 leaves the other coverage unchanged.
            for (int col = 0; col < glyph.width; ++col)
                dest[col] = uint8_t(dest[col] + source[col] - dest[col] * source[col] / 255);
        }
    });
    m_line.valid = true;
    return true;
}

// The line is composed into an image of its own, each glyph cut to its page and to the line, and drawn
// once modulated by the colour. The images of the last lines drawn are kept for when they come again.
void CD3DFontOS::DrawBitmapText(const TextItem& item) {
    SIZE size;
    MeasureBitmapText(item.text, size);
    const int left = item.rect.left;
    const int top = item.rect.top;
    // The span is the part of the measured line that lies on the virtual screen. Drawn at left -10
    // with width 100, it covers columns 10..100, 90 wide, and is placed at x 0.
    const int spanLeft = std::max(0, -left);
    const int spanTop = std::max(0, -top);
    // Computed in long long so that a very negative left cannot overflow the subtraction.
    const int spanRight = std::min<long long>(size.cx, static_cast<long long>(kScreenWidth) - left);
    const int spanBottom = std::min<long long>(size.cy, static_cast<long long>(kScreenHeight) - top);
    if (spanRight <= spanLeft || spanBottom <= spanTop)
        return;
    const int lineWidth = spanRight - spanLeft;
    const int lineHeight = spanBottom - spanTop;
    const sys::Texture& line = BitmapLineImage(item.text, spanLeft, spanTop, lineWidth, lineHeight);

    TextureRecord record;
    record.name = "bitmap text";
    record.texture = const_cast<sys::Texture*>(&line);
    record.format = TextureFormat::A8R8G8B8;
    // The spans are clipped to 1366 by 768, so the size fits int16_t.
    record.width = int16_t(lineWidth);
    record.height = int16_t(lineHeight);
    g_pRenderDevice->DrawTexture(record, Affine2D::Translation(float(left + spanLeft), float(top + spanTop)),
                                 item.colour, BlendState::Alpha);
}

const sys::Texture& CD3DFontOS::BitmapLineImage(std::string_view text, int spanLeft, int spanTop, int width,
                                                int height) {
    // The key includes the span and size, so the same text partly off-screen at another position
    // gets its own image.
    auto kept = std::find_if(m_bitmapLines.begin(), m_bitmapLines.end(), [&](const BitmapLine& line) {
        return line.text == text && line.spanLeft == spanLeft && line.spanTop == spanTop &&
               line.width == width && line.height == height;
    });
    if (kept != m_bitmapLines.end()) {
        // A hit moves to the front and the others keep their order, so the back is always the
        // least recently drawn.
        std::rotate(m_bitmapLines.begin(), kept, kept + 1);
        return *m_bitmapLines.front().image;
    }
    auto image = std::make_unique<sys::Texture>(width, height, sys::PixelFormat::A8R8G8B8);
    // CopyGlyph addresses these pixels with a row stride of width.
    uint32_t* pixels = image->LockPixels();
    int penX = 0;
    for (char c : text) {
        const BMFontChar* glyph = m_bitmap.Glyph(uint8_t(c));
        if (!glyph)
            continue;
        // A glyph on a missing or empty page copies nothing but still moves the pen, as in
        // measuring.
        if (glyph->page < m_bitmap.pages.size() && !m_bitmap.pages[glyph->page].pixels.empty())
            CopyGlyph(*glyph, m_bitmap.pages[glyph->page], penX, glyph->yoffset + m_bitmap.outline, pixels,
                      width, height, spanLeft, spanTop);
        penX += m_bitmap.Advance(*glyph);
    }
    image->UnlockPixels();
    // When 32 lines are kept, the least recently drawn is dropped before the new one goes in
    // front.
    if (m_bitmapLines.size() == kKeptBitmapLines)
        m_bitmapLines.pop_back();
    m_bitmapLines.insert(m_bitmapLines.begin(),
                         BitmapLine{std::string(text), spanLeft, spanTop, width, height, std::move(image)});
    return *m_bitmapLines.front().image;
}
