/*
 * Checks reading and drawing of bitmap fonts in the binary BMF layout. A hand-laid byte buffer
 * shows how ParseBMFont reads padding, outline, page names joined to a folder prefix, and glyph
 * records. A table of damaged files shows that each one is rejected and leaves the font unloaded.
 * The BitmapFontDraw fixture puts a font table row, a .fnt file and an 8 by 8 page into packs. It
 * loads them through CFileCache before CFontManager is built, then measures and draws through
 * FontTestDevice, which records every draw and reads pixels back. The last tests load pages
 * straight through LoadBMFont and draw with a CD3DFont built from the result.
 */
#include "FontTestDevice.h"
#include "core/FileCache.h"
#include "platform/BMFont.h"
#include "platform/FontManager.h"
#include "platform/TextItem.h"

#include "support/BMFontWriter.h"
#include "support/PackWriter.h"
#include "support/TestGameFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a glyph record from the fields these tests vary. xoffset is left unset, the channel is
// fixed at 15 as in the hand-laid record, and the page defaults to 0.
BMFontChar Char(uint32_t id, uint16_t x, uint16_t y, uint16_t width, uint16_t height, int16_t yoffset,
                int16_t xadvance, uint8_t page = 0) {
    BMFontChar glyph;
    glyph.id = id;
    glyph.x = x;
    glyph.y = y;
    glyph.width = width;
    glyph.height = height;
    glyph.yoffset = yoffset;
    glyph.xadvance = xadvance;
    glyph.page = page;
    glyph.channel = 15;
    return glyph;
}

TEST(BitmapFontFile, ReadsTheBlocksAsLaidOutByHand) {
    // Each block is an id byte, a four-byte little-endian size and then that many bytes. The info
    // payload is 16 bytes: padding right 3, left 4 and outline 2. The common payload is 15 bytes
    // with a page count of 2. The pages payload holds two 6-byte names. The chars payload holds
    // one 20-byte record whose xoffset 0xFF 0xFF reads as -1. The kerning payload is 10 bytes.
    const std::vector<uint8_t> bytes = {
        'B', 'M', 'F', 3,
        // info: size, bits, charset, stretch, aa, padding up/right/down/left, spacing, outline, name
        1, 16, 0, 0, 0, 16, 0, 0, 0, 100, 0, 1, 0, 3, 0, 4, 1, 1, 2, 'F', 0,
        // common: line height, base, scale w/h, pages = 2, bits, 4 channels
        2, 15, 0, 0, 0, 20, 0, 16, 0, 64, 0, 64, 0, 2, 0, 0, 0, 0, 0, 0,
        // pages: two names of the same length
        3, 12, 0, 0, 0, 'p', '0', '.', 'p', 'n', 0, 'p', '1', '.', 'p', 'n', 0,
        // chars: 'A' at (5, 6), 7 by 8, xoffset -1, yoffset 2, xadvance 9, page 1, channel 15
        4, 20, 0, 0, 0, 'A', 0, 0, 0, 5, 0, 6, 0, 7, 0, 8, 0, 0xFF, 0xFF, 2, 0, 9, 0, 1, 15,
        // kerning pairs are not used
        5, 10, 0, 0, 0, 'A', 0, 0, 0, 'A', 0, 0, 0, 0xFF, 0xFF};
    BMFontData font;
    // The prefix passed here is put in front of each page name, which gives the paths checked
    // below.
    ASSERT_TRUE(ParseBMFont(bytes.data(), bytes.size(), "interface\\fonts\\", font));
    EXPECT_TRUE(font.loaded);
    EXPECT_EQ(font.paddingRight, 3);
    EXPECT_EQ(font.paddingLeft, 4);
    EXPECT_EQ(font.outline, 2);
    EXPECT_EQ(font.pagePaths,
              (std::vector<std::string>{"interface\\fonts\\p0.pn", "interface\\fonts\\p1.pn"}));
    const BMFontChar* a = font.Glyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->x, 5);
    EXPECT_EQ(a->y, 6);
    EXPECT_EQ(a->width, 7);
    EXPECT_EQ(a->height, 8);
    EXPECT_EQ(a->xoffset, -1);
    EXPECT_EQ(a->yoffset, 2);
    EXPECT_EQ(a->xadvance, 9);
    EXPECT_EQ(a->page, 1);
    // The advance is xadvance plus outline on both sides plus left and right padding: 9 + 4 + 4 +
    // 3 = 20.
    EXPECT_EQ(font.Advance(*a), 9 + 2 * 2 + 4 + 3);
    // A code with no record returns null rather than a fallback glyph.
    EXPECT_EQ(font.Glyph('B'), nullptr);
}

