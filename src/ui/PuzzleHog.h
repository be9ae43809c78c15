#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Rect.h"
#include "scene/Puzzle.h"

class CObj;

// One listed thing to find: a findable item, or one member of a multi-part group (all members share
// the list position; the position is found when every member is).
struct HogEntry {
    CObj* object = nullptr; // the scene's item; not owned
    int16_t found = 0;
    int16_t position = 0; // 0..14
    uint8_t partBit = 1;  // 1 for a single item; 1, 2, 4, ... for the members of a group
    uint8_t multiPart = 0;
};

// The hidden-object game: a list of up to fifteen of the scene's findable items, found by clicking,
// with quick misses punished in expert mode, objects that can be dragged onto others, and the list and
// its finds kept in the profile so a game can be left and resumed. The drawing of the list, the effect
// of a find and the completion belong to the game's variant.
class CPuzzleHog : public CPuzzle {
public:
    static constexpr int16_t kListLength = 15;
    static constexpr int kMaxAlwaysListed = 5;
    // The found bits of a position are one byte.
    static constexpr int kMaxGroupMembers = 8;
    // A saved list byte naming no item: the positions after a short list's last.
    static constexpr uint8_t kNoItem = 0xFF;
    static constexpr float kMissWindow = 10.0f;
    static constexpr int16_t kMissesPunished = 3;
    static constexpr float kPenaltySeconds = 90.0f;
    static constexpr float kLabelFadeRate = 250.0f;
    static constexpr float kDragDepth = 2500.0f;
    static constexpr int kTabKey = 9;

    CPuzzleHog();
    ~CPuzzleHog() override;

    void Update(float seconds) override;
    void RenderTop() override;
    bool OnBeginDrag(int16_t x, int16_t y) override;
    bool OnDrop(int16_t x, int16_t y) override;
    void OnClick(int16_t x, int16_t y) override;
    void OnChar(int) override {}
    void OnKeyUp(int key) override;
    void OnCommand(const char* command, const char* argument) override;
    bool TestCondition(const char* keyword, const char* argument) override;
    void Init(const char* name, CScene* scene) override;
    CObj* GetHintObject() override;
    bool HidesCursorLabel() override { return m_pDragged != nullptr; }

    virtual void DrawItemList() {}
    virtual void OnComplete(bool /*force*/) {}
    virtual bool CanFind(HogEntry*) { return true; }
    virtual void OnItemFound(HogEntry* entry);

    HogEntry* EntryAt(int16_t position) const;
    int16_t RemainingParts(int16_t position) const;
    bool IsHighlighted(int16_t position) const;
    void SaveFound(HogEntry* entry);
    bool IsListed(const CObj* object) const;
    void BuildList();
    // False, with nothing listed, when the saved list no longer fits the scene's items.
    bool RestoreList();
    void AddMultiPartEntry(const char* label, int16_t position, uint8_t foundBits);
    bool IsFoundByName(const char* text);
    void HideAllLabels();

    const std::vector<HogEntry*>& Entries() const { return m_entries; }
    int16_t GetListLength() const { return m_nListLength; }
    int16_t GetFoundCount() const { return m_nFoundCount; }
    const RECT& GetListPanel() const { return m_rcListPanel; }
    HogEntry* GetJustFound() const { return m_pJustFound; }
    float GetLabelFade() const { return m_fLabelFade; }
    int16_t GetMisses() const { return m_nMisses; }
    float GetMissWindow() const { return m_fMissWindow; }
    CObj* GetDragged() const { return m_pDragged; }

protected:
    // The scene whose items the game lists: the hosting scene.
    CScene* ItemScene() const;
    // The scene's findable items in scene order; the saved list names them by index.
    std::vector<CObj*> FindableItems() const;
    void MarkFound(HogEntry* entry);
    void FindObject(CObj* object);
    void StartDrag(CObj* object);
    bool IsAcceptableDraw(const std::vector<CObj*>& items, size_t index,
                          const std::vector<size_t>& always) const;
    void SendDraggedHome();
    void Miss();
    bool PenaltyRunning() const;
    void DeleteEntries(bool showObjects);
    void StoreList() const;
    void StoreFound() const;

    std::vector<HogEntry*> m_entries; // owned, in list-building order
    int16_t m_nListLength = kListLength;
    int16_t m_nFoundCount = 0;
    RECT m_rcListPanel{233, 677, 833, 770};
    HogEntry* m_pJustFound = nullptr;
    float m_fLabelFade = 0;
    int16_t m_nMisses = 0;
    float m_fMissWindow = 0;
    CObj* m_pDragged = nullptr;
    float m_DragHome[3] = {};
    // Copies of the profile's list and found bits, so the game plays the same without a profile.
    uint8_t m_List[kListLength] = {};
    uint8_t m_Found[kListLength] = {};
};
