#pragma once
#include <cstdint>

#include "scene/Puzzle.h"

class CObj;

struct TileCell {
    int32_t x = 0, y = 0; // where the scene file puts this cell's own tile
    int32_t home = 0;
    int32_t tile = 0; // the tile now in the cell
};

// A picture cut into sixteen tiles on a 4 by 4 board: a click picks a tile (half transparent and lit up),
// a click on another swaps the two, a click on the picked one puts it down. The first cell's tile never
// moves. Every tile in its own cell wins.
class CAppPuzzleTiles : public CPuzzle {
public:
    static constexpr int kTiles = 16;

    CAppPuzzleTiles() = default;
    ~CAppPuzzleTiles() override;

    void Update(float seconds) override;
    void Render() override;
    void OnCommand(const char* command, const char* argument) override;
    void OnClick(int16_t x, int16_t y) override;
    void Init(const char* name, CScene* scene) override;

    // Every tile in its own cell (never for a refused scene).
    bool IsSolved() const;
    int TileAt(int cell) const { return m_cells[cell].tile; }
    int GetSelectedCell() const { return m_nSelected; }

private:
    void LoadOrScramble();
    bool RestoreFromBlock();
    void Scramble();
    void SwapTiles(int a, int b, bool atOnce);
    void SendTileToCell(int cell, bool atOnce);
    int FindTileAt(int16_t x, int16_t y);
    void Pick(int cell);
    void PutDown();
    void SaveState();

    CObj* m_tiles[kTiles] = {};
    TileCell m_cells[kTiles];
    int32_t m_nSelected = -1;
    // Raised for every swap and given to the two tiles that fly, so they pass over every other tile.
    uint32_t m_nDepth = 10;
    // False when the scene lacks a tile: the game then does nothing and saves nothing.
    bool m_bReady = false;
};
