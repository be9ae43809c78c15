#pragma once
#include <cstdint>

#include "scene/Puzzle.h"

class CObj;

struct BarBottle {
    int32_t id = 0; // the number in its label minus one
    CObj* object = nullptr;
};

struct BarPlace {
    int32_t index = 0;
    BarBottle* bottle = nullptr;
};

// Eighteen bottles on shelves: the player picks two and they change places, until every bottle stands
// where the scene file put it. A place has no position of its own: it is where its bottle stands.
class CAppPuzzleBar : public CPuzzle {
public:
    static constexpr int kBottles = 18;

    CAppPuzzleBar();
    ~CAppPuzzleBar() override;

    void Update(float seconds) override;
    void Render() override;
    void OnCommand(const char* command, const char* argument) override;
    void Init(const char* name, CScene* scene) override;
    bool IsSkipBlocked() override;

    // Every place holds its own bottle (never for a refused scene).
    bool IsSolved() const;
    // The id of the bottle standing in the place.
    int BottleAt(int place) const { return m_places[place].bottle->id; }
    int GetSelectedPlace() const { return m_nSelectedPlace; }

private:
    void LoadOrScramble();
    bool RestoreFromBlock();
    void Scramble();
    void Swap(int a, int b, bool atOnce);
    void SaveState();

    BarPlace m_places[kBottles];
    BarBottle m_bottles[kBottles];
    int32_t m_nSelectedPlace = -1;
    // False when the scene lacks a bottle: the game then does nothing and saves nothing.
    bool m_bReady = false;
};
