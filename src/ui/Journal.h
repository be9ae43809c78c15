#pragma once
#include "core/NodeRowHolders.h"
#include "scene/Puzzle.h"

#include <cstdint>

class CObjSprite;

// The journal: a book of illustrated pages shown a spread at a time with page turning, the map tab with
// a marker on the player's location, and the tasks tab listing the tasks whose conditions hold, each
// with details that open under it. The page reached is kept in the node tag "journal_page". The page art
// hangs on the node's journal rows: the journal frees it when it closes, or when the node goes first.
class CJournal : public CPuzzle, public INodeRowHolder {
public:
    enum Tab : int32_t { TabJournal = 0, TabMap = 1, TabTasks = 2 };
    static constexpr float kFadeRate = 2.5f; // of the turn and the tab fades, per second
    static constexpr int kPageWidth = 683;
    static constexpr int kNoTask = -1;

    CJournal();
    ~CJournal() override;
    void ReleaseNodeRows() override;

    void Init(const char* name, CScene* scene) override;
    void Update(float seconds) override;
    void Render() override;
    void OnClick(int16_t x, int16_t y) override;
    void ReleaseDeviceObjects() override;
    void RestoreDeviceObjects() override;
    void OnCommand(const char* command, const char* argument) override;
    bool TestCondition(const char* keyword, const char* argument) override;

    bool CanTurnLeft(int page) const { return page > 1; }
    bool CanTurnRight(int page) const { return page + 1 < m_nLastPage; }
    int16_t SpreadOf(int page) const;
    void LoadSpreadArt(int page);
    void FreeSpreadArt(int page);
    void GoToLastPage();

    int16_t GetPage() const { return m_nPage; }
    int16_t GetLastPage() const { return m_nLastPage; }
    int32_t GetTab() const { return m_nTab; }
    float GetTurnProgress() const { return m_fTurnProgress; }
    int32_t GetExpandedTask() const { return m_nExpandedTask; }

private:
    void ShowJournalTab(bool silent);
    void ShowMapTab(bool silent);
    void ShowTasksTab(bool silent);
    void FadeInJournalTab();
    void FadeOutJournalTab();
    void FadeInMap();
    void FadeOutMap();
    void FadeInTasksTab();
    void FadeOutTasksTab();
    void PlaceMapMarker();
    void StartPageTurn(bool forward);
    void FinishPageTurn();
    void LeaveTab();
    void RenderPages(int alpha);
    void RenderSpread(int page, int alpha);
    void RenderTasks(int alpha);
    // Walks the listed tasks with their layout; visit returns true to stop the walk.
    template <class Visit> void WalkTasks(Visit&& visit);
    void StoreTag(const char* name, int value);

    int16_t m_nPage = 1;
    int16_t m_nLastPage = 0;
    float m_fTurnProgress = 0;
    float m_fJournalFade = 0;
    float m_fTasksFade = 0;
    int16_t m_nTurnForward = 0;
    int32_t m_nTab = TabJournal;
    CObjSprite* m_pBullet = nullptr;
    int32_t m_nExpandedTask = kNoTask;
};
