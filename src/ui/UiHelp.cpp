/*
 * Shows a help screen of text from text\help.txt, taking the rows whose first field names a
 * section chosen from the top active scene's puzzle. The rows are split into pages that fit the
 * hit rect of the scene's "help_back" object. Init sets that rect, then ChooseSection loads a
 * section, and LoadSection measures each row to assign it a page. Render draws the current page's
 * rows, and "prev"/"next" step through the pages, wrapping at either end. The entries and their
 * body strings are owned here and freed in the destructor.
 */
#include "ui/UiHelp.h"

#include "core/EventLoop.h"
#include "core/MathUtil.h"
#include "core/StringUtil.h"
#include "core/TextFile.h"
#include "platform/FontManager.h"
#include "scene/Obj.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

#include <cstring>
#include <strings.h>

namespace {

constexpr int kLineSize = 1024;
constexpr int kTitleFont = 3;
constexpr int kBodyFont = 2;
constexpr uint32_t kColour = 0xffc3a464;
constexpr int kFormat = 0x100000;

// Height of the text wrapped to the rect's width, or 0 without a font manager or for a null text,
// such as an entry with no body.
int16_t WrappedHeight(int font, const RECT& rect, const char* text) {
    if (!g_pFontManager || !text)
        return 0;
    SIZE size;
    g_pFontManager->MeasureTextWrapped(font, rect, text, size, kFormat);
    return int16_t(size.cy);
}

} // namespace

CUiHelp::CUiHelp() = default;

CUiHelp::~CUiHelp() {
    for (HelpEntry* entry : m_entries) {
        delete[] entry->body;
        delete entry;
    }
}

void CUiHelp::Init(const char* name, CScene* scene) {
    CPuzzle::Init(name, scene);
    CObj* back = scene ? scene->FindObject("help_back") : nullptr;
    // The rect has to be set before ChooseSection, because LoadSection measures every row against
    // its width.
    m_rcHelp = back ? HeldRect(back->m_rcHit) : RECT{};
    ChooseSection();
    if (scene)
        scene->RefreshObjects();
}

void CUiHelp::ChooseSection() {
    CScene* top = g_pSceneManager ? g_pSceneManager->GetTopActiveScene() : nullptr;
    CPuzzle* overlay = top ? top->GetPuzzle() : nullptr;
    bool found = false;
    // Hidden-object games share the "hogs" section, except those whose lowercased name contains
    // "frog_". If "hogs" has no rows, the puzzle's own name is tried, then "default".
    if (overlay && overlay->IsHiddenObjectGame()) {
        std::string name = LowerCopy(overlay->GetName());
        if (name.find("frog_") == std::string::npos)
            found = LoadSection("hogs");
    }
    if (!found && overlay)
        found = LoadSection(overlay->GetName());
    if (!found)
        LoadSection("default");
}

bool CUiHelp::LoadSection(const char* section) {
    FileStream* file = OpenTextFile("text\\help.txt");
    if (!file)
        return false;
    RECT layout = m_rcHelp;
    const int width = m_rcHelp.right - m_rcHelp.left;
    std::string previousTitle;
    bool found = false;
    char line[kLineSize];
    while (ReadTextLine(line, sizeof line, file)) {
        char name[kLineSize], title[kLineSize], body[kLineSize];
        // A line with no fields at all ends the reading, even if matching rows follow it.
        if (SplitFields(line, "\t\r\n", name, title, body) == 0)
            break;
        if (!EqualNoCase(name, section ? section : ""))
            continue;
        found = true;
        auto* entry = new HelpEntry();
        char unquoted[kLineSize];
        UnquoteField(unquoted, sizeof unquoted, title);
        CopyBounded(entry->title, sizeof entry->title, unquoted);
        // Consecutive rows with the same title (ignoring case) draw it once. Only the first of
        // them gets newTitle and a title height.
        if (previousTitle.empty() || !EqualNoCase(previousTitle, entry->title)) {
            entry->newTitle = 1;
            previousTitle = entry->title;
        }
        if (body[0]) {
            UnquoteField(unquoted, sizeof unquoted, body);
            entry->body = new char[std::strlen(unquoted) + 1];
            std::strcpy(entry->body, unquoted);
        }
        const RECT measure{0, 0, width, 0};
        if (entry->newTitle)
            entry->titleHeight = WrappedHeight(kTitleFont, measure, entry->title);
        entry->bodyHeight = WrappedHeight(kBodyFont, measure, entry->body);
        const int height = entry->titleHeight + entry->bodyHeight;
        // A row that would run past the rect's bottom starts a new page at the rect's top. For
        // example, with top 100, bottom 500, layout.top 400 and height 120: 500 < 520, so
        // layout.top becomes 100 and then 220.
        if (m_rcHelp.bottom < layout.top + height) {
            ++m_nPageCount;
            layout = m_rcHelp;
        } else {
            layout.top += kEntryGap;
        }
        layout.top += height;
        entry->page = int16_t(m_nPageCount - 1);
        m_entries.push_back(entry);
    }
    FileClose(file);
    return found;
}

void CUiHelp::Render() {
    if (!m_pOwnerScene)
        return;
    CTextManager& texts = m_pOwnerScene->GetTextManager();
    const int alpha = m_pOwnerScene->GetAlpha();
    RECT rect = m_rcHelp;
    for (const HelpEntry* entry : m_entries) {
        if (entry->page != m_nPage)
            continue;
        if (entry->newTitle) {
            texts.AddText(kTitleFont, rect, kColour, entry->title, alpha, kFormat);
            rect.top += entry->titleHeight;
        }
        if (entry->body)
            texts.AddText(kBodyFont, rect, kColour, entry->body, alpha, kFormat);
        // This must advance by the same heights LoadSection used, or rows will overlap or overflow
        // their page.
        rect.top += entry->bodyHeight + kEntryGap;
    }
}

void CUiHelp::OnCommand(const char* command, const char*) {
    if (!command)
        return;
    // With three pages, "prev" on page 0 gives page 2, and "next" on page 2 gives page 0.
    if (strcasecmp(command, "prev") == 0)
        m_nPage = int16_t(m_nPage == 0 ? m_nPageCount - 1 : m_nPage - 1);
    else if (strcasecmp(command, "next") == 0)
        m_nPage = int16_t(m_nPage >= m_nPageCount - 1 ? 0 : m_nPage + 1);
}

bool CUiHelp::TestCondition(const char* keyword, const char*) {
    // The page buttons are offered only when there are two or more pages. Every other keyword
    // passes.
    if (keyword && (strcasecmp(keyword, "prev") == 0 || strcasecmp(keyword, "next") == 0))
        return m_nPageCount > 1;
    return true;
}

void CUiHelp::OnChar(int key) {
    // Escape closes the help scene, but only while the interpreter is not busy.
    if (g_pEventLoop && !g_pEventLoop->IsBusy() && key == 27)
        g_pEventLoop->RunScript("scene close", nullptr);
}
