#pragma once
#include "core/Rect.h"
#include "platform/D3DFont.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sys {
class FontRegistry;
}

struct TextItem;

// One row of the font table.
struct FontEntry {
    std::unique_ptr<CD3DFont> font;
    int flags = 0; // FontFlags
    int effectSize = 1;
    uint32_t effectColour = 0x80000000; // ARGB of the shadow or stroke
};

// The game's fonts, addressed by their row in "text\font.txt" (0-based). The constructor registers the
// TrueType and OpenType files of "interface\fonts" in the packs and builds one font per row. Every call
// with an index outside the table measures 0 by 0 and draws nothing.
class CFontManager {
public:
    // BeginText and EndText with this index bracket every font.
    static constexpr int kAllFonts = 0xFFFF;
    // Each step of a shadow or stroke draws the text three or four times more; larger sizes in the
    // table are cut to this.
    static constexpr int kMaxEffectSize = 16;

    CFontManager();
    virtual ~CFontManager();
    CFontManager(const CFontManager&) = delete;
    CFontManager& operator=(const CFontManager&) = delete;

    int GetFontCount() const { return int(m_entries.size()); }
    // Null for an index outside the table.
    const FontEntry* GetFontEntry(int index) const;

    // One line, no wrapping. An underscore measures as the space it is drawn as.
    void MeasureText(int font, const char* text, SIZE& size);
    // One line at the item's top-left corner, with the row's shadow or stroke; every '_' is drawn as a
    // space (a space the wrapping never breaks at).
    void DrawText(const TextItem& item);

    void BeginText(int index);
    void EndText(int index);
    void OnLostDevice();
    void OnResetDevice();

    // Wraps the text to the rectangle's width and returns the number of lines; size holds the width of
    // the whole text as one line and the height of the wrapped block.
    int MeasureTextWrapped(int font, const RECT& rect, const char* text, SIZE& size, int format);
    // Wraps and aligns the item's text in its rectangle (TextFormat flags); returns the lines drawn.
    int DrawTextWrapped(const TextItem& item);

    // Appends a row (LoadFonts does, for each line of the table).
    void AppendFont(std::unique_ptr<CD3DFont> font, int flags, int effectSize, uint32_t effectColour);
    sys::FontRegistry& Registry() { return *m_registry; }

private:
    void RegisterPackFonts(const char* pattern);
    void LoadFonts();
    CD3DFont* FontAt(int index) const;
    static void MeasureLine(CD3DFont* font, std::string_view text, SIZE& size);
    void DrawLine(const TextItem& item, const std::string& line, int x, int y);

    std::unique_ptr<sys::FontRegistry> m_registry;
    std::vector<FontEntry> m_entries;
};

extern CFontManager* g_pFontManager;
