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

} // namespace ParticleOutlines
