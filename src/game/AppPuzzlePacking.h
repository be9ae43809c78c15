#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/MathUtil.h"
#include "core/Rect.h"
#include "scene/Obj.h"
#include "scene/Puzzle.h"

class CObj;

// Geometry shared by the puzzles that fit pieces into a grid of cells. A piece's position is its image's
// top-left corner; its corners and its placed shape are truncated to whole pixels, and a point on a
// rectangle's right or bottom edge lies outside it.

// The four corners of the image: top-left, top-right, bottom-right, bottom-left.
void PieceCorners(const CObj& image, POINT corners[4]);
// True when all four corners lie inside the rectangle.
bool CornersInside(const CObj& image, const RECT& area);
// The shape rectangles (in the image's own pixels) moved to where the image lies.
std::vector<RECT> PlacedShape(const CObj& image, const std::vector<RECT>& shape);
// True when any placed rectangle of one overlaps any of the other; shapes that only touch do not.
bool PlacedShapesOverlap(const CObj& a, const std::vector<RECT>& shapeA, const CObj& b,
                         const std::vector<RECT>& shapeB);
// The first cell of the list that contains the point, or null.
const RECT* FindCellAt(const std::vector<RECT>& cells, int32_t x, int32_t y);
// Moves the image to the top-left of the cell holding its truncated top-left corner; false (the image left
// where it is) when no cell holds it.
bool SnapToCell(CObj& image, const std::vector<RECT>& cells);
// A signed 16-bit field of a saved block, little-endian.
inline int16_t ReadBlockInt16(const uint8_t* p) {
    return int16_t(uint16_t(p[0] | p[1] << 8));
}
inline void WriteBlockInt16(uint8_t* p, int16_t value) {
    p[0] = uint8_t(uint16_t(value));
    p[1] = uint8_t(uint16_t(value) >> 8);
}

// Cells of the given size, column by column, from the board's top-left corner.
std::vector<RECT> GridCells(const RECT& board, int columns, int rows, int cellSize);

// The saved block of a grid puzzle: every piece of the pile in drawing order (index byte, then x and y of
// its image as int16), then the count and the indices of the pieces lying in the grid. Pieces have an
// index and an image.
constexpr int kBytesPerPileEntry = 5;
// False when the pile does not name each of the pieces once, or the placed list names one twice or one
// outside 0..pieceCount-1: such a block would lose a piece or index past them.
bool IsPileBlockValid(const uint8_t* block, int pieceCount);

// Fills the lists from a valid block and puts the images where it says. Every piece the block places in
// the grid must also fit where it lies, among the others placed (fitsWhereItLies(piece)): pieces piled on
// each other or lying off the board would count as packed and win at once. An invalid block leaves the
// images where they were and the lists empty, and returns false.
template <class Piece, class Fits>
bool ReadPileBlock(const uint8_t* block, Piece* pieces, int pieceCount, std::vector<Piece*>* pile,
                   std::vector<Piece*>* placed, Fits fitsWhereItLies) {
    if (!IsPileBlockValid(block, pieceCount))
        return false;
    std::vector<Vec3> before;
    for (int i = 0; i < pieceCount; ++i)
        before.push_back(pieces[i].image->m_vPos);
    for (int i = 0; i < pieceCount; ++i) {
        const uint8_t* field = block + kBytesPerPileEntry * i;
        Piece& piece = pieces[field[0]];
        piece.image->m_vPos.x = ReadBlockInt16(field + 1);
        piece.image->m_vPos.y = ReadBlockInt16(field + 3);
        pile->push_back(&piece);
    }
    const uint8_t* list = block + kBytesPerPileEntry * pieceCount;
    for (int i = 0; i < list[0]; ++i)
        placed->push_back(&pieces[list[1 + i]]);
    for (const Piece* piece : *placed)
        if (!fitsWhereItLies(*piece)) {
            for (int i = 0; i < pieceCount; ++i)
                pieces[i].image->m_vPos = before[size_t(i)];
            pile->clear();
            placed->clear();
            return false;
        }
    return true;
}

// Returns the number of bytes written; out holds at least 6 bytes a piece and one more.
template <class Piece>
size_t WritePileBlock(uint8_t* out, const std::vector<Piece*>& pile, const std::vector<Piece*>& placed) {
    uint8_t* at = out;
    for (const Piece* piece : pile) {
        at[0] = piece->index;
        WriteBlockInt16(at + 1, TruncateTo<int16_t>(piece->image->m_vPos.x));
        WriteBlockInt16(at + 3, TruncateTo<int16_t>(piece->image->m_vPos.y));
        at += kBytesPerPileEntry;
    }
    *at++ = uint8_t(placed.size());
    for (const Piece* piece : placed)
        *at++ = piece->index;
    return size_t(at - out);
}

struct PackingPiece {
    uint8_t index = 0;
    CObj* image = nullptr;
    CObj* overlay = nullptr;
    std::vector<RECT> shape;

    bool Overlaps(const PackingPiece& other) const;
};

struct PackingGrid {
    CObj* board = nullptr;
    std::vector<RECT> cells;
    std::vector<PackingPiece*> placed;

    const RECT* FindCell(int32_t x, int32_t y) const { return FindCellAt(cells, x, y); }
    bool Fits(const PackingPiece& piece) const;
    void Place(PackingPiece& piece);
    void Remove(const PackingPiece& piece);
    bool Contains(const PackingPiece& piece) const;
};

// Eleven travel items are picked up from a pile with a click, carried under the mouse (snapping to the
// 25-pixel cells while wholly over the board) and put down with a second click: into the grid where they
// fit, back onto the pile, or tossed onto the pile at random. Won when all eleven lie in the grid.
class CAppPuzzlePacking : public CPuzzle {
public:
    static constexpr int kPieceCount = 11;
    static constexpr int kColumns = 29, kRows = 19, kCellSize = 25;

    CAppPuzzlePacking();
    ~CAppPuzzlePacking() override;

    void Update(float seconds) override;
    void Render() override;
    bool IsDragging() override { return m_pHeld != nullptr; }
    void OnClick(int16_t x, int16_t y) override;
    void OnCommand(const char* command, const char* argument) override;
    void Init(const char* name, CScene* scene) override;
    bool IsSkipBlocked() override { return false; }

    const PackingPiece& GetPiece(int index) const { return m_pieces[index]; }
    const PackingPiece* GetHeld() const { return m_pHeld; }
    const std::vector<PackingPiece*>& GetPile() const { return m_pile; }
    const PackingGrid& GetGrid() const { return m_grid; }

private:
    bool FindObjects();
    void BuildGrid();
    void LoadState();
    bool RestoreFromBlock();
    void SaveState();
    void PickUp(int16_t x, int16_t y);
    void PutDown(int16_t x, int16_t y);
    void Release();
    void FollowMouse();

    // False when the scene lacks an object the puzzle needs: it then does nothing and saves nothing.
    bool m_bReady = false;
    CObj* m_pPile = nullptr;
    PackingGrid m_grid;
    PackingPiece m_pieces[kPieceCount];
    PackingPiece* m_pHeld = nullptr;
    float m_fPickUpX = 0, m_fPickUpY = 0, m_fPickUpZ = 0;
    // Whether the held item lay in the grid when it was picked up.
    bool m_bHeldWasPlaced = false;
    std::vector<PackingPiece*> m_pile;
};
