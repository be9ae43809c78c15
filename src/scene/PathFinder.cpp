/*
 * Finds routes on a 64 x 64 grid with an A*-style search over eight-neighbour moves, with costs in
 * 1/128 cell. FindPath rejects blocked ends. Search then works in a 192-cell window centred
 * between the start and the goal, keeping its open nodes in a doubly linked list. BuildOutput
 * follows parent links back from the goal, and RemoveCollinear keeps only the corners.
 * MakeWorkspace calls Init, which zeroes the grid, when the tables are empty, so Init must come
 * before SetGrid.
 */
#include "scene/PathFinder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Rounds toward negative infinity, so -0.5 becomes cell -1, which IsBlocked treats as blocked; a
// plain int cast would give cell 0.
int Cell(double coordinate) {
    return int(std::floor(coordinate));
}

} // namespace

void CPathFinder::Init() {
    std::memset(m_grid, 0, sizeof m_grid);

    // Entry (i, j) is stored at i x 192 + j. For example, (1, 1) gives int(1.4142 x 128) = 181 and
    // (3, 4) gives 640, which matches the step costs.
    m_distance.resize(size_t(kWindowSize) * kWindowSize);
    for (int i = 0; i < kWindowSize; ++i)
        for (int j = 0; j < kWindowSize; ++j)
            m_distance[size_t(i) * kWindowSize + size_t(j)] =
                int32_t(std::sqrt(double(i * i + j * j)) * 128.0);

    // The eight neighbours first (straight, then diagonal), then the cells two and three away.
    int count = 0;
    auto add = [&](int dx, int dy) { m_moves[count++] = Move{int8_t(dx), int8_t(dy)}; };
    for (Move m : {Move{0, -1}, Move{1, 0}, Move{0, 1}, Move{-1, 0}, Move{1, -1}, Move{1, 1}, Move{-1, 1},
                   Move{-1, -1}})
        add(m.dx, m.dy);
    auto column = [&](int dx, int reach) {
        for (int dy = -reach; dy <= reach; ++dy)
            add(dx, dy);
    };
    auto row = [&](int dy, int reach) {
        for (int dx = -reach; dx <= reach; ++dx)
            add(dx, dy);
    };
    // Each reach-2 column holds five moves and each row three, giving 16. Each reach-3 column
    // holds seven and each row five, giving 24. With the 8 neighbours this fills all 48 entries of
    // kMoveCount.
    column(2, 2), column(-2, 2), row(2, 1), row(-2, 1);
    column(3, 3), column(-3, 3), row(3, 2), row(-3, 2);

    // 255 marks an offset with no move. Only (0, 0) keeps it, because every other offset within 3
    // is added exactly once.
    std::memset(m_moveIndex, 255, sizeof m_moveIndex);
    for (int i = 0; i < kMoveCount; ++i)
        m_moveIndex[m_moves[i].dx + 3][m_moves[i].dy + 3] = uint8_t(i);
}

void CPathFinder::SetGrid(const uint8_t* cells) {
    if (cells)
        std::memcpy(m_grid, cells, sizeof m_grid);
}

bool CPathFinder::IsBlocked(int x, int y) const {
    if (x < 0 || x >= kGridSize || y < 0 || y >= kGridSize)
        return true;
    // Cells are column-major, and only the value 1 blocks.
    return m_grid[x * kGridSize + y] == 1;
}

double CPathFinder::WrapAngle(double angle) {
    if (!std::isfinite(angle))
        return 0.0;
    angle = std::fmod(angle, kTwoPi);
    if (angle < 0.0)
        angle += kTwoPi;
    // Values within 1e-8 of either end snap to 0, so that 2pi minus a rounding error does not land
    // in the last heading sector.
    if (angle < 1e-8 || angle > kTwoPi - 1e-8)
        return 0.0;
    return angle;
}

int CPathFinder::FindPath(double startX, double startY, double goalX, double goalY, double heading,
                          std::vector<PathPoint>& out) {
    out.clear();
    // When either end is blocked the result is 0 and out stays empty, rather than a negative code.
    if (IsBlocked(Cell(goalX), Cell(goalY)) || IsBlocked(Cell(startX), Cell(startY)))
        return 0;
    int result = Search(startX, startY, goalX, goalY, heading, 0xFF, out);
    if (result <= 0)
        return result;
    return RemoveCollinear(out, result);
}

