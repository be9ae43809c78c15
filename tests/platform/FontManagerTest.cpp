/*
 * Checks CFontManager end to end. It reads the tab-separated font table from the text pack, with
 * row inheritance, defaults and colour clamping, and it registers font files from the data folder
 * and finds them by family name. Drawing goes through FontTestDevice and covers the glyph-by-glyph
 * path for long lines, shadow and stroke copies, item alpha, boxes at the ends of the int range,
 * underscores and font indexes outside the table. FontWorld builds the packs before a manager is
 * constructed, and several tests append fixed-metric faces with AppendFont instead of reading a
 * table.
 */
#include "platform/FontManager.h"
#include "FontTestDevice.h"
#include "core/FileCache.h"
#include "core/PathResolver.h"
#include "platform/TextItem.h"
#include "sys/FontFaceFixed.h"
#include "sys/FontRegistry.h"

#include "support/FontTestFiles.h"
#include "support/PackWriter.h"
#include "support/TestGameFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// This header row names all ten columns a table row may fill.
constexpr const char* kHeader = "face\tsize\tstyle\teffect\tfile\teffect size\talpha\tred\tgreen\tblue\n";

// A game folder whose packs hold the font table and any font files, opened as the game opens them.
struct FontWorld {
    // The table goes to text\font.txt in text.pak; the font files go to a second pack, which is
    // empty by default.
    explicit FontWorld(const std::string& table, PackWriter fonts = PackWriter()) {
        folder.AddPack("text.pak", PackWriter().Add("text\\font.txt", table));
        folder.AddPack("interface.pak", fonts);
        cache.LoadPacks();
    }
    TestGameFolder folder;
    CFileCache cache;
};

// Every item gets a 1024 by 768 box from its origin, and font index and alpha are narrowed to
// int16_t.
TextItem Item(int font, const char* text, int x, int y, uint32_t colour = 0xFFFFFFFF, int alpha = 255) {
    TextItem item;
    item.text = text;
    item.rect = RECT{x, y, x + 1024, y + 768};
    item.font = int16_t(font);
    item.colour = colour;
    item.alpha = int16_t(alpha);
    return item;
}

std::unique_ptr<CD3DFont> FixedFont(int advance = 10, int height = 20) {
    return std::make_unique<CD3DFont>(std::make_unique<sys::FontFaceFixed>(advance, height), 0);
}

TEST(FontTable, RowsInheritTheirFirstFiveFieldsAndDefaultTheRest) {
    // "end" stops the reading, so the "Never Read" row never becomes a fourth font.
    FontWorld world(std::string(kHeader) + "Liberation Sans\t12\tbold\tshadow\tarial.ttf\t2\n"
                                           "DejaVu Serif\t10\tItalic\tStroke\tserif.ttf\t3\t300\t-5\t64\t7\n"
                                           "Liberation Mono\t14\n"
                                           "end\n"
                                           "Never Read\t9\n");
    CFontManager fonts;
    ASSERT_EQ(fonts.GetFontCount(), 3);

    const FontEntry* shadow = fonts.GetFontEntry(0);
    EXPECT_EQ(shadow->flags, FONT_BOLD | FONT_SHADOW);
    EXPECT_EQ(shadow->effectSize, 2);
    // No colour columns are given, so the default effect colour 0x80000000 applies.
    EXPECT_EQ(shadow->effectColour, 0x80000000u);

    const FontEntry* stroke = fonts.GetFontEntry(1);
    EXPECT_EQ(stroke->flags, FONT_ITALIC | FONT_STROKE);
    EXPECT_EQ(stroke->effectSize, 3);
    // Worked: alpha 300 becomes 0xFF, red -5 becomes 0, green 64 is 0x40 and blue 7 is 0x07,
    // giving 0xFF004007.
    EXPECT_EQ(stroke->effectColour, 0xFF004007u) << "components are clamped to 0..255";

    // Style, effect and file come from the row above; size and colour fall back to their defaults.
    const FontEntry* inherited = fonts.GetFontEntry(2);
    EXPECT_EQ(inherited->flags, FONT_ITALIC | FONT_STROKE);
    EXPECT_EQ(inherited->effectSize, 1);
    EXPECT_EQ(inherited->effectColour, 0x80000000u);
    ASSERT_NE(inherited->font->Face(), nullptr);
    EXPECT_EQ(inherited->font->Face()->FamilyName(), "Liberation Mono");

    // 12 points at 96 pixels per inch is an em of 16 pixels, bold.
    sys::FontRegistry registry;
    std::unique_ptr<sys::FontFace> expected = registry.CreateFace("Liberation Sans", 16, true, false);
    SIZE measured;
    fonts.MeasureText(0, "Hamburgefonts", measured);
    EXPECT_EQ(measured.cx, expected->Measure("Hamburgefonts").width);
    EXPECT_EQ(measured.cy, expected->Ascent() + expected->Descent());
    // A 15-pixel face measures differently, so the 16 above comes from the conversion and not from
    // a near size.
    EXPECT_NE(measured.cx,
              registry.CreateFace("Liberation Sans", 15, true, false)->Measure("Hamburgefonts").width);
}

