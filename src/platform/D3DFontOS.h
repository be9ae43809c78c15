#pragma once
#include "core/Rect.h"
#include "platform/BMFont.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sys {
class FontFace;
class FontRegistry;
class Texture;
} // namespace sys

struct TextItem;

// Font row flags.
enum FontFlags : int {
    FONT_BOLD = 1,
    FONT_ITALIC = 2,
    FONT_SHADOW = 8,
    FONT_STROKE = 0x10,
};

// One font of the font table: a scalable face drawn as glyph masks, or a bitmap font whose glyphs are
// copied from its page images. Both draw one line of 1252 text and skip a byte they have no glyph for,
// with no advance, the same way when measuring.
class CD3DFontOS {
public:
    // A path containing ".fnt" is a bitmap font read from the packs; anything else is the face of that
    // family (registered or installed) with an em square of `points` at 96 pixels per inch.
    CD3DFontOS(sys::FontRegistry& registry, const char* face, const char* path, int points, int flags);
    // A face made elsewhere (the tests' fixed-advance face).
    CD3DFontOS(std::unique_ptr<sys::FontFace> face, int flags);
    explicit CD3DFontOS(BMFontData bitmap, int flags = 0);
    virtual ~CD3DFontOS();
    CD3DFontOS(const CD3DFontOS&) = delete;
    CD3DFontOS& operator=(const CD3DFontOS&) = delete;

    // Draws the item's text at the top-left corner of its rectangle in the item's colour.
    virtual void DrawText(const TextItem& item);
    // Width and height of one line; 0 by 0 for a font that could not be made.
    virtual void MeasureText(std::string_view text, SIZE& size);
    // The software device needs no batch of a font's pass, and a lost device takes nothing from a
    // font: the four calls keep the bracket the callers make.
    virtual void Begin() {}
    virtual void End() {}
    virtual void OnResetDevice() {}
    virtual void OnLostDevice() {}

    // False for a face that could not be created or a bitmap font that could not be read.
    bool IsLoaded() const;
    int Flags() const { return m_flags; }
    const sys::FontFace* Face() const { return m_face.get(); }

private:
    // The coverage of a whole line of a face, kept for the last text drawn: a shadow or stroke draws the
    // same line up to 65 times, and one mask per line costs the device far less than one per glyph.
    struct LineMask {
        std::string text;
        bool valid = false;
        int left = 0; // from the line box's top-left corner to the mask's
        int top = 0;
        int width = 0;
        int height = 0;
        int pitch = 0; // whole 32-bit words, as the device composites them without a copy
        std::vector<uint8_t> alpha;
    };

    // The image of a bitmap line (its part that lies on the screen), kept while it is drawn again: a
    // still screen's text then costs the drawing device a comparison instead of a new image a frame.
    struct BitmapLine {
        std::string text;
        int spanLeft = 0; // the part of the line the image holds
        int spanTop = 0;
        int width = 0;
        int height = 0;
        std::unique_ptr<sys::Texture> image;
    };
    static constexpr size_t kKeptBitmapLines = 32;

    bool ComposeLine(std::string_view text);
    void DrawBitmapText(const TextItem& item);
    const sys::Texture& BitmapLineImage(std::string_view text, int spanLeft, int spanTop, int width,
                                        int height);
    void MeasureBitmapText(std::string_view text, SIZE& size) const;

    BMFontData m_bitmap;
    std::unique_ptr<sys::FontFace> m_face;
    LineMask m_line;
    std::vector<BitmapLine> m_bitmapLines; // the last drawn first
    int m_flags = 0;
};

// -MulDiv(points, 96, 72) is the character height that is asked of a face: its em square in pixels.
int EmPixelsForPoints(int points);