void CPathFinder::MakeWorkspace() {
    if (m_distance.empty())
        Init();
    if (m_nodes.empty()) {
        m_nodes.resize(size_t(kWindowSize) * kWindowSize * kHeadings);
        m_seen.resize(size_t(kWindowSize) * kWindowSize);
    }
}

void CPathFinder::Link(int node) {
    Node& n = m_nodes[size_t(node)];
    n.open = 1;
    n.prevOpen = m_nLastOpen;
    n.nextOpen = -1;
    if (m_nLastOpen >= 0)
        m_nodes[size_t(m_nLastOpen)].nextOpen = node;
    else
        m_nFirstOpen = node;
    m_nLastOpen = node;
}

void CPathFinder::Unlink(int node) {
    Node& n = m_nodes[size_t(node)];
    if (n.prevOpen >= 0)
        m_nodes[size_t(n.prevOpen)].nextOpen = n.nextOpen;
    else
        m_nFirstOpen = n.nextOpen;
    if (n.nextOpen >= 0)
        m_nodes[size_t(n.nextOpen)].prevOpen = n.prevOpen;
    else
        m_nLastOpen = n.prevOpen;
    n.open = 0;
    n.prevOpen = n.nextOpen = -1;
}

int CPathFinder::Search(double startX, double startY, double goalX, double goalY, double heading,
                        uint8_t goalHeadings, std::vector<PathPoint>& out) {
    out.clear();
    int sx = Cell(startX), sy = Cell(startY), gx = Cell(goalX), gy = Cell(goalY);
    int spanX = std::abs(gx - sx), spanY = std::abs(gy - sy);
    // The span limit keeps both ends inside the window: with the midpoint at 96, the ends lie
    // between 32 and 160.
    if (spanX > kMaxSpan || spanY > kMaxSpan)
        return kTooFar;
    MakeWorkspace();

    // The window puts the midpoint of start and goal on its cell 96.
    int offsetX = kWindowSize / 2 - (std::min(sx, gx) + spanX / 2);
    int offsetY = kWindowSize / 2 - (std::min(sy, gy) + spanY / 2);
    // For example, sx = 10 and gx = 50 give spanX 40 and offsetX = 96 - 30 = 66. The start becomes
    // window column 76 and the goal 116, and subtracting the offset maps a window cell back to the
    // grid.
    int startWX = sx + offsetX, startWY = sy + offsetY;
    int goalWX = gx + offsetX, goalWY = gy + offsetY;

    std::fill(m_seen.begin(), m_seen.end(), uint8_t(0));
    m_nFirstOpen = m_nLastOpen = -1;

    // Adding pi/8 before dividing by pi/4 picks the nearest 45-degree sector. For example, a
    // heading of pi/2 gives 2.5, which truncates to index 2.
    int startHeading =
        std::clamp(int(WrapAngle(heading + std::numbers::pi / 8) / (std::numbers::pi / 4)), 0, kHeadings - 1);
    int startNode = NodeAt(startWX, startWY, startHeading);
    Node& start = m_nodes[size_t(startNode)];
    start.g = 0;
    start.f = Distance(spanX, spanY);
    start.parent = -1;
    start.heading = uint8_t(startHeading);
    m_seen[size_t(startWX) * kWindowSize + size_t(startWY)] |= uint8_t(1 << startHeading);
    Link(startNode);

    for (;;) {
        if (m_nFirstOpen < 0)
            return kNoRoute;
        // The open node of least estimate; the one opened first among equals.
        int best = m_nFirstOpen;
        for (int n = m_nodes[size_t(best)].nextOpen; n >= 0; n = m_nodes[size_t(n)].nextOpen)
            if (m_nodes[size_t(n)].f < m_nodes[size_t(best)].f)
                best = n;
        int cell = best / kHeadings;
        int wx = cell / kWindowSize, wy = cell % kWindowSize;
        int bestHeading = best % kHeadings;
        // The goal is accepted only when its node is picked as the least open estimate, not when
        // it is first opened.
        if (wx == goalWX && wy == goalWY && (goalHeadings >> bestHeading & 1))
            return BuildOutput(best, PathPoint{startX, startY, heading}, offsetX, offsetY, out);
        Unlink(best);
        int32_t bestG = m_nodes[size_t(best)].g;

        for (int m = 0; m < kNeighbourMoves; ++m) {
            int tx = wx + m_moves[m].dx, ty = wy + m_moves[m].dy;
            if (tx < 0 || tx >= kWindowSize || ty < 0 || ty >= kWindowSize)
                continue;
            if (IsBlocked(tx - offsetX, ty - offsetY))
                continue;
            int target = NodeAt(tx, ty, 0);
            // Targets always have heading 0, so this skips the start cell only when the start
            // heading is 0.
            if (target == startNode)
                continue;
            int32_t g = bestG + (m < 4 ? kStraightCost : kDiagonalCost);
            uint8_t& seen = m_seen[size_t(tx) * kWindowSize + size_t(ty)];
            Node& node = m_nodes[size_t(target)];
            // A node already reached in this search is updated only by a strictly cheaper route;
            // on equal cost it keeps its first parent.
            if ((seen & 1) && g >= node.g)
                continue;
            // A node unseen in this search may still carry an open flag from an earlier search;
            // clearing it makes the Link below run. A node that is still open is updated in place,
            // and a closed one is linked again.
            if (!(seen & 1))
                node.open = 0;
            seen |= 1;
            node.parent = best;
            node.g = g;
            node.f = g + Distance(std::abs(tx - goalWX), std::abs(ty - goalWY));
            node.heading = 0;
            if (!node.open)
                Link(target);
        }
    }
}

