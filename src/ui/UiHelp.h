#pragma once
#include "core/Rect.h"
#include "scene/Puzzle.h"

#include <cstdint>
#include <vector>

// One row of a help section, laid out on its page.
struct HelpEntry {
    char title[32] = {};
    char* body = nullptr; // owned; null when the row has none
    uint8_t newTitle = 0; // the title differs from the previous entry's
    int16_t page = 0;
    int16_t titleHeight = 0; // 0 without a new title
    int16_t bodyHeight = 0;
};

// The help dialog: the rows of "text\help.txt" for the situation the player is in (a hidden-object
// game, the overlay on screen, or the default section), laid out in pages.
class CUiHelp : public CPuzzle {
public:
    static constexpr int kEntryGap = 15;

    CUiHelp();
    ~CUiHelp() override;

    void Init(const char* name, CScene* scene) override;
    void Render() override;
    void OnChar(int key) override;
    void OnCommand(const char* command, const char* argument) override;
    bool TestCondition(const char* keyword, const char* argument) override;
    // True when any row of the section was found.
    bool LoadSection(const char* section);

    int16_t GetPage() const { return m_nPage; }
    int16_t GetPageCount() const { return m_nPageCount; }
    const std::vector<HelpEntry*>& Entries() const { return m_entries; }

private:
    void ChooseSection();

    RECT m_rcHelp;
    int16_t m_nPage = 0;
    int16_t m_nPageCount = 1;
    std::vector<HelpEntry*> m_entries;
};
