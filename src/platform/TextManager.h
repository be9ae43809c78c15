#pragma once
#include "platform/TextItem.h"

#include <cstdint>
#include <memory>
#include <vector>

// A queue of texts that its owner (a scene, the interface layer, the dialogue box, the tutorial) fills
// every frame and draws at one point of its frame. A text not added again before the next drawing is
// gone from that drawing on.
class CTextManager {
public:
    CTextManager() = default;
    virtual ~CTextManager();
    CTextManager(const CTextManager&) = delete;
    CTextManager& operator=(const CTextManager&) = delete;

    // Refreshes the queued item with exactly this text and rectangle (new font, colour, alpha and format),
    // or appends a new one. The font index is checked only when drawing.
    void AddText(int font, const RECT& rect, uint32_t colour, const char* text, int alpha, int format);
    // A box of 1024 by 768 from (x, y), no alignment.
    void AddTextAt(int font, int16_t x, int16_t y, uint32_t colour, const char* text, int alpha);

    // Drops the items not added since the last drawing, then draws the rest font by font, each font's
    // items in the order they were added.
    void Draw();
    void Clear();

    const std::vector<std::unique_ptr<TextItem>>& Items() const { return m_items; }

private:
    std::vector<std::unique_ptr<TextItem>> m_items;
};
