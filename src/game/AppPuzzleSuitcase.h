#pragma once
#include <cstdint>

#include "scene/Puzzle.h"

class CObj;

// Three number dials, each a drum of the digits 0 to 9 seen through a window, rolled one digit at a time
// by "turn" commands to a fixed combination. A turn animates for half a second and counts when it is
// committed a little later; turns asked for meanwhile are lost.
class CAppPuzzleSuitcase : public CPuzzle {
public:
    static constexpr int kDialCount = 3, kSlotCount = 10;
    // The code that opens the lock. It is part of the game's story rather than of the scene file: the
    // player reads it in the first flashback, whose node tag fb0_code also lifts the skip block below, so
    // these digits must match what that flashback's art and lines show.
    static constexpr int16_t kCombination[kDialCount] = {7, 3, 9};
    static constexpr float kRollSeconds = 0.6f;

    CAppPuzzleSuitcase();
    ~CAppPuzzleSuitcase() override;

    void Update(float seconds) override;
    void Render() override;
    void OnCommand(const char* command, const char* argument) override;
    void Init(const char* name, CScene* scene) override;
    bool IsSkipBlocked() override;

    void StartTurn(int dial);
    void CommitTurn(int dial);
    void StepDialAtOnce(int dial);

    int16_t GetValue(int dial) const { return m_values[dial]; }
    CObj* GetSlot(int dial, int slot) const { return m_slots[dial][slot]; }
    bool IsRolling() const { return m_fRollTimer > 0; }

private:
    bool FindSprites();
    void LayOutDrums();
    void LoadState();
    void SaveState();
    void RotateSlots(int dial);

    CObj* m_slots[kDialCount][kSlotCount] = {};
    float m_fRollTimer = 0;
    int16_t m_nActiveDial = 0;
    int16_t m_values[kDialCount] = {};
    // False when the scene lacks a digit sprite: the game then does nothing and saves nothing.
    bool m_bReady = false;
};
