#pragma once
#include "scene/ParticleWork.h"

// The height of a particle at age t, as each step of a particle system works it out in floats: the
// parabola of its start, velocity and gravity, then pulled toward the target's height harder with age.
inline float ParticleHeight(float originY, float velocityY, float gravity, float attraction, float targetY,
                            float t) {
    float y = velocityY * t + originY + gravity * 0.5f * t * t;
    if (attraction != 0)
        y += (targetY - y) * attraction * t;
    return y;
}

// The last age at which a particle of this start and velocity, with no pull and gravity of at least 0,
// is at the level; it is past it at every age after. Infinity when it never reaches it.
double LastMeeting(double originY, double velocityY, double gravity, double level);

// The path of a particle that dies when its height reaches a line, to find the first step at which it
// does without working its height out at every step. In exact arithmetic the height is a cubic of the
// age; the floats of ParticleHeight stay within a margin of it that grows with the age, itself a cubic
// of the age with no negative coefficient. Wherever the cubic and its margin together stay short of the
// line, the particle cannot have reached it.
class FallPath {
public:
    FallPath(float originY, float velocityY, float gravity, float attraction, float targetY, float line);

    // False when a figure is no finite number: the cubic then says nothing, and each step must look.
    bool Finite() const { return m_finite; }
    // Whether at age t the particle may be found at or past the line.
    bool MayReach(double t) const { return !(Reaching(t) < m_line); }
    // The earliest age from `from` to `until` at which it may be found at or past the line: `from` when
    // it may be already, and no later than resolution before the first such age; infinity when none.
    // Each evaluation of the path it takes is charged to work.
    double EarliestReach(double from, double until, double resolution, ParticleWork& work) const;

private:
    // The cubic with its margin at age t (at least 0).
    double Reaching(double t) const { return m_c0 + t * (m_c1 + t * (m_c2 + t * m_c3)); }
    double FirstCrossing(double from) const;
    double FirstAbove(double low, double high, double below, double above, double resolution,
                      ParticleWork& work) const;

    double m_c0 = 0, m_c1 = 0, m_c2 = 0, m_c3 = 0;
    double m_line = 0;
    bool m_finite = true;
};
