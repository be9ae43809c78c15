#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// A point of a route: cell coordinates (a cell's centre is at +0.5) and a heading in radians, -1 for
// points that carry none.
struct PathPoint {
    double x = 0, y = 0, heading = 0;
};

// Searches routes over a 64 x 64 map of blocked and free cells with eight-neighbour moves (straight
// 128, diagonal 181, in 1/128 cell), estimating what is left by the straight-line distance, and
// keeps only the corners of what it finds. The design also has a heading-aware mode (motion
// primitives, turn costs, smoothing); this game never switches it on, so it is not built, and every
// node the search opens has heading 0.
class CPathFinder {
public:
    static constexpr int kGridSize = 64;
    static constexpr int kWindowSize = 192; // the search window, in cells
    static constexpr int kMaxSpan = 128;    // start and goal at most this far apart in x and in y
    static constexpr int kMaxPoints = 127;  // points of a route; the output holds one more (the start)
    static constexpr int kHeadings = 8;
    static constexpr int kMoveCount = 48;
    static constexpr int kNeighbourMoves = 8; // the moves the search tries: the first of the table
    static constexpr int kStraightCost = 128;
    static constexpr int kDiagonalCost = 181;

    // Results of FindPath and Search besides a point count.
    static constexpr int kNoRoute = -1;
    static constexpr int kTooFar = -2;
    static constexpr int kTooLong = -5;

    CPathFinder() = default;
    virtual ~CPathFinder() = default;
    CPathFinder(const CPathFinder&) = delete;
    CPathFinder& operator=(const CPathFinder&) = delete;

    // Builds the distance and move tables; the grid is all free.
    void Init();
    // Copies 64 x 64 cells, column-major (column x 64 + row); 1 is blocked.
    void SetGrid(const uint8_t* cells);
    bool IsBlocked(int x, int y) const;

    // The corners of a route from the start to the goal, goal first, followed in out by the exact
    // start (not counted). Returns the point count; 0 when the start or the goal is blocked; below 0
    // as the constants above. out is resized to hold what was written.
    int FindPath(double startX, double startY, double goalX, double goalY, double heading,
                 std::vector<PathPoint>& out);
    // goalHeadings: one bit per heading index the route may arrive in.
    int Search(double startX, double startY, double goalX, double goalY, double heading, uint8_t goalHeadings,
               std::vector<PathPoint>& out);
    // Drops every counted point that lies on a straight line between its neighbours; returns the count
    // left. The point after the last counted one is the start.
    static int RemoveCollinear(std::vector<PathPoint>& points, int count);
    static double WrapAngle(double angle);

    // Integer part of sqrt(i^2 + j^2) x 128 for 0 <= i, j < 192.
    int32_t Distance(int i, int j) const { return m_distance[size_t(i) * kWindowSize + size_t(j)]; }
    struct Move {
        int8_t dx, dy;
    };
    const Move& GetMove(int index) const { return m_moves[index]; }
    // The move index of (dx, dy) for |dx|, |dy| <= 3; 255 for (0, 0).
    uint8_t MoveIndex(int dx, int dy) const { return m_moveIndex[dx + 3][dy + 3]; }

private:
    struct Node {
        int32_t g = 0, f = 0;
        int32_t parent = -1; // node number, -1 none
        int32_t prevOpen = -1, nextOpen = -1;
        uint8_t open = 0, heading = 0;
    };
    int NodeAt(int windowX, int windowY, int heading) const {
        return (windowX * kWindowSize + windowY) * kHeadings + heading;
    }
    void Link(int node);
    void Unlink(int node);
    void MakeWorkspace();
    int BuildOutput(int goalNode, const PathPoint& start, int offsetX, int offsetY,
                    std::vector<PathPoint>& out) const;

    uint8_t m_grid[kGridSize * kGridSize] = {};

    std::vector<int32_t> m_distance;
    Move m_moves[kMoveCount] = {};
    uint8_t m_moveIndex[7][7] = {};

    // Search workspace, made at the first search: a node per window cell and heading, and a byte of
    // seen bits per window cell (one bit per heading). Only the seen bits are cleared per search; a
    // node is read only once its bit says it was written in this search.
    std::vector<Node> m_nodes;
    std::vector<uint8_t> m_seen;
    int m_nFirstOpen = -1, m_nLastOpen = -1;
};
