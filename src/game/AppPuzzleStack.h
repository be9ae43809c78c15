#pragma once
#include <cstdint>
#include <vector>

#include "core/Rect.h"
#include "scene/Puzzle.h"

class CObj;

struct StackPiece {
    uint8_t index = 0;
    CObj* image = nullptr;
    CObj* outline = nullptr; // the packed look of the piece
    int32_t startX = 0, startY = 0;
    std::vector<RECT> shape;

    bool Overlaps(const StackPiece& other) const;
};

struct StackGrid {
    CObj* board = nullptr;
    std::vector<RECT> cells; // the cells no blocker covers, column by column
    std::vector<RECT> blockers;
    std::vector<StackPiece*> placed;

    const RECT* FindCell(int32_t x, int32_t y) const;
    bool CanPlace(const StackPiece& piece) const;
    void SnapPiece(StackPiece& piece);
    void Remove(const StackPiece& piece);
    // Whether any rectangle of the piece's placed shape overlaps a cell.
    bool IsOver(const StackPiece& piece) const;
};

// Ten pieces of luggage packed into a square of 17 by 17 cells of 32 pixels, with cells cut away by fixed
// blockers. A carried piece shows its packed outline on the cell under it wherever it can go there; a click
// puts it down there, a click off the grid sends it home. Won when all ten are packed.
class CAppPuzzleStack : public CPuzzle {
public:
    static constexpr int kPieceCount = 10;
    static constexpr int kCells = 17, kCellSize = 32;

    CAppPuzzleStack() = default;
    ~CAppPuzzleStack() override;

    void Update(float seconds) override;
    void Render() override;
    bool IsDragging() override { return m_pHeld != nullptr; }
    void OnClick(int16_t x, int16_t y) override;
    void OnCommand(const char* command, const char* argument) override;
    void Init(const char* name, CScene* scene) override;

    // The board test: every piece packed.
    bool IsSolved() const { return m_grid.placed.size() > kPieceCount - 1; }

    const StackPiece& GetPiece(int index) const { return m_pieces[index]; }
    const StackPiece* GetHeld() const { return m_pHeld; }
    const StackGrid& GetGrid() const { return m_grid; }
    const std::vector<StackPiece*>& GetPile() const { return m_pile; }

private:
    bool FindPieces();
    void BuildGrid();
    void LoadState();
    bool RestoreFromBlock();
    void SaveState();
    void ShowPacked(StackPiece& piece, float seconds);
    void ShowLoose(StackPiece& piece, float seconds);
    void FollowMouse();
    void PickUp(int16_t x, int16_t y);
    void PutDown();

    // False when the scene lacks an object the puzzle needs: it then does nothing and saves nothing.
    bool m_bReady = false;
    StackGrid m_grid;
    StackPiece m_pieces[kPieceCount];
    StackPiece* m_pHeld = nullptr;
    uint32_t m_nDepth = 500;
    std::vector<StackPiece*> m_pile;
};
