#pragma once
#include <cstdint>
#include <utility>
#include <vector>

// Polygons particles are drawn from, as an author would draw them.
namespace ParticleOutlines {

using Outline = std::vector<std::pair<int32_t, int32_t>>;

// A six-armed star of 198 points around the middle of the screen.
Outline Star();
// A strip of grass: blades 4 pixels apart and 40 tall on a base 1200 long, 603 points.
Outline Grass();
// A sawtooth of `points` points in all, from x 30 to 1330 between y 186 and 700, closed along y 720:
// each of its teeth's edges crosses 514 rows, so that with some 8,000 points the edges cross more rows
// than a mask is made for.
Outline Sawtooth(int points);

} // namespace ParticleOutlines