TEST(FontTable, AFirstRowWithoutFieldsGetsDefaultsAndAFontThatMeasuresNothing) {
    FontWorld world(std::string(kHeader) + "Liberation Sans\n");
    CFontManager fonts;
    ASSERT_EQ(fonts.GetFontCount(), 1);
    const FontEntry* entry = fonts.GetFontEntry(0);
    EXPECT_EQ(entry->flags, 0);
    EXPECT_EQ(entry->effectSize, 1);
    // A row without a size still takes its slot, but no face is made.
    EXPECT_FALSE(entry->font->IsLoaded()) << "no size: no face";

    FontTestDevice device;
    SIZE size{7, 7};
    // The 7 by 7 preset is overwritten with zero, not left as it was.
    fonts.MeasureText(0, "text", size);
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 0);
    fonts.DrawText(Item(0, "text", 10, 10));
    EXPECT_TRUE(device.draws.empty());
}

TEST(FontTable, MissingTableLeavesNoFonts) {
    TestGameFolder folder;
    CFileCache cache;
    CFontManager fonts;
    EXPECT_EQ(fonts.GetFontCount(), 0);
    // The constructor installs itself as the global manager even when there is no table.
    EXPECT_EQ(g_pFontManager, &fonts);
}

TEST(FontTable, FontsOfTheDataFolderAreRegisteredAndFoundByName) {
    // A family no installed font has: only the registration can find it.
    std::vector<uint8_t> face =
        fonttest::Renamed(fonttest::ReadFile(fonttest::kDejaVuSans), "DejaVu", "Memfnt");
    ASSERT_FALSE(face.empty());
    FontWorld world(std::string(kHeader) + "Memfnt Sans\t30\tnone\tnone\tmemfnt.ttf\n",
                    PackWriter().Add("interface\\fonts\\memfnt.ttf", face));
    CFontManager fonts;
    ASSERT_EQ(fonts.GetFontCount(), 1);
    const sys::FontFace* loaded = fonts.GetFontEntry(0)->font->Face();
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->IsSubstitute());
    EXPECT_EQ(loaded->FamilyName(), "Memfnt Sans");

    SIZE size;
    fonts.MeasureText(0, "I&I", size);
    SIZE single;
    fonts.MeasureText(0, "II", single);
    // A wider "I&I" shows that the ampersand is measured as text, not dropped as a marker.
    EXPECT_GT(size.cx, single.cx) << "the ampersand is a character of its own";
    EXPECT_EQ(size.cy, loaded->Ascent() + loaded->Descent());

    // A white "I" on black: its stem is lit, the target beside and below the line box stays black.
    FontTestDevice device;
    fonts.DrawText(Item(0, "I", 100, 200));
    SIZE box;
    fonts.MeasureText(0, "I", box);
    int lit = 0;
    for (int y = 200; y < 200 + box.cy; ++y)
        for (int x = 100; x < 100 + box.cx; ++x)
            lit += device.Rgb(x, y) == 0xFFFFFF;
    EXPECT_GT(lit, box.cy / 2) << "a full-ink stem of at least half the line";
    // The rows just above and just below the line box stay black from 10 pixels left of it to 10
    // pixels right of it.
    for (int x = 90; x < 100 + box.cx + 10; ++x) {
        EXPECT_EQ(device.Rgb(x, 199), 0u);
        EXPECT_EQ(device.Rgb(x, 200 + box.cy), 0u);
    }
}

