#pragma once
#include <cstdint>

#include "scene/Puzzle.h"

class CObj;

struct GateJewel {
    int32_t id = 0; // its label number minus one
    CObj* object = nullptr;
};

struct GateCell {
    int32_t x = 0, y = 0; // where the scene file puts the jewel of this setting
    GateJewel* jewel = nullptr;
};

struct GateRing {
    CObj* object = nullptr;
    GateCell* cells[6] = {}; // in the order the ring carries its jewels
};

// Thirteen jewels on three overlapping rings of six settings; a turn carries a ring's jewels one setting
// along it, and the settings where rings cross pass jewels from one ring to another. Yellow jewels in the
// four central settings win.
class CAppPuzzleGate : public CPuzzle {
public:
    static constexpr int kJewels = 13;
    static constexpr int kRings = 3;
    static constexpr int kRingSettings = 6;

    CAppPuzzleGate() = default;
    ~CAppPuzzleGate() override;

    void Update(float seconds) override;
    void Render() override;
    void OnClick(int16_t x, int16_t y) override;
    void OnCommand(const char* command, const char* argument) override;
    void Init(const char* name, CScene* scene) override;

    // Yellow jewels in settings 2, 3, 4 and 9.
    bool IsSolved() const;
    // The id of the jewel in the setting (0..12).
    int JewelAt(int setting) const { return m_settings[setting].jewel->id; }

private:
    const char* FindObjects();
    static bool IsYellow(const CObj* jewel);
    void LoadOrScramble();
    bool RestoreFromBlock();
    void Scramble();
    void RotateRing(int ring, bool clockwise);
    void PutJewel(const GateCell& setting);
    void SaveState();

    GateJewel m_jewels[kJewels];
    GateCell m_settings[kJewels];
    GateRing m_rings[kRings];
    // False when the scene's gate was refused: the game then does nothing and saves nothing.
    bool m_bReady = false;
};
