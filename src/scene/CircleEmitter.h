#pragma once
#include "scene/BaseEmitter.h"

// The emitter every effect uses: new particles appear at random points of a disc, or evenly spaced
// on its rim in ring mode, where the ring's angle carries over from one emission to the next.
class CCircleEmitter : public CBaseEmitter {
public:
    // The centre is a virtual-screen point.
    CCircleEmitter(float x, float y, float radius);
    ~CCircleEmitter() override = default;

    void Update(float seconds) override;
    void Emit() override;

    float m_fRadius = 0;
    uint8_t m_bRingMode = 0; // 0: random points of the disc; 1: evenly spaced on the circle
};
