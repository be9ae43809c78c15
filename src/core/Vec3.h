#pragma once

// A point or a vector of three floats: positions of scene objects are in virtual-screen pixels, with the
// depth as z.
struct Vec3 {
    float x = 0, y = 0, z = 0;
};
