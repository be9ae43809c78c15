/*
 * Renders the characters 0x20 to 0xFF of an installed face onto one 512 by 512 page of 8-bit
 * coverage and describes each glyph's cell in a BMFont file, appending both as pack source files.
 * MakeBitmapFont checks the recipe and refuses a substitute face. It then lays the glyphs out left
 * to right in cells one pixel apart, wrapping to a new row of line height, and records each cell
 * through BMFontWriter. The page is named after the path's last backslash-separated part with
 * "_0.tga" and sits in the same folder as the ".fnt".
 */
#include "BitmapFont.h"

#include "platform/BMFont.h"
#include "sys/FontFace.h"
#include "sys/FontRegistry.h"

#include "support/BMFontWriter.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kPageSize = 512;
constexpr int kCellGap = 1; // keeps filtering from one glyph off its neighbour

} // namespace

bool MakeBitmapFont(const std::vector<std::string>& recipe, std::vector<PackSourceFile>& files,
                    std::string& error) {
    // Three or four words; a fourth is accepted only when it is exactly "bold".
    if (recipe.size() < 3 || recipe.size() > 4 || (recipe.size() == 4 && recipe[3] != "bold")) {
        error = "PATH FAMILY EM_PIXELS [bold] expected";
        return false;
    }
    const std::string& path = recipe[0];
    const int emPixels = std::atoi(recipe[2].c_str());
    sys::FontRegistry registry;
    std::unique_ptr<sys::FontFace> face = registry.CreateFace(recipe[1], emPixels, recipe.size() == 4, false);
    if (!face || face->IsSubstitute()) {
        error = "no installed face of the family " + recipe[1] + " at " + recipe[2] + " pixels";
        return false;
    }

    // The reader places a glyph at the pen without its xoffset, so the left bearing is painted into the cell.
    std::vector<uint32_t> page(size_t(kPageSize) * kPageSize, 0);
    // With no backslash, rfind gives npos, and npos + 1 wraps to 0, so the whole path is used:
    // "interface\fonts\title" gives "title_0.tga".
    const std::string pageName = path.substr(path.rfind('\\') + 1) + "_0.tga";
    BMFontWriter writer;
    writer.Page(pageName);
    int penX = 0, penY = 0;
    const int rowHeight = face->LineHeight() + kCellGap;
    for (int byte = 0x20; byte < 0x100; ++byte) {
        const sys::GlyphMask* glyph = face->Glyph(uint8_t(byte));
        if (!glyph)
            continue;
        const int bearing = std::max(0, glyph->left);
        // A negative left bearing is clamped to 0, and the cell is as wide as the advance or the
        // painted extent, whichever is larger: advance 10, left 2, width 9 gives a cell of 11.
        const int cellWidth = std::max(glyph->advance, bearing + glyph->width);
        // Wrap before a cell would cross the right edge; the height check below runs after
        // wrapping, so a row that starts past the page fails.
        if (penX + cellWidth > kPageSize) {
            penX = 0;
            penY += rowHeight;
        }
        if (penY + rowHeight > kPageSize) {
            error = "the glyphs do not fit one page";
            return false;
        }
        // The glyph's first row sits this far below the cell's top. Rows above the cell or below
        // the line height are skipped, so nothing leaks into a neighbour: ascent 30 and top 32
        // give -2, and drawing starts at the glyph's row 2.
        const int top = face->Ascent() - glyph->top;
        for (int row = std::max(0, -top); row < glyph->height && top + row < face->LineHeight(); ++row)
            for (int col = 0; col < glyph->width; ++col)
                page[size_t(penY + top + row) * kPageSize + penX + bearing + col] =
                    glyph->alpha[row * glyph->pitch + col];
        BMFontChar record;
        record.id = uint32_t(byte);
        record.x = uint16_t(penX);
        record.y = uint16_t(penY);
        record.width = uint16_t(cellWidth);
        // Every record spans the full line height, so each glyph's vertical offset is already
        // painted into its cell.
        record.height = uint16_t(face->LineHeight());
        record.xadvance = int16_t(glyph->advance);
        record.channel = 15;
        writer.Glyph(record);
        // Step past the cell plus the gap, matching the gap added to the row height.
        penX += cellWidth + kCellGap;
    }
    files.push_back(PackSourceFile{path + ".fnt", writer.Bytes()});
    // The folder keeps its trailing backslash, and is empty when the path has none.
    const std::string folder = path.substr(0, path.rfind('\\') + 1);
    files.push_back(PackSourceFile{folder + pageName, TgaImage(kPageSize, kPageSize, page, 8)});
    return true;
}
