#pragma once
#include <cstdint>
#include <vector>

#include "scene/Puzzle.h"

class CObj;

struct DartSection {
    CObj* section = nullptr;
    CObj* markers[4] = {}; // one dart drawn in four orientations, shared by every section
    int32_t quad = 0;      // 1..4: the marker that shows a dart here
    int32_t score = 0;
    uint8_t hit = 0; // 1 while a dart is in this section
};

// Darts counted down from 101: five darts placed on the board's sections by clicking, a click on a section
// holding a dart taking it back. A tally beside the board shows each subtraction; five darts leaving
// exactly 0 win. No scramble: a fresh game starts with every dart in hand.
class CAppPuzzleDarts : public CPuzzle {
public:
    static constexpr int kSections = 20;
    static constexpr int kDarts = 5;
    static constexpr int kStart = 101;

    CAppPuzzleDarts() = default;
    ~CAppPuzzleDarts() override;

    void Update(float seconds) override;
    void Render() override;
    void OnCommand(const char* command, const char* argument) override;
    void Init(const char* name, CScene* scene) override;
    bool IsSkipBlocked() override;

    int GetRemainder() const { return m_nRemainder; }
    int GetDartsInHand() const { return m_nDartsInHand; }
    // The sections holding a dart, in the order the darts went in.
    std::vector<int> ThrownSections() const;

private:
    bool FindObjects();
    void LoadState();
    void ToggleDart(int n);
    void ThrowDart(int n);
    void RemoveDart(int n);
    void DrawTally();
    void DrawNumber(int right, int top, int value);
    void DrawDartMarker(const DartSection& section);
    void SaveState();

    int32_t m_nRemainder = kStart;
    DartSection m_sections[kSections];
    int32_t m_nDartsInHand = kDarts;
    CObj* m_handDarts[kDarts] = {};
    CObj* m_digits[10] = {};
    CObj* m_pMinus = nullptr;
    CObj* m_pLine = nullptr;
    std::vector<DartSection*> m_thrown;
    // False when the scene lacks an object: the game then does nothing and saves nothing.
    bool m_bReady = false;
};
