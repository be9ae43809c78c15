#include "support/FontTestFiles.h"
#include "sys/FontFaceFixed.h"
#include "sys/FontRegistry.h"
#include "sys/Win1252.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// A grey canvas the glyph masks are drawn into (keeping the strongest coverage), for probing ink.
struct Canvas {
    int width;
    int height;
    std::vector<uint8_t> pixels;

    Canvas(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}

    void Draw(const sys::GlyphMask& glyph, int x, int y) {
        for (int row = 0; row < glyph.height; ++row)
            for (int col = 0; col < glyph.width; ++col) {
                int px = x + col, py = y + row;
                ASSERT_TRUE(px >= 0 && px < width && py >= 0 && py < height) << "ink off the canvas";
                uint8_t& pixel = pixels[static_cast<size_t>(py) * width + px];
                pixel = std::max(pixel, glyph.alpha[row * glyph.pitch + col]);
            }
    }

    // Rows [first, last] holding ink between columns [x0, x1); first > last when there is none.
    std::pair<int, int> InkRows(int x0, int x1) const {
        int first = height, last = -1;
        for (int y = 0; y < height; ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, width); ++x)
                if (pixels[static_cast<size_t>(y) * width + x] > 64) {
                    first = std::min(first, y);
                    last = std::max(last, y);
                }
        return {first, last};
    }

    bool InkInColumns(int x0, int x1) const {
        auto rows = InkRows(x0, x1);
        return rows.first <= rows.second;
    }
};

class FontFaceDejaVu : public ::testing::Test {
protected:
    void SetUp() override {
        face = registry.CreateFace("DejaVu Sans", 16, false, false);
        ASSERT_NE(face, nullptr);
        ASSERT_EQ(face->FamilyName(), "DejaVu Sans") << "fonts-dejavu-core is not installed";
    }

    sys::FontRegistry registry;
    std::unique_ptr<sys::FontFace> face;
};

} // namespace

// Expected values worked out from the files' OS/2 tables: usWinAscent and usWinDescent over 2048 units
// per em (DejaVu Sans 1901 and 483, Liberation Sans 1854 and 434), ascent and whole line rounded.
TEST(FontFaceMetrics, LineBoxFollowsTheWindowsAscentAndDescent) {
    sys::FontRegistry registry;
    struct Case {
        const char* family;
        int em;
        int ascent;
        int descent;
    };
    for (const Case& c : {Case{"DejaVu Sans", 16, 15, 4}, Case{"DejaVu Sans", 32, 30, 7},
                          Case{"Liberation Sans", 16, 14, 4}, Case{"Liberation Sans", 40, 36, 9}}) {
        auto face = registry.CreateFace(c.family, c.em, false, false);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->Ascent(), c.ascent) << c.family << " " << c.em;
        EXPECT_EQ(face->Descent(), c.descent) << c.family << " " << c.em;
        EXPECT_EQ(face->LineHeight(), c.ascent + c.descent);
        EXPECT_EQ(face->Measure("Mg").height, face->LineHeight());
        EXPECT_EQ(face->Measure("").height, face->LineHeight());
    }
}

TEST_F(FontFaceDejaVu, MeasuresTheSumOfAdvancesAndSkipsBytesWithoutGlyph) {
    EXPECT_LT(face->Measure("iii").width, face->Measure("WWW").width);
    EXPECT_LT(face->Measure("Hello").width, face->Measure("Hello world").width);
    EXPECT_EQ(face->Measure("Hello").width,
              face->Advance('H') + face->Advance('e') + 2 * face->Advance('l') + face->Advance('o'));
    EXPECT_EQ(face->Measure("").width, 0);

    // 0x81 is undefined in 1252 and the face has no glyph for the control it stands for.
    ASSERT_EQ(face->Glyph(0x81), nullptr);
    EXPECT_EQ(face->Measure("a\x81"
                            "b")
                  .width,
              face->Measure("ab").width);
    std::vector<int> plain, withGap;
    face->DrawGlyphs("ab", 0, 0, [&](const sys::GlyphMask&, int x, int) { plain.push_back(x); });
    face->DrawGlyphs("a\x81"
                     "b",
                     0, 0, [&](const sys::GlyphMask&, int x, int) { withGap.push_back(x); });
    EXPECT_EQ(plain, withGap);
}

TEST_F(FontFaceDejaVu, GlyphsAreCachedAndStayValid) {
    const sys::GlyphMask* first = face->Glyph('a');
    ASSERT_NE(first, nullptr);
    for (int byte = 0x20; byte < 256; ++byte)
        face->Glyph(static_cast<uint8_t>(byte));
    EXPECT_EQ(face->Glyph('a'), first);
    EXPECT_EQ(face->Glyph('a')->alpha, first->alpha);
}

// "l." drawn with the line's top-left at (10, 20): the baseline lies at 20 + ascent.
TEST_F(FontFaceDejaVu, InkLiesWhereTheLineBoxPutsIt) {
    Canvas canvas(80, 60);
    face->DrawGlyphs("l.", 10, 20, [&](const sys::GlyphMask& g, int x, int y) { canvas.Draw(g, x, y); });
    int baseline = 20 + face->Ascent();
    int dotStart = 10 + face->Advance('l');

    EXPECT_FALSE(canvas.InkInColumns(0, 10));
    auto all = canvas.InkRows(0, canvas.width);
    EXPECT_GE(all.first, 20);
    EXPECT_LT(all.second, 20 + face->LineHeight());

    auto stem = canvas.InkRows(10, dotStart);
    EXPECT_LE(stem.first, baseline - 10); // an ascender reaches most of the ascent
    EXPECT_EQ(stem.second, baseline - 1); // and stands on the baseline

    auto dot = canvas.InkRows(dotStart, canvas.width);
    EXPECT_GE(dot.first, baseline - 3);
    EXPECT_EQ(dot.second, baseline - 1);
    EXPECT_FALSE(canvas.InkInColumns(dotStart + face->Advance('.') + 1, canvas.width));
}

