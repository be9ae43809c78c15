#pragma once
#include <cstdint>

#include "scene/Puzzle.h"

class CObj;

// A picture of eight sliding tiles and a gap on a 3 by 3 frame. A click slides a tile beside the gap into
// it; every tile in its own cell with the gap bottom right wins. A tile at home glows: the scene's glow
// objects ask the mini-game through the condition "action glow N".
class CAppPuzzlePaintings : public CPuzzle {
public:
    static constexpr int kCells = 9;
    static constexpr int kGap = 8; // the gap's tile number, and its home cell
    enum Direction { None = -1, Up = 0, Down = 1, Left = 2, Right = 3 };

    CAppPuzzlePaintings();
    ~CAppPuzzlePaintings() override;

    void Update(float seconds) override;
    void Render() override;
    void OnClick(int16_t x, int16_t y) override;
    void OnCommand(const char* command, const char* argument) override;
    bool TestCondition(const char* keyword, const char* argument) override;
    void Init(const char* name, CScene* scene) override;

    bool IsSolved() const;
    // The tiles can be brought home by slides.
    bool IsSolvable() const;
    // The tile in the cell (0..7), kGap for the gap.
    int TileAt(int cell) const { return m_board[cell]; }
    int FindDirection(int cell) const;
    int GetLastSlideDirection() const { return m_nSlideDirection; }

private:
    void LoadOrShuffle();
    bool RestoreFromBlock();
    void Shuffle();
    void PlaceTile(int cell, bool glide);
    void TilePosition(int tile, int cell, float* x, float* y) const;
    int FindMovableTileAt(int16_t x, int16_t y);
    void SlideTile(int cell);
    void SaveState();

    CObj* m_tiles[kCells] = {};
    int16_t m_board[16] = {};
    int16_t m_nCellCount = kCells;
    int16_t m_nColumns = 3;
    int16_t m_nRows = 3;
    int16_t m_nSlideFrom = 0, m_nSlideDirection = None, m_nSlideTo = 0;
    // False when the scene lacks a tile: the game then does nothing and saves nothing.
    bool m_bReady = false;
};
