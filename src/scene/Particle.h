#pragma once
#include <cstdint>

#include "scene/Obj.h"

// One particle of an emitter, owned by it. Positions are centred coordinates with y up.
struct CParticle {
    Vec3 position;
    Vec3 previousPosition; // before the last move
    Vec3 velocity;         // per second
    uint8_t alive = 1;
    uint8_t fadingIn = 0;      // alpha rises toward 1
    uint8_t fadeOut = 0;       // at the end of life alpha falls to 0 before it dies
    uint8_t scalingIn = 0;     // scale rises toward 1
    uint8_t scalingOut = 0;    // scale falls toward 0
    uint8_t dieWhenShrunk = 0; // dies when its scale reaches 0
    float alpha = 1;           // 0..1
    float size = 1;            // edge of the drawn square, pixels
    float scale = 1;           // 0..1, on the size
    float age = 0;             // seconds lived
    float life = 1;            // seconds to live
    float angle = 0;           // radians
    float spin = 0;            // radians per second
};
