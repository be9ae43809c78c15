#pragma once
#include <cstdint>

#include "core/Rect.h"
#include "scene/Puzzle.h"

class CObj;

// The two dots under an hour's button: how many of that hour stand on the board.
struct HourDotPair {
    float x = 0, y = 0; // where the bracket stands while this hour is selected
    CObj* first = nullptr;
    CObj* second = nullptr;
    uint8_t firstUsed = 0, secondUsed = 0;

    // Lights the first free dot; false when both are lit.
    bool Use();
    // Darkens the second lit dot, else the first; false when neither is lit.
    bool Free();
    int Count() const { return (firstUsed ? 1 : 0) + (secondUsed ? 1 : 0); }
};

// The row of hour buttons with the bracket over the selected one.
struct HourPanel {
    static constexpr int kHours = 12;

    CObj* bracket = nullptr;
    int16_t selected = 0; // the selected hour minus one
    HourDotPair pairs[kHours];

    void Init();
    void Select(int hour);
    bool UseSelected();
    bool FreeHour(int hourIndex);
    // Puts the bracket over the selected hour at once.
    void PlaceBracket();
};

struct HourCell {
    enum Link { Left, Right, Up, Down, kLinks };

    RECT rect = {};
    float centreX = 0, centreY = 0;
    int16_t hour = -1; // 0..11 for the hours 1..12; -1 when empty
    uint8_t fixed = 0;
    HourCell* links[kLinks] = {};
};

// Twenty-four squares on two loops of twelve joined by a bridge, filled with the hours 1 to 12 twice each
// so that hours linked by a path are neighbours on the clock face. Four squares are printed with fixed
// hours. There is no scramble: a fresh board shows only the fixed hours.
class CAppPuzzleHour : public CPuzzle {
public:
    static constexpr int kColumns = 6;
    static constexpr int kRows = 4;
    static constexpr int kCells = kColumns * kRows;
    static constexpr int kLayoutSize = 74;

    CAppPuzzleHour() = default;
    ~CAppPuzzleHour() override;

    void Update(float seconds) override;
    void Render() override;
    void OnClick(int16_t x, int16_t y) override;
    void OnCommand(const char* command, const char* argument) override;
    void Init(const char* name, CScene* scene) override;

    // Every square holds an hour (never for a refused scene).
    bool IsSolved() const;
    // The hour (1..12) in the cell, 0 when empty.
    int HourAt(int cell) const { return m_cells[cell].hour + 1; }
    int GetSelectedHour() const { return m_panel.selected + 1; }
    const HourDotPair& GetDots(int hour) const { return m_panel.pairs[hour - 1]; }

private:
    bool HasItsObjects() const;
    void InitCells();
    void FixCell(int cell, int hour);
    void LinkCells();
    void LoadState();
    bool IsBlockPlayable(const uint8_t* block) const;
    HourCell* CellAt(int x, int y);
    void PlaceHour(HourCell& cell);
    void SaveState();

    HourPanel m_panel;
    HourCell m_cells[kCells];
    CObj* m_pHighlight = nullptr;
    CObj* m_numbers[HourPanel::kHours] = {};
    // False when the scene lacks an object: the game then does nothing and saves nothing.
    bool m_bReady = false;
};
