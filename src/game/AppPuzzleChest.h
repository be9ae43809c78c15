#pragma once
#include <cstdint>

#include "scene/Puzzle.h"

class CObj;

struct ChestPiece {
    int32_t id = 0; // its index in the pieces
    float wrap = 0; // above 0 while its copy is drawn at the far end of its row or column
    CObj* object = nullptr;
};

struct ChestCell {
    int32_t x = 0, y = 0; // where the scene file put the tile of this cell
    ChestPiece* piece = nullptr;
};

// A 4 by 4 board of tiles on a chest's lid: arrows shift a row or a column by one cell, the tile pushed off
// one end coming back at the other, until the four shape tiles stand on their home cells.
class CAppPuzzleChest : public CPuzzle {
public:
    static constexpr int kSize = 4;
    static constexpr int kShapes = 4;

    CAppPuzzleChest() = default;
    ~CAppPuzzleChest() override;

    void Update(float seconds) override;
    void Render() override;
    void RenderMidLayer() override;
    void OnClick(int16_t x, int16_t y) override;
    void OnCommand(const char* command, const char* argument) override;
    void Init(const char* name, CScene* scene) override;

    // Every shape the scene holds is on its home cell.
    bool IsSolved() const;
    // The id of the piece in the cell (column, row from 0); -1 on a board that was refused.
    int PieceAt(int column, int row) const;
    int GetPieceCount() const { return m_nPieces; }

private:
    enum class Shift { Left, Right, Up, Down };

    const char* AddTiles();
    const char* AddPiece(CObj* object);
    void LoadOrScramble();
    bool RestoreFromBlock();
    void Scramble();
    void ShiftRow(int row, Shift direction, bool atOnce);
    void ShiftColumn(int column, Shift direction, bool atOnce);
    void GlideTile(const ChestCell& cell, int x, int y);
    void UpdatePositions();
    void UpdateLights();
    void SaveState();

    ChestCell m_cells[kSize][kSize]; // [column][row]
    CObj* m_shapes[kShapes] = {};
    CObj* m_lights[kShapes] = {};
    ChestPiece* m_shapePieces[kShapes] = {};
    int m_homeColumn[kShapes] = {}, m_homeRow[kShapes] = {};
    ChestPiece m_pieces[kSize * kSize];
    int m_nPieces = 0;
    uint8_t m_nAxis = 0; // 0 after a row shift, 1 after a column shift
    // False when the scene's board was refused: the game then does nothing and saves nothing.
    bool m_bReady = false;
};