TEST(FontText, ALineTooLongForOneMaskIsDrawnGlyphByGlyph) {
    CFontManager fonts;
    fonts.AppendFont(FixedFont(), 0, 1, 0);
    FontTestDevice device;
    const std::string text = "ab" + std::string(6000, 'x');
    fonts.DrawText(Item(0, text.c_str(), -10, 10));
    EXPECT_EQ(device.draws.size(), text.size());
    // Starting at x -10, the second glyph covers x 0..9 and rows 10..29, so (5, 15) is lit and so
    // is the last row, 29, at the far right.
    EXPECT_EQ(device.Rgb(5, 15), 0xFFFFFFu) << "the second glyph";
    EXPECT_EQ(device.Rgb(1365, 29), 0xFFFFFFu);
}

TEST(FontEffects, ShadowAndStrokeCopiesLieAroundTheMainDraw) {
    struct Case {
        int flags;
        std::vector<std::pair<int, int>> offsets; // effect copies, then the main draw at (0, 0)
    };
    const Case cases[] = {
        {FONT_SHADOW, {{1, 0}, {0, 1}, {1, 1}, {2, 0}, {0, 2}, {2, 2}, {0, 0}}},
        {FONT_STROKE, {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}, {-2, -2}, {-2, 2}, {2, -2}, {2, 2}, {0, 0}}},
        {0, {{0, 0}}},
    };
    for (const Case& c : cases) {
        TestGameFolder folder;
        CFontManager fonts;
        fonts.AppendFont(FixedFont(), c.flags, 2, 0x80102030);
        FontTestDevice device;
        fonts.DrawText(Item(0, "A", 50, 60, 0xFFFFFFFF));
        ASSERT_EQ(device.draws.size(), c.offsets.size()) << c.flags;
        for (size_t i = 0; i < c.offsets.size(); ++i) {
            EXPECT_EQ(device.draws[i].x, 50 + c.offsets[i].first) << c.flags << " draw " << i;
            EXPECT_EQ(device.draws[i].y, 60 + c.offsets[i].second) << c.flags << " draw " << i;
            // The copies use the effect colour; only the last, main draw uses the item colour.
            EXPECT_EQ(device.draws[i].argb, i + 1 < c.offsets.size() ? 0x80102030u : 0xFFFFFFFFu);
        }
    }
}

// Text boxes come from object rectangles in the data, which may lie anywhere in the int range: the layout
// and the effect copies stay in range (no overflow) and draw nothing on the screen.
TEST(FontText, BoxesAtTheEndsOfTheIntRangeDrawNothing) {
    // Boxes spanning the whole range, touching INT32_MAX and touching INT32_MIN, each laid out
    // with three alignments.
    const RECT boxes[] = {
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
        {INT32_MAX - 5, INT32_MAX - 5, INT32_MAX, INT32_MAX},
        {INT32_MIN, INT32_MIN, INT32_MIN + 3, INT32_MIN + 3},
    };
    CFontManager fonts;
    fonts.AppendFont(FixedFont(), FONT_STROKE, 3, 0x80102030);
    FontTestDevice device;
    for (const RECT& box : boxes)
        for (int format : {0, TEXT_CENTER | TEXT_VCENTER, TEXT_RIGHT | TEXT_BOTTOM}) {
            TextItem item = Item(0, "words that wrap over lines", 0, 0);
            item.rect = box;
            item.format = format;
            fonts.DrawTextWrapped(item);
        }
    for (const auto& draw : device.draws)
        EXPECT_TRUE(draw.x > 1366 || draw.x < -1000000 || draw.y > 768 || draw.y < -1000000)
            << draw.x << "," << draw.y;
}