TEST(BitmapFontFile, InconsistentFilesAreNotLoaded) {
    const BMFontChar glyph = Char('A', 0, 0, 4, 4, 0, 5);
    // The undamaged file has one page and one 4 by 4 glyph. Each case below rebuilds it and breaks
    // a single thing, so any failure points to that one change.
    auto valid = [&] { return BMFontWriter().Page("p.tga").Glyph(glyph); };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"bad magic",
         [&] {
             auto b = valid().Bytes();
             b[0] = 'X';
             return b;
         }()},
        {"version 2",
         [&] {
             auto b = valid().Bytes();
             b[3] = 2;
             return b;
         }()},
        {"info block past the end", valid().BlockSize(1, 0x7FFFFFF0).Bytes()},
        {"chars block past the end", valid().BlockSize(4, 21).Bytes()},
        {"info block too short", valid().BlockSize(1, 4).Bytes()},
        {"common block too short", valid().BlockSize(2, 9).Bytes()},
        {"chars not whole records", valid().Glyph(glyph).BlockSize(4, 30).Bytes()},
        {"fewer page names than pages", valid().PageCount(2).Bytes()},
        {"glyph on a missing page",
         BMFontWriter().Page("p.tga").Glyph(Char('A', 0, 0, 4, 4, 0, 5, 1)).Bytes()},
        {"page name without its NUL",
         [&] {
             auto b = valid().Bytes();
             // Counting back from the end passes the chars block (20-byte record plus 5-byte
             // header) and lands on the page name's terminating NUL, which is overwritten.
             b[b.size() - 20 - 5 - 1] = 'x';
             return b;
         }()},
        {"truncated block header",
         [&] {
             auto b = valid().Bytes();
             // Only two bytes of a block header follow the valid blocks; a full header needs five.
             b.push_back(5);
             b.push_back(0);
             return b;
         }()},
        {"no chars block",
         [&] {
             auto b = valid().Bytes();
             // Cutting the last 25 bytes removes the chars block and its header, leaving the other
             // blocks intact.
             b.resize(b.size() - 25);
             return b;
         }()},
        {"header only", {'B', 'M', 'F', 3}},
        {"shorter than a header", {'B', 'M'}},
    };
    for (const Case& c : cases) {
        BMFontData font;
        EXPECT_FALSE(ParseBMFont(c.bytes.data(), c.bytes.size(), "", font)) << c.what;
        EXPECT_FALSE(font.loaded) << c.what;
    }
    BMFontData font;
    const std::vector<uint8_t> good = valid().Bytes();
    // The undamaged file must parse, so each failure above comes from its own damage.
    EXPECT_TRUE(ParseBMFont(good.data(), good.size(), "", font)) << "the file the cases break";
}

// A font on one 8 by 8 page: 'A' is the red 3 by 2 block at (1, 1), 'B' the green 2 by 3 block at (4, 4)
// placed 1 pixel lower, and 'C' claims 6 by 6 from (5, 5) of which only 3 by 3 lie on the page.
class BitmapFontDraw : public ::testing::Test {
protected:
    // Opaque ARGB colours; blue is ORed in, so pixels already green also keep their green.
    static constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

