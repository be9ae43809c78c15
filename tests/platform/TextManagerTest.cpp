/*
 * Checks how the font manager wraps, aligns and measures text, and how the text queue merges,
 * keeps and draws its items. Each test uses two fonts built on a fixed face where every character
 * is a 10 by 20 box, so every expected position follows by arithmetic. The test device records
 * each draw, and Lines folds those records into one span per line. Wrapped drawing and measuring
 * run on the same cases, so their line counts must agree.
 */
#include "platform/TextManager.h"
#include "FontTestDevice.h"
#include "platform/FontManager.h"
#include "sys/FontFaceFixed.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every byte from 0x20 is a box 10 pixels wide and 20 high; the space has no ink.
constexpr int kAdvance = 10;
// Wrapped lines step down by this height, or by three quarters of it (15) with TEXT_TIGHT.
constexpr int kHeight = 20;

class TextLayout : public ::testing::Test {
protected:
    void SetUp() override {
        // The same fixed face is appended twice so that fonts 0 and 1 both exist; the queue tests
        // draw on both and rely on font 7 being absent.
        for (int i = 0; i < 2; ++i)
            fonts.AppendFont(
                std::make_unique<CD3DFont>(std::make_unique<sys::FontFaceFixed>(kAdvance, kHeight), 0), 0, 1,
                0);
    }

    // A drawn line as the device saw it: the left edge of its ink, its top and the width of its ink (ten
    // pixels a character, spaces between words included).
    struct Line {
        int x, y, width;
        bool operator==(const Line&) const = default;
    };
    // Draws sharing a top are taken as one line. try_emplace seeds a top's span with its first
    // draw, and later draws only widen it to the leftmost start and the rightmost end. The map
    // keeps tops in ascending order, so lines come out top to bottom, however many draws make up
    // each one.
    std::vector<Line> Lines() const {
        std::map<int, std::pair<int, int>> spanByTop;
        for (const FontTestDevice::Draw& draw : device.draws) {
            auto [at, fresh] = spanByTop.try_emplace(draw.y, draw.x, draw.x + draw.width);
            at->second.first = std::min(at->second.first, draw.x);
            at->second.second = std::max(at->second.second, draw.x + draw.width);
        }
        std::vector<Line> lines;
        for (auto& [top, span] : spanByTop)
            lines.push_back(Line{span.first, top, span.second - span.first});
        return lines;
    }

    static TextItem Item(const char* text, RECT rect, int format) {
        TextItem item;
        item.text = text;
        item.rect = rect;
        item.format = format;
        return item;
    }

    CFontManager fonts;
    FontTestDevice device;
};

TEST_F(TextLayout, WrapsAndAlignsLinesInTheBox) {
    struct Case {
        const char* what;
        const char* text;
        RECT rect;
        int format;
        std::vector<Line> lines;
    };
    const RECT box{100, 200, 200, 400}; // 100 wide, 200 high
    // Worked offsets: "ab cd" is 5 characters, so 50 pixels wide. Centring gives 100 + (100 - 50)
    // / 2 = 125, right alignment gives 200 - 50 = 150, vertical centring gives 200 + (200 - 20) /
    // 2 = 290, and bottom alignment gives 400 - 20 = 380. A bottom-aligned block of three lines
    // ends at 400, so it starts at 340.
    const Case cases[] = {
        {"fits: one line even with spaces", "ab cd", box, 0, {{100, 200, 50}}},
        {"fits, centred", "ab cd", box, TEXT_CENTER, {{125, 200, 50}}},
        {"fits, right wins over centre", "ab cd", box, TEXT_RIGHT | TEXT_CENTER, {{150, 200, 50}}},
        {"fits, vertically centred", "ab cd", box, TEXT_VCENTER, {{100, 290, 50}}},
        {"fits, bottom wins over vertical centre",
         "ab cd",
         box,
         TEXT_BOTTOM | TEXT_VCENTER,
         {{100, 380, 50}}},
        {"60-pixel words each get a line",
         "abcdef ghijkl mnopqr",
         box,
         0,
         {{100, 200, 60}, {100, 220, 60}, {100, 240, 60}}},
        {"a one-letter last word on its own line",
         "abcdefgh i",
         RECT{0, 0, 90, 100},
         0,
         {{0, 0, 80}, {0, 20, 10}}},
        {"runs of spaces count as one", "ab    cd ef", RECT{0, 0, 60, 100}, 0, {{0, 0, 50}, {0, 20, 20}}},
        {"a word wider than the box stands alone",
         "abcdefghijkl x",
         box,
         0,
         {{100, 200, 120}, {100, 220, 10}}},
        {"each wrapped line centred by its own width",
         "abcdefgh ij",
         box,
         TEXT_CENTER,
         {{110, 200, 80}, {140, 220, 20}}},
        {"wrapped and right aligned", "abcdefgh ij", box, TEXT_RIGHT, {{120, 200, 80}, {180, 220, 20}}},
        {"bottom aligned wrapped text starts at bottom - T and keeps its left edge",
         "abcdef ghijkl mnopqr",
         box,
         TEXT_BOTTOM,
         {{100, 340, 60}, {100, 360, 60}, {100, 380, 60}}},
        {"vertically centred wrapped block",
         "abcdef ghijkl",
         box,
         TEXT_VCENTER,
         {{100, 280, 60}, {100, 300, 60}}},
        {"tight lines are 15 pixels apart",
         "abcdef ghijkl mnopqr",
         box,
         TEXT_TIGHT | TEXT_BOTTOM,
         {{100, 350, 60}, {100, 365, 60}, {100, 380, 60}}},
    };
    for (const Case& c : cases) {
        // Lines reads every draw the device has recorded, so each case starts from an empty list.
        device.draws.clear();
        TextItem item = Item(c.text, c.rect, c.format);
        const int drawn = fonts.DrawTextWrapped(item);
        EXPECT_EQ(Lines(), c.lines) << c.what;
        EXPECT_EQ(drawn, int(c.lines.size())) << c.what;

        SIZE block;
        // Measuring must find as many lines as drawing did for every case, alignment flags
        // included.
        EXPECT_EQ(fonts.MeasureTextWrapped(0, c.rect, c.text, block, c.format), int(c.lines.size()))
            << c.what;
    }
}

