/*
 * Loads the credits file once, at construction, into owned entries, then draws them each frame as
 * one column starting at the scroll offset, which Update lowers at a fixed speed. Render lays the
 * entries out top to bottom from that offset and leaves a gap before the first entry of each
 * block. Once the whole column has passed above the top of the screen, Render restarts it from the
 * bottom.
 */
#include "ui/MenuCredits.h"

#include "core/TextFile.h"
#include "platform/FontManager.h"
#include "scene/ObjSprite.h"
#include "scene/Scene.h"

#include <cstring>

namespace {

constexpr int kLineSize = 512;
constexpr int kColumnLeft = 758;
constexpr int kColumnRight = 1346;
constexpr int kEntryHeight = 100;
// Pictures are centred in a column of this width from the left of the text column.
constexpr int kImageColumnWidth = 360;
constexpr uint32_t kColour = 0xf0ffffff;
constexpr int kFontOfStyle[] = {2, 3, 4};
const char kSpacer[] = "<br>";

int FontOf(const CreditsEntry& entry) {
    // A style outside 0 to 2 falls back to the font of style 0; style 1, for example, uses font 3.
    return kFontOfStyle[entry.style >= 0 && entry.style <= 2 ? entry.style : 0];
}

int WrappedHeight(const CreditsEntry& entry, const RECT& rect) {
    // Without a font manager every text height is 0, so entries stack with no spacing and no gaps
    // between blocks.
    if (!g_pFontManager)
        return 0;
    SIZE size;
    g_pFontManager->MeasureTextWrapped(FontOf(entry), rect, entry.text, size, TEXT_CENTER);
    return size.cy;
}

} // namespace

CMenuCredits::CMenuCredits() {
    ReadCredits();
}

CMenuCredits::~CMenuCredits() {
    for (CreditsEntry* entry : m_entries) {
        delete[] entry->text;
        delete entry->image;
        delete entry;
    }
}

void CMenuCredits::ReadCredits() {
    FileStream* file = OpenTextFile("text\\credits.txt");
    if (!file)
        return;
    char line[kLineSize];
    CreditsEntry* blockFirst = nullptr;
    int inBlock = 0;
    while (ReadTextLine(line, sizeof line, file)) {
        // Lines shorter than two characters end the current block, so the next entry starts a new
        // one.
        if (std::strlen(line) < 2) {
            inBlock = 0;
            continue;
        }
        auto* entry = new CreditsEntry();
        char text[kLineSize];
        UnquoteField(text, sizeof text, line);
        entry->text = new char[std::strlen(text) + 1];
        std::strcpy(entry->text, text);
        // The picture loads from the raw line, while the entry's text keeps the unquoted form.
        if (std::strstr(line, ".png")) {
            entry->image = new CObjSprite();
            entry->image->Load(line);
        }
        if (inBlock == 0) {
            entry->style = 2;
            blockFirst = entry;
        } else {
            // The first entry's style changes only when a second entry arrives, so a block of
            // three reads 1, 0, 0 and a lone entry stays 2.
            if (inBlock == 1)
                blockFirst->style = 1;
            entry->style = 0;
        }
        ++inBlock;
        m_entries.push_back(entry);
    }
    FileClose(file);
}

void CMenuCredits::Update(float seconds) {
    m_fScroll -= kScrollSpeed * seconds;
}

void CMenuCredits::Render() {
    int y = int(m_fScroll);
    for (CreditsEntry* entry : m_entries) {
        RECT rect{kColumnLeft, y, kColumnRight, y + kEntryHeight};
        const int height = WrappedHeight(*entry, rect);
        // Block heads get a blank of their own text height above them.
        if (entry->style == 1 || entry->style == 2) {
            y += height;
            rect = RECT{kColumnLeft, y, kColumnRight, y + kEntryHeight};
        }
        if (entry->image) {
            // A picture 200 pixels wide is drawn at x = 758 + 80 = 838.
            const int x = kColumnLeft + (kImageColumnWidth - entry->image->m_nWidth) / 2;
            entry->image->DrawAt(float(x), float(y), 0.0f, entry->image->m_nAlpha, 0.0f, 0.0f);
            y += entry->image->m_nHeight;
            continue;
        }
        // A spacer draws nothing but still advances y by its measured height.
        if (std::strcmp(entry->text, kSpacer) != 0 && m_pOwnerScene)
            m_pOwnerScene->GetTextManager().AddText(FontOf(*entry), rect, kColour, entry->text, 255,
                                                    TEXT_CENTER);
        y += height;
    }
    // A negative y means the last entry's bottom edge is above the screen.
    if (y < 0)
        m_fScroll = kStartY;
}

void CMenuCredits::ReleaseDeviceObjects() {
    CPuzzle::ReleaseDeviceObjects();
    for (CreditsEntry* entry : m_entries)
        if (entry->image)
            entry->image->ReleaseDeviceObjects();
}

void CMenuCredits::RestoreDeviceObjects() {
    CPuzzle::RestoreDeviceObjects();
    for (CreditsEntry* entry : m_entries)
        if (entry->image)
            entry->image->RestoreDeviceObjects();
}