int CPathFinder::BuildOutput(int goalNode, const PathPoint& start, int offsetX, int offsetY,
                             std::vector<PathPoint>& out) const {
    out.clear();
    // The walk stops at the start node, whose parent is -1, so the start's cell is not written;
    // the exact start point is appended after the loop.
    for (int n = goalNode; n >= 0 && m_nodes[size_t(n)].parent >= 0; n = m_nodes[size_t(n)].parent) {
        if (int(out.size()) >= kMaxPoints) {
            out.clear();
            return kTooLong;
        }
        int cell = n / kHeadings;
        // Converts the window cell back to a grid cell and adds 0.5 to reach its centre.
        double x = cell / kWindowSize - offsetX, y = cell % kWindowSize - offsetY;
        out.push_back(PathPoint{x + 0.5, y + 0.5, -1.0});
    }
    int count = int(out.size());
    out.push_back(start);
    return count;
}

int CPathFinder::RemoveCollinear(std::vector<PathPoint>& points, int count) {
    if (points.empty())
        return 0;
    // The clamp keeps points[count], the start, inside the vector.
    count = std::clamp(count, 0, int(points.size()) - 1);
    // From the point nearest the start back to the second: a point whose step out equals its step in
    // lies on a straight line. The step in is the one between the route's own neighbouring cells, taken
    // before any removal, so a whole straight run goes and only the corners stay. The goal (point 0)
    // always stays.
    int inX = Cell(points[size_t(count)].x), inY = Cell(points[size_t(count)].y);
    if (count > 0) {
        inX = Cell(points[size_t(count - 1)].x) - inX;
        inY = Cell(points[size_t(count - 1)].y) - inY;
    }
    for (int i = count - 1; i >= 1; --i) {
        int outX = Cell(points[size_t(i - 1)].x) - Cell(points[size_t(i)].x);
        int outY = Cell(points[size_t(i - 1)].y) - Cell(points[size_t(i)].y);
        if (outX == inX && outY == inY) {
            // Erasing index i leaves i - 1 where it is, so the downward loop stays valid. For
            // example, with goal (5,0), points (4,0) and (3,0), and start (2,0), every step is
            // (1,0): both middle points go and the count drops from 3 to 1.
            points.erase(points.begin() + i);
            --count;
        }
        inX = outX;
        inY = outY;
    }
    return count;
}
