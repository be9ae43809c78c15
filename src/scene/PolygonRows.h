#pragma once
#include <cstdint>
#include <vector>

#include "core/Rect.h"

// Which whole points lie inside a polygon, by the crossing rule of an object's hit test, answered from
// the edges that cross the point's row alone. The edges are listed by bands of rows, each in every band
// it crosses; a row that is tested is given a table of where each of its edges crosses it, sorted, so
// that later tests on that row take a binary search. Edges along a row never count a crossing and are
// left out.
class PolygonRows {
public:
    PolygonRows(const std::vector<POINT>& outline, const RECT& bounds);

    const std::vector<POINT>& Points() const { return m_points; }

    // Whether the point lies inside; adds what the test cost to work, in edges visited (a step of a
    // search in a row's table counting as one, and making a table as many as it takes to sort it).
    // A row's table is made only while its cost stays within allowance.
    bool Contains(int64_t x, int64_t y, int64_t allowance, int64_t& work);

private:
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
    int64_t m_top = 0, m_rows = 1, m_rowsPerBand = 1;
    std::vector<uint32_t> m_bandStarts; // where each band's edges start in m_edges, then the end
    std::vector<uint32_t> m_edges;      // edge i runs from point i to the next
    // Rows' tables by row from the top, made as rows are tested, while the rows and the entries of all
    // tables stay within bounds.
    std::vector<std::vector<int32_t>> m_rowTables;
    std::vector<uint8_t> m_rowMade;
    int64_t m_tableEntries = 0;
};
