// Text drawn through a text queue onto the software device, as a screen queues it every frame: one line
// in a plain face, one with a two-step shadow, a wrapped paragraph, and a line in a bitmap font.
#include "platform/BMFont.h"
#include "platform/DeviceRenderer.h"
#include "platform/FontManager.h"
#include "platform/TextManager.h"
#include "sys/Device.h"
#include "sys/FontRegistry.h"

#include "support/FontTestFiles.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

// The single-line benchmarks centre this in a 1166 by 40 pixel box.
constexpr const char* kLine = "The lantern flickers as you step into the hall";
constexpr const char* kParagraph =
    "Grandmother's letters spoke of a room behind the library, sealed since the winter the river froze. "
    "Find the three keys hidden in the house, and the portrait will tell you where the last one lies. "
    "Take care on the stairs: the fourth step has always been loose.";

// A bitmap font whose glyphs are 12 by 18 boxes on one page, every byte from the space up.
BMFontData BoxFont() {
    BMFontData font;
    font.loaded = true;
    font.pageCount = 1;
    sys::Image page{256, 256, sys::PixelFormat::A8R8G8B8, std::vector<uint32_t>(256 * 256, 0xC0FFFFFF)};
    font.pages.push_back(std::move(page));
    for (int byte = 32; byte < 256; ++byte) {
        BMFontChar glyph;
        glyph.id = uint32_t(byte);
        // Glyphs sit on a 16-pixel grid, sixteen to a row: byte 65 goes to (16, 64) and byte 255
        // to (240, 240), whose 12 by 14 box still ends inside the 256-pixel page.
        glyph.x = uint16_t((byte % 16) * 16);
        glyph.y = uint16_t((byte / 16) * 16);
        glyph.width = 12;
        glyph.height = 14;
        glyph.xadvance = 13;
        // Glyphs are pushed in byte order from 32, so the index stored for a byte is the byte
        // minus 32, for example 0 for the space.
        font.glyphIndex[size_t(byte)] = int32_t(font.chars.size());
        font.chars.push_back(glyph);
    }
    return font;
}

class TextWorld {
public:
    TextWorld() : device(nullptr), renderer(device) {
        const std::vector<uint8_t> bytes = fonttest::ReadFile(fonttest::kDejaVuSans);
        // The font bytes are registered first so that the two TrueType faces below can be created
        // from the family name.
        fonts.Registry().RegisterFont(bytes.data(), bytes.size());
        // The three faces are appended in this order, and the benchmarks pass 0, 1 and 2 to Frame
        // to select them.
        fonts.AppendFont(std::make_unique<CD3DFont>(fonts.Registry(), "DejaVu Sans", "sans.ttf", 16, 0), 0, 1,
                         0);
        fonts.AppendFont(
            std::make_unique<CD3DFont>(fonts.Registry(), "DejaVu Sans", "sans.ttf", 16, FONT_SHADOW),
            FONT_SHADOW, 2, 0x80000000);
        fonts.AppendFont(std::make_unique<CD3DFont>(BoxFont()), 0, 1, 0);
        // Cleared once only: every iteration draws over what the previous ones left.
        device.Clear(0xFF204060);
    }

    // Queues one entry and draws it at once, so each call measures a full queue-and-draw cycle for
    // a single text.
    void Frame(int font, const char* text, RECT rect, int format) {
        queue.AddText(font, rect, 0xF0FFFFFF, text, 255, format);
        queue.Draw();
    }

    // Declared before renderer, so it is constructed first and is ready when renderer is built
    // from it.
    sys::Device device;
    CDeviceRenderer renderer;
    CFontManager fonts;
    CTextManager queue;
};

void BM_TextLine(benchmark::State& state) {
    TextWorld world;
    for (auto _ : state)
        world.Frame(0, kLine, RECT{100, 300, 1266, 340}, TEXT_CENTER);
}
BENCHMARK(BM_TextLine)->Unit(benchmark::kMicrosecond);

void BM_TextLineWithShadow(benchmark::State& state) {
    TextWorld world;
    for (auto _ : state)
        world.Frame(1, kLine, RECT{100, 300, 1266, 340}, TEXT_CENTER);
}
BENCHMARK(BM_TextLineWithShadow)->Unit(benchmark::kMicrosecond);

// Uses the shadow face, font 1, and a 500 by 400 box, so the paragraph wraps over several lines,
// centred both ways.
void BM_TextParagraphWrapped(benchmark::State& state) {
    TextWorld world;
    for (auto _ : state)
        world.Frame(1, kParagraph, RECT{400, 200, 900, 600}, TEXT_CENTER | TEXT_VCENTER);
}
BENCHMARK(BM_TextParagraphWrapped)->Unit(benchmark::kMicrosecond);

void BM_BitmapTextLine(benchmark::State& state) {
    TextWorld world;
    for (auto _ : state)
        world.Frame(2, kLine, RECT{100, 300, 1266, 340}, TEXT_CENTER);
}
BENCHMARK(BM_BitmapTextLine)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