TEST(FontEffects, ItemAlphaScalesTextAndEffectAlike) {
    struct Case {
        int alpha;
        uint32_t effect;
        uint32_t main;
    };
    const Case cases[] = {
        {255, 0x80000000, 0xFFFFFFFF},
        {128, 0x40000000, 0x80FFFFFF}, // 128 * 128 / 255 = 64: no further division by the copies
        {0, 0x00000000, 0x00FFFFFF},
        {400, 0x80000000, 0xFFFFFFFF}, // out of range: full
    };
    for (const Case& c : cases) {
        TestGameFolder folder;
        CFontManager fonts;
        fonts.AppendFont(FixedFont(), FONT_STROKE, 2, 0x80000000);
        FontTestDevice device;
        fonts.DrawText(Item(0, "A", 50, 60, 0xFFFFFFFF, c.alpha));
        if (c.alpha == 0) {
            // Zero alpha produces no draws at all, not invisible ones.
            EXPECT_TRUE(device.draws.empty());
            continue;
        }
        ASSERT_EQ(device.draws.size(), 9u) << c.alpha;
        EXPECT_EQ(device.draws.front().argb, c.effect) << c.alpha;
        EXPECT_EQ(device.draws.back().argb, c.main) << c.alpha;
    }
}

TEST(FontText, UnderscoresAreSpacesAndAnIndexOutsideTheTableDrawsNothing) {
    TestGameFolder folder;
    CFontManager fonts;
    fonts.AppendFont(FixedFont(), 0, 1, 0);
    FontTestDevice device;

    fonts.DrawText(Item(0, "a_b", 10, 10));
    // With a 10-pixel advance, 'a' covers x 10..19, the underscore 20..29 and 'b' 30..39.
    EXPECT_EQ(device.Rgb(15, 15), 0xFFFFFFu);
    EXPECT_EQ(device.Rgb(25, 15), 0u) << "the underscore is a space, which has no ink";
    EXPECT_EQ(device.Rgb(35, 15), 0xFFFFFFu);
    SIZE size;
    fonts.MeasureText(0, "a_b", size);
    EXPECT_EQ(size.cx, 30);

    device.draws.clear();
    // Only index 0 exists, so -1, 1, 10 and 0xFFFF all fall outside the table.
    for (int index : {-1, 1, 10, 0xFFFF}) {
        fonts.DrawText(Item(index, "text", 10, 10));
        SIZE size{5, 5};
        fonts.MeasureText(index, "text", size);
        EXPECT_EQ(size.cx, 0) << index;
        EXPECT_EQ(size.cy, 0) << index;
        EXPECT_EQ(fonts.DrawTextWrapped(Item(index, "text", 10, 10)), 0) << index;
    }
    EXPECT_TRUE(device.draws.empty());
}

} // namespace

namespace {

// The sample game brings its fonts in its data folder: every face row finds the face it names there.
TEST(FontTable, SampleGameFontsComeFromItsDataFolder) {
    // The game folder is swapped to the sample game and set back at the end, so later tests see
    // the previous folder.
    const std::string previous = GetGameFolder();
    SetGameFolder(SAMPLE_GAME_DIR);
    {
        CFileCache cache;
        ASSERT_GT(cache.LoadPacks(), 0);
        CFontManager fonts;
        // The sample table has 11 rows, and its data folder registers 4 fonts, used by the first
        // four rows without substitutes.
        ASSERT_EQ(fonts.GetFontCount(), 11);
        const std::vector<sys::FontDescription> registered = fonts.Registry().RegisteredFonts();
        EXPECT_EQ(registered.size(), 4u);
        for (int index = 0; index < 4; ++index) {
            const sys::FontFace* face = fonts.GetFontEntry(index)->font->Face();
            ASSERT_NE(face, nullptr) << index;
            EXPECT_FALSE(face->IsSubstitute()) << index;
        }
        // The title row is a bitmap font the generator renders.
        EXPECT_EQ(fonts.GetFontEntry(4)->font->Face(), nullptr);
        EXPECT_TRUE(fonts.GetFontEntry(4)->font->IsLoaded());
        FontTestDevice device;
        fonts.DrawTextWrapped(Item(4, "Paused", 0, 300));
        EXPECT_FALSE(device.draws.empty());
    }
    SetGameFolder(previous);
}

} // namespace
