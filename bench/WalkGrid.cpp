// What walk grids cost: building one (every grid of a scene file, at load) and searching routes over
// an open map and through a winding corridor that ends past the route limit.
#include <benchmark/benchmark.h>

#include <vector>

#include "scene/ObjGrid.h"

namespace {

void BM_BuildGrid(benchmark::State& state) {
    for (auto _ : state) {
        CObjGrid grid;
        benchmark::DoNotOptimize(grid.GetPathFinder());
    }
}
BENCHMARK(BM_BuildGrid)->Unit(benchmark::kMicrosecond);

void BM_RouteAcrossOpenMap(benchmark::State& state) {
    CObjGrid grid;
    for (int row = 10; row < 54; ++row)
        grid.m_cells[32 * CObjGrid::kGridSize + row] = CObjGrid::kBlocked;
    std::vector<POINT> points;
    for (auto _ : state)
        benchmark::DoNotOptimize(grid.FindPath(2, 30, 61, 33, points));
}
BENCHMARK(BM_RouteAcrossOpenMap)->Unit(benchmark::kMicrosecond);

void BM_RouteThroughCorridors(benchmark::State& state) {
    CObjGrid grid;
    for (int column = 1; column < CObjGrid::kGridSize - 1; column += 2)
        for (int row = 0; row < CObjGrid::kGridSize; ++row)
            if (row != ((column / 2) % 2 ? 0 : CObjGrid::kGridSize - 1))
                grid.m_cells[column * CObjGrid::kGridSize + row] = CObjGrid::kBlocked;
    std::vector<POINT> points;
    for (auto _ : state)
        benchmark::DoNotOptimize(grid.FindPath(0, 0, 62, 0, points));
}
BENCHMARK(BM_RouteThroughCorridors)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
