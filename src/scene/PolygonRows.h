#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/Rect.h"
#include "core/WideLoops.h"

// A 15-bit random draw's remainder by a divisor, without a division: (draw * factor) >> shift is the
// quotient, exact for every draw, with a factor of at most 16 bits so that the product fits 32 (a divisor
// beyond 2^15 leaves every draw as it is).
struct DrawnRemainder {
    uint32_t divisor = 1, factor = 1u << 15, shift = 15;
    static DrawnRemainder By(uint32_t divisor);
    uint32_t Of(uint32_t draw) const { return draw - ((draw * factor) >> shift) * divisor; }
};

// Which whole points lie inside a polygon, by the crossing rule of an object's hit test. A polygon of the
// size an author draws gets a mask of its bounds when it is made, a bit a point, so that a test is one
// look. One beyond (its bounds or its crossings too many) is answered from the edges that cross the
// point's row alone: the edges are listed by bands of rows, each in every band it crosses; a row that is
// tested is given a table of where each of its edges crosses it, sorted, so that later tests on that row
// take a binary search. Edges along a row never count a crossing and are left out.
class PolygonRows {
public:
    PolygonRows(const std::vector<POINT>& outline, const RECT& bounds);

    const std::vector<POINT>& Points() const { return m_points; }
    // What making it took, in edges visited: for a mask, the rows its edges cross and its words; else
    // the entries of the edges' listing.
    int64_t Made() const { return m_made; }
    // Whether the mask was made: a test then costs one look, and needs no allowance.
    bool Masked() const { return !m_mask.empty(); }
    // The same for a point of the bounds below their last row and left of their last column, as
    // points are drawn in them.
    bool MaskHolds(int32_t x, int32_t y) const {
        const auto column = uint64_t(int64_t{x} - m_left);
        return (m_mask[size_t((int64_t{y} - m_top) * m_rowWords) + column / 64] >> (column % 64) & 1) != 0;
    }
    // Points drawn as rand() % width and rand() % height from the bounds' left and top: DrawIn sets the
    // width and height (of a polygon that has its mask), then HoldsDrawn tells whether the point of these
    // two 15-bit draws lies inside.
    void DrawIn(uint32_t width, uint32_t height);
    // The column and row from the bounds' left and top of a drawn point.
    uint32_t DrawnColumn(uint32_t xDraw) const { return m_drawnColumn.Of(xDraw); }
    uint32_t DrawnRow(uint32_t yDraw) const { return m_drawnRow.Of(yDraw); }
    bool HoldsDrawn(uint32_t xDraw, uint32_t yDraw) const {
        const uint64_t column = DrawnColumn(xDraw);
        return (m_mask[size_t(DrawnRow(yDraw) * uint64_t(m_rowWords)) + column / 64] >> (column % 64) & 1) !=
               0;
    }
    // For each i below count, whether the point of draws[2i] and draws[2i + 1] lies inside: bit i of
    // inside, whose (count + 63) / 64 words are written.
    void MarkDrawnInside(const uint32_t* draws, size_t count, uint64_t* inside,
                         Lanes lanes = Lanes::Widest) const;
    bool MaskContains(int64_t x, int64_t y) const {
        const int64_t row = y - m_top, column = std::clamp<int64_t>(x - m_left, 0, m_maskWidth - 1);
        if (row <= 0 || row >= m_rows || x - m_left >= m_maskWidth)
            return false; // no edge crosses the row, or the point lies right of every edge
        return (m_mask[size_t(row * m_rowWords + column / 64)] >> (column % 64) & 1) != 0;
    }

    // Whether the point lies inside, when that can be told within allowance edges' work; adds what the
    // test cost to work, in edges visited (a step of a search in a row's table counting as one, and
    // making a table as many as it takes to sort it).
    enum class Test { Outside, Inside, TooDear };
    Test Contains(int64_t x, int64_t y, int64_t allowance, int64_t& work);

private:
    // The mask, made when the bounds hold at most kMostMaskBits points and the edges cross at most
    // kMostMaskCrossings rows in all.
    bool MakeMask(const RECT& bounds);
    int64_t Band(int64_t y) const { return (y - m_top) / m_rowsPerBand; }
    template <class Visit> void ForEachBandOfEachEdge(Visit visit) const;
    int64_t ListEntries(int64_t bands) const;
    // Where along the row the edge is counted up to: a point at or left of it has it crossed.
    int64_t CrossingAt(uint32_t edge, int64_t y) const;
    bool CountedAt(uint32_t edge, int64_t y) const;
    // The row's table, made if there is room left for it; null when there is not.
    const std::vector<int32_t>* RowTable(int64_t y, int64_t allowance, int64_t& work);
    bool ContainsByBand(int64_t x, int64_t y, int64_t& work) const;

    std::vector<POINT> m_points;
    int64_t m_made = 0;
    int64_t m_top = 0, m_rows = 1, m_rowsPerBand = 1;
    // The mask: a row of bits from the bounds' left to their right for each row from the top.
    std::vector<uint64_t> m_mask;
    int64_t m_left = 0, m_maskWidth = 0, m_rowWords = 0;
    DrawnRemainder m_drawnColumn, m_drawnRow;
    std::vector<uint32_t> m_bandStarts; // where each band's edges start in m_edges, then the end
    std::vector<uint32_t> m_edges;      // edge i runs from point i to the next
    // Rows' tables by row from the top, made as rows are tested, while the rows and the entries of all
    // tables stay within bounds.
    std::vector<std::vector<int32_t>> m_rowTables;
    std::vector<uint8_t> m_rowMade;
    int64_t m_tableEntries = 0;
};
