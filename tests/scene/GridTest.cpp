/*
 * Tests a 64 by 64 column-major blocking grid: how its record is read from a byte stream, how
 * points map to cells, and how routes are found through it. The helpers build cell maps and
 * compute a reference cheapest cost with Dijkstra over eight-neighbour moves. They also walk a
 * returned corner list, checking that each leg is straight, turns at every corner, avoids blocked
 * cells and costs the same as the reference. Costs are 128 for a straight step and 181 for a
 * diagonal one, the same units the finder's distance table uses.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <queue>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "scene/ObjGrid.h"
#include "scene/PathFinder.h"
#include "support/MemoryStream.h"
#include "support/ObjectWriter.h"

namespace {

// Side of the grid; cell (column, row) lives at index column * 64 + row.
constexpr int kSize = 64;

// Cells column-major with the listed (column, row) cells blocked.
std::vector<uint8_t> Cells(const std::vector<std::pair<int, int>>& blocked) {
    // Zero is a free cell and one is blocked, the value the route helpers test with Cell.
    std::vector<uint8_t> cells(kSize * kSize, 0);
    for (auto [column, row] : blocked)
        cells[size_t(column * kSize + row)] = 1;
    return cells;
}

void Block(CObjGrid& grid, int column, int row) {
    grid.m_cells[column * kSize + row] = 1;
}

// A move with both offsets non-zero is diagonal; e.g. (1, -1) costs 181 and (0, 1) costs 128.
int StepCost(int dx, int dy) {
    return dx != 0 && dy != 0 ? 181 : 128;
}

// The cheapest route cost by a plain Dijkstra over the eight-neighbour moves; -1 when none.
int CheapestCost(const CObjGrid& grid, POINT start, POINT goal) {
    // Minus one marks a cell not reached yet.
    std::vector<int> cost(kSize * kSize, -1);
    using Entry = std::pair<int, int>; // cost, cell
    // std::greater turns the queue into a min-heap on cost, ties going to the lower cell index.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    cost[size_t(start.x * kSize + start.y)] = 0;
    open.push({0, start.x * kSize + start.y});
    while (!open.empty()) {
        auto [g, cell] = open.top();
        open.pop();
        // An entry whose cost was since improved is stale and skipped rather than removed from the
        // heap.
        if (g != cost[size_t(cell)])
            continue;
        // Cell indices decode back to column and row; e.g. cell 130 is column 2, row 2.
        int x = cell / kSize, y = cell % kSize;
        // Step costs are positive, so the first time the goal is popped its cost is final.
        if (x == goal.x && y == goal.y)
            return g;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                int tx = x + dx, ty = y + dy;
                // Only the target cell is tested, so a diagonal step may pass between two blocked
                // orthogonal neighbours.
                if ((!dx && !dy) || tx < 0 || ty < 0 || tx >= kSize || ty >= kSize || grid.Cell(tx, ty) == 1)
                    continue;
                int next = g + StepCost(dx, dy);
                int& known = cost[size_t(tx * kSize + ty)];
                if (known < 0 || next < known) {
                    known = next;
                    open.push({next, tx * kSize + ty});
                }
            }
    }
    // The queue ran dry without popping the goal, so it cannot be reached.
    return -1;
}

// Walks a route from the start through its points (goal first, so walked from the back). Every leg
// must run in one of the eight directions over free cells, and consecutive legs must turn. Returns
// the route's cost, or -1 with a failure recorded.
int WalkRoute(const CObjGrid& grid, POINT start, const std::vector<POINT>& points) {
    int cost = 0;
    POINT at = start;
    // A zero direction never equals a real step, so the first leg always passes the corner check.
    int lastX = 0, lastY = 0;
    for (auto corner = points.rbegin(); corner != points.rend(); ++corner) {
        int dx = corner->x - at.x, dy = corner->y - at.y;
        int length = std::max(std::abs(dx), std::abs(dy));
        // Legs must be horizontal, vertical or at 45 degrees; (3, 3) passes, (3, 1) fails.
        if (length == 0 || (dx != 0 && dy != 0 && std::abs(dx) != std::abs(dy))) {
            ADD_FAILURE() << "leg to (" << corner->x << ", " << corner->y << ") is not straight";
            return -1;
        }
        // Unit step for the leg; e.g. dx = -4, dy = 4 gives length 4 and step (-1, 1).
        int stepX = dx / length, stepY = dy / length;
        // Continuing in the previous direction means the point before this leg was not a corner.
        if (stepX == lastX && stepY == lastY) {
            ADD_FAILURE() << "point (" << at.x << ", " << at.y << ") is not a corner";
            return -1;
        }
        for (int i = 0; i < length; ++i) {
            at.x += stepX;
            at.y += stepY;
            // Only the cells entered are checked, never the start cell itself.
            if (grid.Cell(at.x, at.y) == 1) {
                ADD_FAILURE() << "route crosses blocked cell (" << at.x << ", " << at.y << ")";
                return -1;
            }
            cost += StepCost(stepX, stepY);
        }
        lastX = stepX;
        lastY = stepY;
    }
    return cost;
}

} // namespace

TEST(GridRecord, GoldenBytes) {
    ObjectRecord record;
    record.fieldCount = 0;
    GridChunk chunk;
    chunk.count = 2;
    chunk.cells = Cells({{1, 2}});
    chunk.cellSize = 12;
    std::vector<uint8_t> bytes = ObjectWriter::Grid(record, chunk);

    // The outer tag comes first, then two bytes of common field count, then the grid's own tag and
    // field count.
    std::vector<uint8_t> expected = {0x44, 0x49, 0x52, 0x47, // 'GRID', last character first
                                     0x00, 0x00,             // no common fields
                                     0x44, 0x31, 0x52, 0x47, // 'GR1D'
                                     0x02, 0x00};            // two fields
    std::vector<uint8_t> cells(4096, 0);
    // Column-major: column 1, row 2 is byte 66 of the 4096-byte map.
    cells[1 * 64 + 2] = 1; // column 1, row 2: column-major
    expected.insert(expected.end(), cells.begin(), cells.end());
    expected.insert(expected.end(), {0x0C, 0x00}); // cell size 12
    EXPECT_EQ(bytes, expected);

    MemoryStream stream(expected);
    // Skipping the 4-byte outer tag leaves the stream at the common fields, where Read begins.
    stream->position = 4;
    CObjGrid grid;
    grid.Read(stream);
    EXPECT_EQ(grid.Cell(1, 2), 1);
    EXPECT_EQ(grid.Cell(2, 1), 0);
    EXPECT_EQ(grid.m_nCellSize, 12);
    EXPECT_EQ(grid.m_nOriginX, 0);
    // The record must be consumed exactly, the trailing cell size included.
    EXPECT_EQ(stream->position, stream->size);
}

TEST(GridRecord, FieldCountsAndMissingChunks) {
    struct Case {
        int16_t count;
        int16_t cellSize, originX, originY;
    } cases[] = {{1, 16, 0, 0}, {3, 20, 5, 0}, {4, 20, 5, 7}, {0, 20, 5, 7}, {-3, 20, 5, 7}, {9, 20, 5, 7}};
    for (const Case& c : cases) {
        GridChunk chunk{c.count, Cells({{63, 63}}), 20, 5, 7};
        ByteWriter body;
        ObjectWriter::Common(body, ObjectRecord{});
        ObjectWriter::Grid(body, chunk);
        // A trailing marker after the record: stopping exactly 4 bytes short shows Read took no
        // more than the record.
        body.Int32(0x0BADF00D);
        MemoryStream stream(body.Data());
        CObjGrid grid;
        grid.Read(stream);
        EXPECT_EQ(grid.Cell(63, 63), 1) << c.count;
        EXPECT_EQ(grid.m_nCellSize, c.cellSize) << c.count;
        EXPECT_EQ(grid.m_nOriginX, c.originX) << c.count;
        EXPECT_EQ(grid.m_nOriginY, c.originY) << c.count;
        EXPECT_EQ(stream->position, stream->size - 4) << c.count;
    }

    // Another tag: nothing more is read and the stream is put back.
    ByteWriter other;
    ObjectWriter::Common(other, ObjectRecord{});
    // The position before the foreign tag is where Read must leave the stream.
    size_t end = other.Data().size();
    other.PutTag("GRID");
    MemoryStream stream(other.Data());
    CObjGrid grid;
    grid.Read(stream);
    EXPECT_EQ(size_t(stream->position), end);
    EXPECT_EQ(grid.m_nCellSize, 16);

    // A map cut short is not taken.
    ByteWriter cut;
    ObjectWriter::Common(cut, ObjectRecord{});
    ObjectWriter::Grid(cut, GridChunk{4, Cells({{0, 0}}), 20, 0, 0});
    std::vector<uint8_t> bytes = cut.Data();
    // Cutting 2000 bytes leaves the 4096-byte map incomplete.
    bytes.resize(bytes.size() - 2000);
    MemoryStream shortStream(bytes);
    CObjGrid shortGrid;
    shortGrid.Read(shortStream);
    EXPECT_EQ(shortGrid.Cell(0, 0), 0);
    // The default cell size of 16 survives a rejected map.
    EXPECT_EQ(shortGrid.m_nCellSize, 16);
}

TEST(GridCells, CellAtAPoint) {
    CObjGrid grid;
    // With the default cell size of 16, point (116, 50) lies in column (116 - 100) / 16 = 1, row
    // 0.
    grid.m_nOriginX = 100;
    grid.m_nOriginY = 50;
    struct Case {
        int x, y;
        bool found;
        int column, row;
    } cases[] = {
        {116, 50, true, 1, 0},
        {100, 50, true, 0, 0},
        {115, 65, true, 0, 0},
        {99, 50, false, 0, 0},
        {100, 49, false, 0, 0},
        {100 + 64 * 16 - 1, 50 + 64 * 16 - 1, true, 63, 63},
        {100 + 64 * 16, 60, false, 0, 0},
        {INT32_MIN, INT32_MIN, false, 0, 0},
    };
    for (const Case& c : cases) {
        int column = -1, row = -1;
        EXPECT_EQ(grid.CellAt(c.x, c.y, &column, &row), c.found) << c.x << "," << c.y;
        if (c.found) {
            EXPECT_EQ(column, c.column) << c.x << "," << c.y;
            EXPECT_EQ(row, c.row) << c.x << "," << c.y;
        }
    }
    // A zero cell size finds no cell, and the null out-pointers are accepted on that path.
    grid.m_nCellSize = 0;
    EXPECT_FALSE(grid.CellAt(100, 50, nullptr, nullptr));
}

TEST(GridPath, QueriesOnASmallMap) {
    CObjGrid grid;
    // A ring of blocked cells around (40, 40), and the cell (30, 30) blocked.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx || dy)
                Block(grid, 40 + dx, 40 + dy);
    Block(grid, 30, 30);

    // For these cases only a count above one is required, while the route's cost is still checked.
    constexpr int kSomeCorners = 1000; // a route whose corners depend on the order of equal choices
    struct Case {
        const char* what;
        POINT start, goal;
        int count;
    } cases[] = {
        {"straight", {2, 2}, {10, 2}, 1},
        {"diagonal", {2, 2}, {8, 8}, 1},
        {"shallow slope", {2, 2}, {12, 5}, kSomeCorners},
        {"round a blocked cell", {28, 30}, {33, 30}, kSomeCorners},
        {"start is goal", {5, 5}, {5, 5}, 0},
        {"goal blocked", {2, 2}, {30, 30}, 0},
        {"start blocked", {30, 30}, {2, 2}, 0},
        {"goal outside", {2, 2}, {64, 3}, 0},
        {"start outside", {-1, 0}, {3, 3}, 0},
        {"goal enclosed", {2, 2}, {40, 40}, -1},
    };
    for (const Case& c : cases) {
        std::vector<POINT> points;
        int count = grid.FindPath(c.start.x, c.start.y, c.goal.x, c.goal.y, points);
        if (c.count == kSomeCorners)
            EXPECT_GT(count, 1) << c.what;
        else
            EXPECT_EQ(count, c.count) << c.what;
        // Zero means no route is needed or possible (start is goal, blocked, outside), minus one
        // an enclosed goal.
        if (count <= 0) {
            EXPECT_TRUE(points.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(points.size(), size_t(count)) << c.what;
        EXPECT_EQ(points[0].x, c.goal.x) << c.what;
        EXPECT_EQ(points[0].y, c.goal.y) << c.what;
        // Whatever corners come back, the route must cost the same as the Dijkstra reference.
        EXPECT_EQ(WalkRoute(grid, c.start, points), CheapestCost(grid, c.start, c.goal)) << c.what;
    }
}

// Around one blocked cell on a straight line: only the corners of the detour remain.
TEST(GridPath, DetourKeepsOnlyItsCorners) {
    CObjGrid grid;
    Block(grid, 15, 10);
    std::vector<POINT> points;
    int count = grid.FindPath(10, 10, 20, 10, points);
    ASSERT_GE(count, 2);
    ASSERT_LE(count, 4);
    EXPECT_EQ(points[0].x, 20);
    EXPECT_EQ(points[0].y, 10);
    // Eight straight steps and two diagonals: 8 * 128 + 2 * 181 = 1386.
    EXPECT_EQ(WalkRoute(grid, POINT{10, 10}, points), 8 * 128 + 2 * 181);

    // The finder's own output: cell centres without heading, goal first, then the exact start.
    CPathFinder finder;
    finder.Init();
    finder.SetGrid(grid.m_cells);
    std::vector<PathPoint> raw;
    ASSERT_EQ(finder.FindPath(10, 10, 20, 10, 1.0, raw), count);
    // The raw output holds one point more than the count: the exact start, at the end.
    ASSERT_EQ(raw.size(), size_t(count) + 1);
    // Corners come back as cell centres, 20 + 0.5.
    EXPECT_EQ(raw[0].x, 20.5);
    EXPECT_EQ(raw[0].y, 10.5);
    EXPECT_EQ(raw[0].heading, -1.0);
    EXPECT_EQ(raw[size_t(count)].x, 10.0);
    EXPECT_EQ(raw[size_t(count)].y, 10.0);
    EXPECT_EQ(raw[size_t(count)].heading, 1.0);
}

TEST(GridPath, LimitsOfTheSearch) {
    // A winding corridor: walls on every odd column with a gap alternately at the bottom and the top.
    CObjGrid grid;
    for (int column = 1; column < kSize - 1; column += 2)
        for (int row = 0; row < kSize; ++row)
            if (row != ((column / 2) % 2 ? 0 : kSize - 1))
                Block(grid, column, row);
    std::vector<POINT> points;
    // Reaching column 62 would wind through every lane, past the finder's length limit.
    EXPECT_EQ(grid.FindPath(0, 0, 62, 0, points), CPathFinder::kTooLong);
    EXPECT_TRUE(points.empty());
    // Down one lane and round the first wall: 126 cells, within the limit.
    EXPECT_EQ(grid.FindPath(0, 0, 2, 0, points), 4);
    EXPECT_EQ(WalkRoute(grid, POINT{0, 0}, points), CheapestCost(grid, POINT{0, 0}, POINT{2, 0}));

    CPathFinder finder;
    finder.Init();
    std::vector<PathPoint> raw;
    // A goal 200 columns or 129 rows away is refused before any search.
    EXPECT_EQ(finder.Search(0, 0, 200, 0, 0, 0xFF, raw), CPathFinder::kTooFar);
    EXPECT_EQ(finder.Search(0, 0, 0, -129, 0, 0xFF, raw), CPathFinder::kTooFar);
    // Through FindPath such a goal lies outside the map: blocked, no search.
    EXPECT_EQ(finder.FindPath(0, 0, 200, 0, 0, raw), 0);
}

TEST(GridPath, FinderTables) {
    CPathFinder finder;
    finder.Init();
    // The values match 128 times the straight-line length; (3, 4) is 5 * 128 = 640.
    EXPECT_EQ(finder.Distance(0, 0), 0);
    EXPECT_EQ(finder.Distance(1, 1), 181);
    EXPECT_EQ(finder.Distance(3, 4), 640);
    EXPECT_EQ(finder.Distance(191, 0), 191 * 128);

    // The four orthogonal moves start from (0, -1), then come the four diagonals.
    const std::pair<int, int> first[] = {{0, -1}, {1, 0}, {0, 1},  {-1, 0},
                                         {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(finder.GetMove(i).dx, first[i].first) << i;
        EXPECT_EQ(finder.GetMove(i).dy, first[i].second) << i;
    }
    // Every cell one to three away exactly once, each range in increasing order.
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < CPathFinder::kMoveCount; ++i) {
        const CPathFinder::Move& move = finder.GetMove(i);
        EXPECT_TRUE(seen.insert({move.dx, move.dy}).second) << i;
        EXPECT_EQ(finder.MoveIndex(move.dx, move.dy), i);
    }
    EXPECT_EQ(seen.size(), 48u);
    // Distance-2 moves fill indices 8 to 23, distance-3 moves fill 24 to 47, and an offset with no
    // move gives 255.
    EXPECT_EQ(finder.MoveIndex(2, -2), 8);
    EXPECT_EQ(finder.MoveIndex(-2, 2), 17);
    EXPECT_EQ(finder.MoveIndex(-1, 2), 18);
    EXPECT_EQ(finder.MoveIndex(3, -3), 24);
    EXPECT_EQ(finder.MoveIndex(2, -3), 47);
    EXPECT_EQ(finder.MoveIndex(0, 0), 255);

    const double pi = std::numbers::pi;
    struct Case {
        double in, out;
    } angles[] = {{-pi / 2, 1.5 * pi}, {2 * pi, 0}, {7 * pi, pi}, {1e-9, 0}, {2 * pi - 1e-9, 0}, {1.0, 1.0}};
    for (const Case& c : angles)
        EXPECT_NEAR(CPathFinder::WrapAngle(c.in), c.out, 1e-9) << c.in;
}
