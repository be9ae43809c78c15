/*
 * Loads the game's fonts and draws text with them. Construction registers the TrueType and
 * OpenType files found in the packs' font folder with the font registry. It then reads the font
 * table row by row into entries that hold a font, style flags, an effect size and an effect
 * colour. Measuring and drawing look an entry up by its row index and treat underscores as spaces.
 * For wrapped text, one shared word rule splits the lines, so the line count that sizes a block
 * matches the lines that are then drawn.
 */
#include "platform/FontManager.h"

#include "core/FileCache.h"
#include "core/StringUtil.h"
#include "core/TextFile.h"
#include "platform/TextItem.h"
#include "sys/FontRegistry.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

CFontManager* g_pFontManager = nullptr;

namespace {

constexpr const char* kFontFolder = "interface\\fonts";
constexpr const char* kFontTable = "text\\font.txt";
// The line buffer and the wide fields of a row share this size, so a whole line fits into any of
// them.
constexpr int kTableLineSize = 512;
// The table ends at the first line of 4 characters or fewer.
constexpr size_t kTableEndLength = 4;
constexpr int kRowFields = 10;
// Fields 1 to 5 carry over from the row above when a row lacks them.
constexpr int kInheritedFields = 5;
constexpr size_t kNameSize = 32; // face and file names: at most 31 characters

// One table line split into its ten tab-separated fields; the numeric ones stay text until
// LoadFonts parses them.
struct FontRow {
    char face[kNameSize] = {};
    char points[kTableLineSize] = {};
    char style[kTableLineSize] = {};
    char effect[kTableLineSize] = {};
    char file[kNameSize] = {};
    char effectSize[kTableLineSize] = {};
    char alpha[kTableLineSize] = {};
    char red[kTableLineSize] = {};
    char green[kTableLineSize] = {};
    char blue[kTableLineSize] = {};
};

// Only the text side is lowered, so the word must already be lower case, as every caller in this
// file passes it.
bool ContainsNoCase(const char* text, const char* lowerWord) {
    return LowerCopy(text).find(lowerWord) != std::string::npos;
}

// field is 1-based. With 7 fields read, alpha (field 7) comes from the row, while red, green and
// blue (fields 8 to 10) take their fallback. A present value is clamped, so "300" gives 255, and
// text with no number gives 0.
int ColourComponent(const char* text, int fallback, int fieldCount, int field) {
    if (fieldCount < field)
        return fallback;
    return std::clamp(std::atoi(text), 0, 255);
}

// The row's fields in table order.
std::array<FieldBuffer, kRowFields> Fields(FontRow& row) {
    return {{{row.face, sizeof row.face},
             {row.points, sizeof row.points},
             {row.style, sizeof row.style},
             {row.effect, sizeof row.effect},
             {row.file, sizeof row.file},
             {row.effectSize, sizeof row.effectSize},
             {row.alpha, sizeof row.alpha},
             {row.red, sizeof row.red},
             {row.green, sizeof row.green},
             {row.blue, sizeof row.blue}}};
}

// Reads a line into `row` and returns the number of fields it has; the first five fields it lacks are
// the previous row's (empty before the first row).
int ReadRow(const char* line, FontRow& row, FontRow& previous) {
    // The row is cleared first, so a field the line lacks is empty unless it is inherited below.
    row = FontRow{};
    const std::array<FieldBuffer, kRowFields> fields = Fields(row);
    const std::array<FieldBuffer, kRowFields> inherited = Fields(previous);
    // count is how many fields the line held. Only indices from count up to 4 are copied from the
    // previous row, so a line of 3 fields takes its effect and file from above, while a line of 5
    // or more inherits nothing.
    const int count = SplitFieldsInto(line, "\t\n", fields.data(), kRowFields);
    for (int field = count; field < kInheritedFields; ++field)
        CopyBounded(fields[size_t(field)].data, fields[size_t(field)].size, inherited[size_t(field)].data);
    return count;
}

// A rectangle's width or height as the layout takes it: cut to 16 bits, as the game's own layout did.
int Extent16(int32_t from, int32_t to) {
    // The subtraction is done in 64 bits so it cannot overflow, then wrapped to 16 bits: a width
    // of 70000 becomes 4464, and one of 40000 becomes -25536.
    return int16_t(int64_t{to} - from);
}

int ToInt(int64_t value) {
    // Saturates instead of wrapping, for positions computed in 64 bits.
    return int(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

std::string UnderscoresAsSpaces(std::string text) {
    std::replace(text.begin(), text.end(), '_', ' ');
    return text;
}

// Multiplies the top byte by alpha/255 and keeps the RGB: 0x80FFFFFF at alpha 128 gives
// 128*128/255 = 64, so the result is 0x40FFFFFF, and alpha 255 leaves the colour unchanged.
uint32_t ScaleAlpha(uint32_t argb, int alpha) {
    const uint32_t scaled = (argb >> 24) * uint32_t(alpha) / 255;
    return scaled << 24 | (argb & 0xFFFFFF);
}

// Calls emit(line) for each line the word rule closes: words (pieces between spaces, runs of spaces
// counting as one) joined by one space while width(line) + width(word) + width(" ") stays within the
// width. A word too wide for any line stands alone; no empty line is ever closed.
template <class Measure, class Emit>
void ForEachWrappedLine(std::string_view text, int width, Measure&& measure, Emit&& emit) {
    // The space is measured once and added at each join. Example with width 100 and a space of 5:
    // words of 40, 50 and 30 give "40 50" at 95, since 40+50+5 is within 100. Then 95+30+5 = 130
    // exceeds the width, so that line is emitted and the third word starts a new one.
    const int spaceWidth = measure(std::string_view(" "));
    std::string line;
    int lineWidth = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        // Leading, trailing and repeated spaces are skipped here, which is why no word is ever
        // empty.
        if (text[pos] == ' ') {
            ++pos;
            continue;
        }
        const size_t end = std::min(text.find(' ', pos), text.size());
        const std::string_view word = text.substr(pos, end - pos);
        pos = end;
        const int wordWidth = measure(word);
        // The test needs a non-empty line, so a word wider than the whole width is still placed,
        // alone on its own line.
        if (!line.empty() && lineWidth + wordWidth + spaceWidth > width) {
            emit(line);
            line.clear();
            lineWidth = 0;
        }
        if (!line.empty()) {
            line += ' ';
            lineWidth += spaceWidth;
        }
        line += word;
        lineWidth += wordWidth;
    }
    // Text made only of spaces emits nothing.
    if (!line.empty())
        emit(line);
}

} // namespace

// The global is set before LoadFonts, so it already names this manager while the table is read.
CFontManager::CFontManager() : m_registry(std::make_unique<sys::FontRegistry>()) {
    g_pFontManager = this;
    LoadFonts();
}

CFontManager::~CFontManager() {
    // Cleared only if it still names this manager, so destroying one manager cannot unset another.
    if (g_pFontManager == this)
        g_pFontManager = nullptr;
}

void CFontManager::RegisterPackFonts(const char* pattern) {
    // Without a file cache, or without the font folder in it, nothing is registered.
    if (!g_pFileCache || !g_pFileCache->FindFirst(kFontFolder))
        return;
    char name[kPackNameSize];
    // Each matching file's bytes are registered and then handed back to the cache; a file whose
    // data cannot be read is skipped.
    while (g_pFileCache->FindNext(kFontFolder, name, pattern)) {
        int32_t size = 0;
        uint8_t* bytes = g_pFileCache->GetFileData(name, &size);
        if (!bytes)
            continue;
        m_registry->RegisterFont(bytes, size_t(size));
        CFileCache::FreeData(bytes);
    }
}

void CFontManager::LoadFonts() {
    RegisterPackFonts(".ttf");
    RegisterPackFonts(".otf");

    // Without the table the manager has no fonts, and every index is out of range.
    FileStream* table = OpenTextFile(kFontTable);
    if (!table)
        return;
    char line[kTableLineSize];
    // The first line is a header and never becomes a font; an empty file yields no fonts.
    if (ReadTextLine(line, sizeof line, table)) { // the header row
        FontRow previous;
        // Rows end at the end of the file or at the first line of 4 characters or fewer, so no
        // line after such a short line is read.
        while (ReadTextLine(line, sizeof line, table) && std::strlen(line) > kTableEndLength) {
            FontRow row;
            const int count = ReadRow(line, row, previous);
            // Saved after inheriting, so inherited fields pass down through a run of short rows.
            previous = row;

            // Style and effect are matched as substrings without regard to case, so "Bold Italic"
            // sets both flags and unrelated text sets none.
            int flags = 0;
            if (ContainsNoCase(row.style, "bold"))
                flags |= FONT_BOLD;
            if (ContainsNoCase(row.style, "italic"))
                flags |= FONT_ITALIC;
            if (ContainsNoCase(row.effect, "shadow"))
                flags |= FONT_SHADOW;
            if (ContainsNoCase(row.effect, "stroke"))
                flags |= FONT_STROKE;
            // The effect size is 1 when the row has fewer than 6 fields. With 6 or more it is
            // parsed and clamped to 0..kMaxEffectSize, so an empty field gives 0 and no effect
            // copies are drawn.
            const int effectSize = count >= 6 ? std::clamp(std::atoi(row.effectSize), 0, kMaxEffectSize) : 1;
            // When the colour fields are missing the result is alpha 128 and black, 0x80000000.
            const uint32_t colour = uint32_t(ColourComponent(row.alpha, 128, count, 7)) << 24 |
                                    uint32_t(ColourComponent(row.red, 0, count, 8)) << 16 |
                                    uint32_t(ColourComponent(row.green, 0, count, 9)) << 8 |
                                    uint32_t(ColourComponent(row.blue, 0, count, 10));

            char path[kTableLineSize];
            // The file field is joined to the font folder with a backslash; snprintf cuts a path
            // longer than the buffer.
            std::snprintf(path, sizeof path, "%s\\%s", kFontFolder, row.file);
            // The point size is parsed with atoi, so a non-numeric field gives 0.
            AppendFont(std::make_unique<CD3DFont>(*m_registry, row.face, path, std::atoi(row.points), flags),
                       flags, effectSize, colour);
        }
    }
    FileClose(table);
}

void CFontManager::AppendFont(std::unique_ptr<CD3DFont> font, int flags, int effectSize,
                              uint32_t effectColour) {
    FontEntry entry;
    entry.font = std::move(font);
    entry.flags = flags;
    // Clamped again because AppendFont is public and may be given any size.
    entry.effectSize = std::clamp(effectSize, 0, kMaxEffectSize);
    entry.effectColour = effectColour;
    m_entries.push_back(std::move(entry));
}

const FontEntry* CFontManager::GetFontEntry(int index) const {
    // Rejects negatives and anything at or past the count, so kAllFonts is rejected here too;
    // BeginText and EndText test for it first.
    if (index < 0 || index >= GetFontCount())
        return nullptr;
    return &m_entries[size_t(index)];
}

CD3DFont* CFontManager::FontAt(int index) const {
    const FontEntry* entry = GetFontEntry(index);
    return entry ? entry->font.get() : nullptr;
}

void CFontManager::MeasureText(int font, const char* text, SIZE& size) {
    // size is zeroed first, so a null text or an unknown index reports 0 by 0.
    size = SIZE{};
    if (text)
        MeasureLine(FontAt(font), text, size);
}

void CFontManager::MeasureLine(CD3DFont* font, std::string_view text, SIZE& size) {
    size = SIZE{};
    if (!font)
        return;
    // A copy is made only when an underscore is present; otherwise the view is measured as it is.
    if (text.find('_') != std::string_view::npos)
        font->MeasureText(UnderscoresAsSpaces(std::string(text)), size);
    else
        font->MeasureText(text, size);
}

// The effect copies take the row's colour. The item's alpha scales the alpha of both colours alike at
// every alpha, with no division by the number of effect copies: a fade then starts from the look the text
// has at full alpha instead of jumping to a much fainter shadow.
void CFontManager::DrawText(const TextItem& item) {
    const FontEntry* entry = GetFontEntry(item.font);
    if (!entry || !entry->font)
        return;
    // The clamped alpha scales both the text colour and the effect colour.
    const int alpha = std::clamp<int>(item.alpha, 0, 255);
    TextItem main = item;
    main.text = UnderscoresAsSpaces(item.text);
    main.colour = ScaleAlpha(item.colour, alpha);

    // Far off the screen a position need only stay far off: held within 2^30, no line reaches the screen
    // that did not before, and the effect copies' offsets cannot overflow.
    constexpr int32_t kFarAway = 1 << 30;
    const int x = std::clamp<int32_t>(item.rect.left, -kFarAway, kFarAway);
    const int y = std::clamp<int32_t>(item.rect.top, -kFarAway, kFarAway);
    main.rect.left = x;
    main.rect.top = y;
    // Effect copies are drawn before the main text so that the main text lands on top.
    if (entry->flags & (FONT_SHADOW | FONT_STROKE)) {
        TextItem effect = main;
        effect.colour = ScaleAlpha(entry->effectColour, alpha);
        auto drawAt = [&](int atX, int atY) {
            effect.rect.left = atX;
            effect.rect.top = atY;
            entry->font->DrawText(effect);
        };
        const int size = entry->effectSize;
        // A shadow wins when both flags are set. A shadow of size 2 draws 6 copies to the right,
        // below and down-right, while a stroke of size 2 draws 8 copies on the four diagonals at
        // offsets 1 and 2.
        if (entry->flags & FONT_SHADOW) {
            for (int j = 1; j <= size; ++j) {
                drawAt(x + j, y);
                drawAt(x, y + j);
                drawAt(x + j, y + j);
            }
        } else {
            for (int k = 1; k <= size; ++k) {
                drawAt(x - k, y - k);
                drawAt(x - k, y + k);
                drawAt(x + k, y - k);
                drawAt(x + k, y + k);
            }
        }
    }
    entry->font->DrawText(main);
}

void CFontManager::BeginText(int index) {
    // kAllFonts begins every font in table order; any other index begins one font, and an unknown
    // index does nothing.
    if (index == kAllFonts) {
        for (FontEntry& entry : m_entries)
            entry.font->Begin();
    } else if (CD3DFont* font = FontAt(index)) {
        font->Begin();
    }
}

void CFontManager::EndText(int index) {
    if (index == kAllFonts) {
        for (FontEntry& entry : m_entries)
            entry.font->End();
    } else if (CD3DFont* font = FontAt(index)) {
        font->End();
    }
}

// Forwards the device loss to each font in table order; OnResetDevice restores them in the same
// order.
void CFontManager::OnLostDevice() {
    for (FontEntry& entry : m_entries)
        entry.font->OnLostDevice();
}

void CFontManager::OnResetDevice() {
    for (FontEntry& entry : m_entries)
        entry.font->OnResetDevice();
}

int CFontManager::MeasureTextWrapped(int font, const RECT& rect, const char* text, SIZE& size, int format) {
    size = SIZE{};
    CD3DFont* target = FontAt(font);
    if (!target || !text)
        return 0;
    const int width = Extent16(rect.left, rect.right);
    MeasureLine(target, text, size);
    // Text that fits on one line returns at once with the size as measured, without running the
    // wrap rule.
    if (size.cx <= width)
        return 1;
    int lines = 0;
    ForEachWrappedLine(
        text, width,
        [&](std::string_view piece) {
            SIZE pieceSize;
            MeasureLine(target, piece, pieceSize);
            return pieceSize.cx;
        },
        [&](const std::string&) { ++lines; });
    // The one-line height measured above serves for every wrapped line.
    const int lineHeight = size.cy;
    // Tight layout overlaps lines by a quarter of a line: 3 lines of 20 give 60 - 2*20*0.25 = 50
    // instead of 60.
    if ((format & TEXT_TIGHT) && lines > 1)
        size.cy = int(lines * lineHeight - (lines - 1) * lineHeight * 0.25);
    else
        size.cy = lines * lineHeight;
    return lines;
}

void CFontManager::DrawLine(const TextItem& item, const std::string& line, int x, int y) {
    // A fresh item carries only the fields a line needs, with the line's own text and position.
    TextItem copy;
    copy.text = line;
    copy.rect = item.rect;
    copy.rect.left = x;
    copy.rect.top = y;
    copy.font = item.font;
    copy.colour = item.colour;
    copy.alpha = item.alpha;
    copy.format = item.format;
    DrawText(copy);
}

int CFontManager::DrawTextWrapped(const TextItem& item) {
    CD3DFont* font = FontAt(item.font);
    if (!font)
        return 0;
    const RECT& rect = item.rect;
    const int width = Extent16(rect.left, rect.right);
    const int height = Extent16(rect.top, rect.bottom);
    // In 64 bits, held to the int range: a rectangle from the data may lie anywhere.
    auto lineX = [&](int lineWidth) {
        if (item.format & TEXT_RIGHT)
            return ToInt(int64_t{rect.right} - lineWidth);
        if (item.format & TEXT_CENTER)
            return ToInt(rect.left + (int64_t{width} - lineWidth) / 2);
        return int(rect.left);
    };
    auto blockY = [&](int blockHeight) {
        if (item.format & TEXT_BOTTOM)
            return ToInt(int64_t{rect.bottom} - blockHeight);
        if (item.format & TEXT_VCENTER)
            return ToInt(rect.top + (int64_t{height} - blockHeight) / 2);
        return int(rect.top);
    };

    SIZE whole;
    MeasureLine(font, item.text, whole);
    if (whole.cx <= width) {
        DrawLine(item, item.text, lineX(whole.cx), blockY(whole.cy));
        return 1;
    }

    SIZE block;
    // MeasureTextWrapped runs the same wrap rule, so its height spans exactly the lines drawn
    // below; only that height is used, to place the block vertically.
    MeasureTextWrapped(item.font, rect, item.text.c_str(), block, item.format);
    int64_t y = blockY(block.cy);
    int lines = 0;
    ForEachWrappedLine(
        item.text, width,
        [&](std::string_view piece) {
            SIZE pieceSize;
            MeasureLine(font, piece, pieceSize);
            return pieceSize.cx;
        },
        [&](const std::string& line) {
            SIZE lineSize;
            MeasureLine(font, line, lineSize);
            DrawLine(item, line, lineX(lineSize.cx), ToInt(y));
            // A tight step is three quarters of a line. Lines of 20 go at y, y+15 and y+30, so
            // three lines cover 50, the height MeasureTextWrapped gave.
            y += (item.format & TEXT_TIGHT) ? int(lineSize.cy * 0.75) : lineSize.cy;
            ++lines;
        });
    return lines;
}