    void SetUp() override {
        // The page is 8 by 8 in row-major order, so pixel (x, y) is at y * 8 + x, and it starts
        // fully transparent.
        std::vector<uint32_t> page(64, 0x00000000);
        for (int y = 1; y < 3; ++y)
            for (int x = 1; x < 4; ++x)
                page[y * 8 + x] = kRed;
        for (int y = 4; y < 7; ++y)
            for (int x = 4; x < 6; ++x)
                page[y * 8 + x] = kGreen;
        // 'C' overlaps 'B' at x 5, y 5 and 6, so those pixels carry both green and blue.
        for (int y = 5; y < 8; ++y)
            for (int x = 5; x < 8; ++x)
                page[y * 8 + x] |= kBlue;
        // Outline 1 adds a pixel on each side to every advance and shifts rows down by one.
        const std::vector<uint8_t> fnt = BMFontWriter()
                                             .Outline(1)
                                             .Page("glyphs_0.tga")
                                             .Glyph(Char('A', 1, 1, 3, 2, 0, 3))
                                             .Glyph(Char('B', 4, 4, 2, 3, 1, 2))
                                             .Glyph(Char('C', 5, 5, 6, 6, 0, 6))
                                             .Bytes();
        // The table names glyphs.fnt by file only, and its page glyphs_0.tga sits beside it under
        // interface\fonts\.
        folder.AddPack("text.pak",
                       PackWriter().Add("text\\font.txt", "face\tsize\tstyle\teffect\tfile\n"
                                                          "Bitmap\t12\tnone\tnone\tglyphs.fnt\n"));
        folder.AddPack("interface.pak", PackWriter()
                                            .Add("interface\\fonts\\glyphs.fnt", fnt)
                                            .Add("interface\\fonts\\glyphs_0.tga", TgaImage(8, 8, page)));
        // The packs must be loaded before the manager is made, because the manager reads the table
        // when it is constructed and the asserts below expect one loaded font.
        cache.LoadPacks();
        fonts = std::make_unique<CFontManager>();
        ASSERT_EQ(fonts->GetFontCount(), 1);
        ASSERT_TRUE(fonts->GetFontEntry(0)->font->IsLoaded());
    }

    TextItem Item(const char* text, int x, int y, uint32_t colour = 0xFFFFFFFF) {
        TextItem item;
        item.text = text;
        // Items get a 1024 by 768 box from their origin, enough for every line here.
        item.rect = RECT{x, y, x + 1024, y + 768};
        item.colour = colour;
        return item;
    }

    TestGameFolder folder;
    CFileCache cache;
    std::unique_ptr<CFontManager> fonts;
};

TEST_F(BitmapFontDraw, MeasuresWithTheOutlineAndSkipsBytesWithoutGlyphs) {
    SIZE size;
    fonts->MeasureText(0, "AB", size);
    // Worked: 'A' gives 3 + 2 = 5 and 'B' gives 2 + 2 = 4, so the width is 9. 'B' reaches 1 + 1 +
    // 3 = 5 rows, below 'A' at 1 + 2 = 3.
    EXPECT_EQ(size.cx, (3 + 2) + (2 + 2)) << "each glyph advances by xadvance + 2 outline";
    EXPECT_EQ(size.cy, 1 + 1 + 3) << "the lowest glyph: yoffset + outline + height";
    SIZE withUnknown;
    // The literal is split because "\x01B" would be read as one hex escape; as written, '?' and
    // byte 1 are bytes with no glyph.
    fonts->MeasureText(0,
                       "A?\x01"
                       "B",
                       withUnknown);
    EXPECT_EQ(withUnknown.cx, size.cx);
    EXPECT_EQ(withUnknown.cy, size.cy);
}

