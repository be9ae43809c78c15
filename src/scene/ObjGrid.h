#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Rect.h"
#include "scene/Obj.h"

class CPathFinder;

// An invisible walk grid laid over the scene: 64 x 64 blocked and free cells and a path finder that
// searches routes between them. It draws nothing and ignores clicks.
class CObjGrid : public CObj {
public:
    static constexpr int kGridSize = 64;
    static constexpr int kCellCount = kGridSize * kGridSize;
    static constexpr int kChunkFieldCount = 4;
    static constexpr uint8_t kBlocked = 1;

    CObjGrid();
    ~CObjGrid() override;

    void OnClick() override {}
    bool Read(FileStream* stream) override;

    // The cell whose square (left and top edges included) holds the virtual-screen point.
    bool CellAt(int x, int y, int* column, int* row) const;
    // The corners of a route, goal first, as whole cells; the count of CPathFinder::FindPath (0 when
    // start and goal are the same cell, below 0 when there is no route). out holds the counted points.
    int FindPath(int startColumn, int startRow, int goalColumn, int goalRow, std::vector<POINT>& out);

    uint8_t Cell(int column, int row) const { return m_cells[column * kGridSize + row]; }
    CPathFinder* GetPathFinder() const { return m_pPathFinder.get(); }

    // Column-major: the cell of column c and row r is at c x 64 + r; 1 is blocked.
    uint8_t m_cells[kCellCount] = {};
    int16_t m_nCellSize = 16;
    int16_t m_nOriginX = 0, m_nOriginY = 0;

private:
    bool ReadGridChunk(RecordReader& reader);

    std::unique_ptr<CPathFinder> m_pPathFinder;
};
