/*
 * Owns the queued items. AddText matches on text and rectangle and marks the item touched. Draw
 * drops untouched items, draws the rest with one BeginText/EndText pair per font that has items,
 * then clears every mark.
 */
#include "platform/TextManager.h"

#include "platform/FontManager.h"

#include <algorithm>

namespace {

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

CTextManager::~CTextManager() {
    Clear();
}

void CTextManager::AddText(int font, const RECT& rect, uint32_t colour, const char* text, int alpha,
                           int format) {
    if (!text)
        return;
    // Exact comparison: a text that changes only in case must show its new letters.
    auto found = std::find_if(m_items.begin(), m_items.end(), [&](const std::unique_ptr<TextItem>& item) {
        // Font, colour, alpha and format are not part of the match, so restyling a text updates it
        // in place rather than queueing a second copy.
        return SameRect(item->rect, rect) && item->text == text;
    });
    TextItem* item = nullptr;
    if (found != m_items.end()) {
        item = found->get();
    } else {
        m_items.push_back(std::make_unique<TextItem>());
        item = m_items.back().get();
        item->text = text;
        item->rect = rect;
    }
    item->font = int16_t(font);
    item->colour = colour;
    item->alpha = int16_t(alpha);
    item->format = format;
    item->touched = true;
}

void CTextManager::AddTextAt(int font, int16_t x, int16_t y, uint32_t colour, const char* text, int alpha) {
    // The sums are done in int, so an x near the int16 limit gives a right edge past 32767 instead
    // of wrapping.
    AddText(font, RECT{x, y, x + 1024, y + 768}, colour, text, alpha, 0);
}

void CTextManager::Draw() {
    std::erase_if(m_items, [](const std::unique_ptr<TextItem>& item) { return !item->touched; });
    if (g_pFontManager) {
        // An item whose font lies outside 0..count-1 matches no pass and is never drawn, yet it
        // stays queued for as long as it is re-added.
        const int fontCount = g_pFontManager->GetFontCount();
        for (int font = 0; font < fontCount; ++font) {
            bool begun = false;
            for (const std::unique_ptr<TextItem>& item : m_items) {
                if (item->font != font)
                    continue;
                if (!begun) {
                    g_pFontManager->BeginText(font);
                    begun = true;
                }
                g_pFontManager->DrawTextWrapped(*item);
            }
            if (begun)
                g_pFontManager->EndText(font);
        }
    }
    for (const std::unique_ptr<TextItem>& item : m_items)
        item->touched = false;
}

void CTextManager::Clear() {
    m_items.clear();
}