TEST_F(BitmapFontDraw, PlacesGlyphsAtTheirAdvanceAndOffsetInTheItemColour) {
    FontTestDevice device;
    fonts->DrawText(Item("A?B", 100, 50));
    ASSERT_EQ(device.draws.size(), 1u) << "one line image";
    // 'A' at x 0, rows from outline 1; the unknown byte takes no room; 'B' at x 5, rows from 1 + 1.
    EXPECT_EQ(device.Rgb(100, 51), 0xFF0000u);
    // 'A' spans x 100..102 and rows 51..52, so x 103 and row 50 stay black.
    EXPECT_EQ(device.Rgb(102, 52), 0xFF0000u);
    EXPECT_EQ(device.Rgb(103, 51), 0u);
    EXPECT_EQ(device.Rgb(100, 50), 0u);
    // 'B' starts after the 5-pixel advance of 'A' and spans x 105..106 and rows 52..54.
    EXPECT_EQ(device.Rgb(105, 52), 0x00FF00u);
    EXPECT_EQ(device.Rgb(105, 54), 0x00FF00u);
    EXPECT_EQ(device.Rgb(105, 51), 0u);
    EXPECT_EQ(device.Rgb(107, 52), 0u);

    // The colour modulates the page.
    fonts->DrawText(Item("A", 200, 50, 0xFF808080));
    // Grey 0x80 times page red 0xFF gives about 0x80; the tolerance of 1 allows for rounding.
    EXPECT_NEAR(int(device.Rgb(200, 51) >> 16), 0x80, 1);
    EXPECT_EQ(device.Rgb(200, 51) & 0xFFFF, 0u);
}

TEST_F(BitmapFontDraw, AGlyphReachingPastItsPageOrTheScreenIsCut) {
    FontTestDevice device;
    // 'C' at (10, 10) maps x 10..12 to page columns 5..7 and rows from 11 on to page rows 5..7.
    // Column 13 and row 14 would be off the page.
    fonts->DrawText(Item("C", 10, 10));
    // Only the page's 3 by 3 corner of 'C' exists (blue, with the green of 'B' under one pixel).
    EXPECT_EQ(device.Rgb(12, 11) & 0xFF, 0xFFu);
    EXPECT_EQ(device.Rgb(13, 11), 0u);
    EXPECT_EQ(device.Rgb(10, 14), 0u);

    // Lines partly or wholly off the target draw the part that shows and nothing else.
    for (auto [x, y] : {std::pair{1364, 700}, {-2, -1}, {2000, 10}, {10, 767}, {-100, 10}}) {
        device.draws.clear();
        fonts->DrawText(Item("ABC", x, y));
        for (const FontTestDevice::Draw& draw : device.draws) {
            // Every recorded draw, whole or cut, must lie inside the target.
            EXPECT_GE(draw.x, 0);
            EXPECT_GE(draw.y, 0);
            EXPECT_LE(draw.x + draw.width, 1366);
            EXPECT_LE(draw.y + draw.height, 768);
        }
    }
    // At (-2, -1), 'A' spans x -2..0 and starts at row -1 + 1 = 0, so its third column lands on
    // pixel (0, 0).
    EXPECT_EQ(device.Rgb(0, 0), 0xFF0000u) << "the 'A' of the line at (-2, -1) shows its visible part";
}

// A line's image is kept for when the same text comes again at the same place, frame after frame: the
// frame of a still text is not composed again, and every frame shows its own text, whether its image was
// kept or made, beyond as many lines as are kept too.
TEST_F(BitmapFontDraw, KeptLineImagesShowTheTextEachFrameAsks) {
    FontTestDevice device;
    // BeginFrame clears to black. EndFrame's result is expected to be true when the frame was
    // composed anew and false when nothing changed.
    auto frame = [&](std::vector<std::string> texts) {
        device.device.BeginFrame(0xFF000000);
        for (size_t i = 0; i < texts.size(); ++i)
            fonts->DrawText(Item(texts[i].c_str(), 100, 50 + 10 * int(i)));
        return device.device.EndFrame();
    };
    auto showsAB = [&](int y) {
        // In "AB", 'A' is red from (100, y + 1) and 'B' green from x 105 at row y + 2. In "BA",
        // 'B' comes first and 'A' follows at x 100 + 4.
        return device.Rgb(100, y + 1) == 0xFF0000u && device.Rgb(105, y + 2) == 0x00FF00u;
    };
    auto showsBA = [&](int y) {
        return device.Rgb(100, y + 2) == 0x00FF00u && device.Rgb(104, y + 1) == 0xFF0000u;
    };
    EXPECT_TRUE(frame({"AB"}));
    EXPECT_TRUE(showsAB(50));
    EXPECT_FALSE(frame({"AB"})) << "the same line again";
    EXPECT_TRUE(frame({"BA"}));
    EXPECT_TRUE(showsBA(50));
    EXPECT_FALSE(showsAB(50));
    EXPECT_TRUE(frame({"AB"}));
    EXPECT_TRUE(showsAB(50));

    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i)
        many.push_back(i % 2 ? "BA" + std::string(size_t(i), 'A') : "AB" + std::string(size_t(i), 'B'));
    // The second pass repeats the same frame, so lines whose images were kept and lines made again
    // must both show their own text.
    for (int pass = 0; pass < 2; ++pass) {
        frame(many);
        for (int i = 0; i < 40; ++i)
            EXPECT_TRUE(i % 2 ? showsBA(50 + 10 * i) : showsAB(50 + 10 * i))
                << "pass " << pass << ", line " << i;
    }
}