TEST_F(TextLayout, MeasuresTheWrappedBlock) {
    struct Case {
        const char* text;
        int width;
        int format;
        int lines;
        int height;
    };
    const Case cases[] = {
        {"abcdef ghijkl mnopqr", 100, 0, 3, 60},
        {"abcdef ghijkl mnopqr", 100, TEXT_TIGHT, 3, 50}, // 3 * 20 - 2 * 20 * 0.25
        {"abcdef ghijkl", 100, TEXT_TIGHT, 2, 35},
        {"abcdef", 100, TEXT_TIGHT, 1, 20},
        {"", 100, 0, 1, 20},
    };
    for (const Case& c : cases) {
        SIZE size;
        EXPECT_EQ(fonts.MeasureTextWrapped(0, RECT{0, 0, c.width, 500}, c.text, size, c.format), c.lines)
            << c.text;
        EXPECT_EQ(size.cy, c.height) << c.text << " format " << c.format;
    }
}

TEST_F(TextLayout, QueueKeepsOneItemPerTextAndRectangle) {
    CTextManager queue;
    const RECT a{0, 0, 300, 100};
    const RECT b{0, 100, 300, 200};
    queue.AddText(0, a, 0xFFFFFFFF, "Hello", 255, 0);
    // Same text and same rectangle: the font, colour, alpha and format of the first item are
    // replaced rather than a second item being queued.
    queue.AddText(1, a, 0xFF00FF00, "Hello", 128, TEXT_CENTER);
    ASSERT_EQ(queue.Items().size(), 1u) << "a refresh";
    EXPECT_EQ(queue.Items()[0]->font, 1);
    EXPECT_EQ(queue.Items()[0]->colour, 0xFF00FF00u);
    EXPECT_EQ(queue.Items()[0]->alpha, 128);
    EXPECT_EQ(queue.Items()[0]->format, TEXT_CENTER);
    queue.AddText(0, b, 0xFFFFFFFF, "Hello", 255, 0);
    EXPECT_EQ(queue.Items().size(), 2u) << "another rectangle";

    // A change of case is a new text; the old one goes at the next drawing it was not refreshed for.
    queue.Draw();
    // After the first Draw, only items added again before the next Draw survive it. Both "Hello"
    // items therefore go, and "HELLO" alone remains.
    queue.AddText(0, a, 0xFFFFFFFF, "HELLO", 255, 0);
    queue.Draw();
    ASSERT_EQ(queue.Items().size(), 1u);
    EXPECT_EQ(queue.Items()[0]->text, "HELLO");

    const std::string longText(3000, 'x');
    // AddTextAt gives the item a rectangle 1024 wide and 768 high from the point given.
    queue.AddTextAt(0, 5, 6, 0xFFFFFFFF, longText.c_str(), 255);
    EXPECT_EQ(queue.Items().back()->text, longText) << "texts of any length";
    EXPECT_EQ(queue.Items().back()->rect.right, 5 + 1024);
    EXPECT_EQ(queue.Items().back()->rect.bottom, 6 + 768);
}

TEST_F(TextLayout, QueueDrawsATextOncePerAddingFontByFont) {
    CTextManager queue;
    queue.AddTextAt(1, 0, 0, 0xFF0000FF, "A", 255);
    queue.AddTextAt(0, 0, 30, 0xFF00FF00, "B", 255);
    queue.AddTextAt(7, 0, 60, 0xFFFF0000, "C", 255); // no such font: never drawn
    // Drawing goes font by font from font 0, so "B" comes before "A" even though it was added
    // after it.
    queue.Draw();
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws[0].argb, 0xFF00FF00u) << "font 0 first";
    EXPECT_EQ(device.draws[1].argb, 0xFF0000FFu);

    device.draws.clear();
    queue.AddTextAt(0, 0, 30, 0xFF00FF00, "B", 255);
    queue.Draw();
    ASSERT_EQ(device.draws.size(), 1u) << "only the text added again";
    EXPECT_EQ(queue.Items().size(), 1u);

    device.draws.clear();
    // A Draw with nothing added since the last one draws nothing and empties the queue.
    queue.Draw();
    EXPECT_TRUE(device.draws.empty());
    EXPECT_TRUE(queue.Items().empty());

    queue.AddTextAt(0, 0, 0, 0xFFFFFFFF, "D", 255);
    // Clear drops queued items before they can be drawn.
    queue.Clear();
    queue.Draw();
    EXPECT_TRUE(device.draws.empty());
}

} // namespace
