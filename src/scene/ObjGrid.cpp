#include "scene/ObjGrid.h"

#include "scene/PathFinder.h"

#include "scene/RecordReader.h"
#include <algorithm>

CObjGrid::CObjGrid() : m_pPathFinder(std::make_unique<CPathFinder>()) {
    m_nTag = ObjTag::Grid;
    m_pPathFinder->Init();
}

CObjGrid::~CObjGrid() = default;

bool CObjGrid::Read(FileStream* stream) {
    bool loaded = CObj::Read(stream);
    RecordReader reader(stream);
    if (reader.OptionalTag(MakeTag("GR1D")))
        ReadGridChunk(reader);
    return loaded;
}

bool CObjGrid::ReadGridChunk(RecordReader& reader) {
    int16_t count = 0;
    if (!reader.Int16(count))
        return false;
    // The first field is read whatever the count; reading stops once count fields are in.
    ChunkFieldCount fields(reader, count);
    uint8_t cells[kCellCount];
    bool whole = true;
    for (int i = 0; i < kCellCount && whole; ++i)
        whole = reader.Byte(cells[i]);
    // A map cut short is not taken: half a map would block or free the wrong cells.
    if (whole)
        std::copy(cells, cells + kCellCount, m_cells);
    if (fields.More())
        reader.Int16(m_nCellSize);
    if (fields.More())
        reader.Int16(m_nOriginX);
    if (fields.More())
        reader.Int16(m_nOriginY);
    return !reader.Ended();
}

bool CObjGrid::CellAt(int x, int y, int* column, int* row) const {
    // Cells of no size hold no point.
    if (m_nCellSize <= 0)
        return false;
    // In 64 bits: a point anywhere in the int range, from an origin anywhere in 16.
    const int64_t dx = int64_t{x} - m_nOriginX, dy = int64_t{y} - m_nOriginY;
    if (dx < 0 || dy < 0)
        return false;
    const int64_t c = dx / m_nCellSize, r = dy / m_nCellSize;
    if (c >= kGridSize || r >= kGridSize)
        return false;
    if (column)
        *column = int(c);
    if (row)
        *row = int(r);
    return true;
}

int CObjGrid::FindPath(int startColumn, int startRow, int goalColumn, int goalRow, std::vector<POINT>& out) {
    out.clear();
    if ((startColumn == goalColumn && startRow == goalRow) || !m_pPathFinder)
        return 0;
    m_pPathFinder->SetGrid(m_cells);
    std::vector<PathPoint> points;
    int count = m_pPathFinder->FindPath(startColumn, startRow, goalColumn, goalRow, 0.0, points);
    for (int i = 0; i < count && size_t(i) < points.size(); ++i)
        out.push_back(POINT{int32_t(points[size_t(i)].x), int32_t(points[size_t(i)].y)});
    return count;
}