TEST(BitmapFontPages, AGreyPageIsCoverageInTheTextColour) {
    std::vector<uint32_t> page(16, 0);
    // In a grey page, a grey value is the coverage: 0xFF is full, 0x80 is half and 0 is none.
    page[0] = 0xFF;
    page[1] = 0x80;
    TestGameFolder folder;
    folder.AddPack("interface.pak",
                   PackWriter()
                       .Add("interface\\fonts\\grey.fnt",
                            BMFontWriter().Page("grey.tga").Glyph(Char('A', 0, 0, 2, 1, 0, 2)).Bytes())
                       .Add("interface\\fonts\\grey.tga", TgaImage(4, 4, page, 8)));
    CFileCache cache;
    cache.LoadPacks();
    BMFontData data;
    ASSERT_TRUE(LoadBMFont("interface\\fonts\\grey.fnt", data));
    ASSERT_EQ(data.pages.size(), 1u);
    // Each grey value becomes the alpha of a white pixel, so the text colour alone decides the
    // hue.
    EXPECT_EQ(data.pages[0].pixels[0], 0xFFFFFFFFu);
    EXPECT_EQ(data.pages[0].pixels[1], 0x80FFFFFFu);
    EXPECT_EQ(data.pages[0].pixels[2], 0x00FFFFFFu);

    // The font is built straight from the loaded data, without a manager or table.
    CD3DFont font(std::move(data));
    FontTestDevice device;
    TextItem item;
    item.text = "A";
    item.rect = RECT{20, 20, 1044, 788};
    item.colour = 0xFF00FF00;
    font.DrawText(item);
    EXPECT_EQ(device.Rgb(20, 20), 0x00FF00u);
    // Half coverage of green gives a green channel near 0x80.
    EXPECT_NEAR(int((device.Rgb(21, 20) >> 8) & 0xFF), 0x80, 1);
    EXPECT_EQ(device.Rgb(22, 20), 0u);
}

TEST(BitmapFontPages, MissingFilesAndPagesFailQuietly) {
    TestGameFolder folder;
    folder.AddPack(
        "interface.pak",
        PackWriter().Add("interface\\fonts\\nopage.fnt",
                         BMFontWriter().Page("gone.tga").Glyph(Char('A', 0, 0, 2, 2, 0, 2)).Bytes()));
    CFileCache cache;
    cache.LoadPacks();
    BMFontData data;
    EXPECT_FALSE(LoadBMFont("interface\\fonts\\absent.fnt", data));
    // A path without the .fnt extension is refused even though a file of that name exists.
    EXPECT_FALSE(LoadBMFont("interface\\fonts\\nopage.png", data)) << "not a .fnt path";
    // The glyphs of a page that cannot be read still measure but draw nothing.
    ASSERT_TRUE(LoadBMFont("interface\\fonts\\NOPAGE.FNT", data));
    CD3DFont font(std::move(data));
    SIZE size;
    font.MeasureText("AA", size);
    // Two glyphs of xadvance 2 measure 4 wide even though their page is missing.
    EXPECT_EQ(size.cx, 4);
    FontTestDevice device;
    TextItem item;
    item.text = "AA";
    item.rect = RECT{0, 0, 100, 100};
    font.DrawText(item);
    EXPECT_EQ(device.Rgb(0, 0), 0u);
}

} // namespace
