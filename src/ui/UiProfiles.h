#pragma once
#include "core/ProfileRecord.h"
#include "core/Rect.h"
#include "scene/Puzzle.h"

#include <cstdint>

class CObjSprite;
class CScene;

// The list of the five player profiles: a click selects one, "new" opens the name dialog, which hands the
// list its answer (TakeName), and "delete" asks first and then moves the profiles behind the deleted one up
// a row. Scripts may send the answer as the commands "player" and "mode" too. The rows list the named
// profiles in slot order; a slot that keeps a file the game cannot read is never listed, chosen or written.
class CUiProfiles : public CPuzzle {
public:
    static constexpr int16_t kMaximum = kProfileCount;
    static constexpr int kRowStep = 37;
    enum class Choice { Added, Taken, NoRoom, NoName };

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

    // A new player of that name and mode (0 casual, above 0 expert) in the first free slot
    // (CState::IsSlotFree); a name the
    // list holds already (in any case) makes that player current instead, their mode kept. What is chosen is
    // written at once.
    Choice AddOrSelect(const char* name, int mode = 0);
    // The name dialog's answer: AddOrSelect, and for a name that is taken the message that says so.
    void TakeName(const char* name, int mode);
    void DeleteCurrent();

    int16_t GetCount() const { return m_nCount; }
    const char* GetListedName(int row) const { return row >= 0 && row < kMaximum ? m_szNames[row] : ""; }
    const RECT& GetRow(int row) const { return m_rcRows[row]; }

private:
    void ListProfiles();
    void SelectSlot(int slot);
    int CurrentSlot() const;
    // The row of the current profile; -1 when it is not listed.
    int CurrentRow() const;
    // The first slot a new player may take; -1 when none is.
    int FreeSlot() const;

    char m_szNames[kMaximum][kProfileNameSize] = {};
    int16_t m_nSlots[kMaximum] = {}; // the slot of each row
    int16_t m_nCount = 0;
    RECT m_rcRows[kMaximum]{};
    CObjSprite* m_pGlow = nullptr;
};
