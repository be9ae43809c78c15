#pragma once
#include "core/ProfileRecord.h"
#include "core/Rect.h"
#include "scene/Puzzle.h"

#include <cstdint>

class CObjSprite;

// The list of the five player profiles: a click selects one, "new" opens the name dialog, whose answer
// comes back as the commands "player" and "mode", and "delete" asks first and then moves the profiles
// behind the deleted one up a slot.
class CUiProfiles : public CPuzzle {
public:
    static constexpr int16_t kMaximum = kProfileCount;
    static constexpr int kRowStep = 37;

    CUiProfiles() = default;
    ~CUiProfiles() override;

    void Init(const char* name, CScene* scene) override;
    void Render() override;
    void OnClick(int16_t x, int16_t y) override;
    void OnChar(int key) override;
    void OnCommand(const char* command, const char* argument) override;
    bool TestCondition(const char* keyword, const char* argument) override;
    void ReleaseDeviceObjects() override;
    void RestoreDeviceObjects() override;

    void AddOrSelect(const char* name);
    void DeleteCurrent();

    int16_t GetCount() const { return m_nCount; }
    const char* GetListedName(int slot) const { return slot >= 0 && slot < kMaximum ? m_szNames[slot] : ""; }
    const RECT& GetRow(int slot) const { return m_rcRows[slot]; }

private:
    void SelectSlot(int slot);
    int CurrentSlot() const;

    char m_szNames[kMaximum][kProfileNameSize] = {};
    int16_t m_nCount = 0;
    RECT m_rcRows[kMaximum]{};
    CObjSprite* m_pGlow = nullptr;
};