TEST_F(FontFaceDejaVu, HighBytesFindTheir1252Characters) {
    // Euro sign: a byte that differs between 1252 and Latin-1.
    const sys::GlyphMask* euro = face->Glyph(0x80);
    ASSERT_NE(euro, nullptr);
    EXPECT_NE(euro->alpha, nullptr);
    EXPECT_GT(euro->advance, 0);

    // e-acute: the advance of 'e', standing on the same baseline, with an accent above the 'e'.
    const sys::GlyphMask* eAcute = face->Glyph(0xE9);
    const sys::GlyphMask* e = face->Glyph('e');
    ASSERT_TRUE(eAcute && e);
    EXPECT_EQ(eAcute->advance, e->advance);
    EXPECT_EQ(eAcute->top - eAcute->height, e->top - e->height);
    EXPECT_GE(eAcute->top, e->top + 3);
}

TEST_F(FontFaceDejaVu, KerningIsOptionalAndDrawingFollowsTheMeasure) {
    int unkerned = face->Advance('A') + face->Advance('V');
    EXPECT_EQ(face->Measure("AV").width, unkerned);

    face->UseKerning(true);
    int kerned = face->Measure("AV").width;
    EXPECT_LT(kerned, unkerned);

    // The third glyph's mask starts where the measure of the first two ends.
    std::vector<int> xs;
    face->DrawGlyphs("AVA", 5, 0, [&](const sys::GlyphMask&, int x, int) { xs.push_back(x); });
    ASSERT_EQ(xs.size(), 3u);
    int kerningVA = face->Measure("VA").width - face->Advance('V') - face->Advance('A');
    EXPECT_EQ(xs[2], 5 + kerned + kerningVA + face->Glyph('A')->left);
}

TEST(Win1252, MapsEveryByteBothWays) {
    struct Case {
        uint8_t byte;
        char32_t unicode;
    };
    for (const Case& c : {Case{'A', U'A'}, Case{0x80, U'\u20AC'}, Case{0x81, 0x81}, Case{0x8C, U'\u0152'},
                          Case{0x92, U'\u2019'}, Case{0x96, U'\u2013'}, Case{0x9F, U'\u0178'},
                          Case{0xA0, 0xA0}, Case{0xE9, U'\u00E9'}, Case{0xFF, U'\u00FF'}})
        EXPECT_EQ(sys::Cp1252ToUnicode(c.byte), c.unicode) << int(c.byte);
    for (int byte = 0; byte < 256; ++byte)
        EXPECT_EQ(sys::UnicodeToCp1252(sys::Cp1252ToUnicode(static_cast<uint8_t>(byte))), byte);
    EXPECT_EQ(sys::UnicodeToCp1252(U'\u4E00'), '?');
    EXPECT_EQ(sys::UnicodeToCp1252(0x85, '#'), '#'); // a C1 control that 1252 puts an ellipsis on

    EXPECT_EQ(sys::Win1252ToUtf8("Caf\xE9 \x80"), "Caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(sys::Utf8ToWin1252("Caf\xC3\xA9 \xE2\x82\xAC"), "Caf\xE9 \x80");
    // A cut sequence, a stray continuation byte and a character 1252 lacks.
    EXPECT_EQ(sys::Utf8ToWin1252("a\xC3"), "a");
    EXPECT_EQ(sys::Utf8ToWin1252("\x80z"), "z");
    EXPECT_EQ(sys::Utf8ToWin1252("\xE4\xB8\x80"), "");
}

TEST(FontFaceFixed, EveryGlyphIsABoxOfTheGivenAdvanceAndHeight) {
    sys::FontFaceFixed face(8, 12);
    EXPECT_EQ(face.LineHeight(), 12);
    struct Case {
        const char* text;
        int width;
    };
    for (const Case& c : {Case{"", 0}, Case{"ab c", 32}, Case{"a\tb", 16}, Case{"\xE9\x80", 16}}) {
        sys::TextExtent extent = face.Measure(c.text);
        EXPECT_EQ(extent.width, c.width) << c.text;
        EXPECT_EQ(extent.height, 12) << c.text;
    }

    Canvas canvas(40, 30);
    std::vector<std::pair<int, int>> at;
    face.DrawGlyphs("ab c", 3, 7, [&](const sys::GlyphMask& g, int x, int y) {
        at.emplace_back(x, y);
        canvas.Draw(g, x, y);
    });
    EXPECT_EQ(at, (std::vector<std::pair<int, int>>{{3, 7}, {11, 7}, {27, 7}}));
    EXPECT_EQ(canvas.InkRows(3, 19), std::make_pair(7, 18));
    EXPECT_FALSE(canvas.InkInColumns(19, 27)); // the space
    EXPECT_EQ(canvas.InkRows(27, 35), std::make_pair(7, 18));
    EXPECT_FALSE(canvas.InkInColumns(35, 40));
}
