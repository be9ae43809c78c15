#pragma once
#include <array>
#include <cstdint>

// The work of a particle system's update, counted where and when it is done, each piece as what it
// costs, against what the update may spend. Its units are about a nanosecond of one core: the cost of
// each kind was measured with bench_Particles (its UnitCost cases, one much of each kind), where a unit
// of the dearest kind took 1.05 ns (docs/performance.md).
class ParticleWork {
public:
    enum Kind {
        Step,       // a step of the simulation: its clock planned, its phase and spawn timer, its deaths
        Made,       // a particle made: its draws, its place (but for a polygon's tests), its record
        Moved,      // a live particle moved, turned and swayed to where a step's clock puts it
        PassedOver, // a particle that cannot outlive a run: its draws taken, without making it
        Death,      // the step a particle passed over dies at, told from what was worked out ahead
        Point,      // a point drawn in a polygon's bounds and looked up in its mask
        Edge,       // a polygon's edge visited for a test, or a row crossed when its mask is made
        Height,     // a particle's height worked out at a step, or a step's clock compared with a death
        StepFound,  // the first step at which a particle is of an age, found among a run's clocks
        Path,       // a fall's path set up, and where paths of its start and speed reach the line looked up
        Evaluation, // the path of a fall evaluated, in a search for where it may reach the line
        Reach,      // where a parabola meets the line, worked out from a start and a velocity
        Ahead,      // a point's two random draws worked out ahead, with whether it lies inside a polygon
        kKinds
    };
    static constexpr std::array<int64_t, kKinds> kCost = {5, 30, 4, 5, 8, 5, 1, 3, 20, 15, 8, 38, 1};

    ParticleWork() = default;

    // What a run may spend of its budget being exact (ParticleRun).
    static constexpr int64_t ExactShare(int64_t budget) { return budget - budget / 5; }

    // Starts counting an update that may spend budget units.
    void Begin(int64_t budget) { *this = ParticleWork{budget}; }
    void Charge(Kind kind, int64_t count) {
        m_done[kind] += count;
        m_units += kCost[kind] * count;
    }
    bool Spent() const { return m_units >= m_budget; }
    // A run past its first budget goes on with more (ParticleRun).
    void Extend(int64_t budget) { m_budget = budget; }
    void SetBounded() { m_bounded = true; }

    int64_t Units() const { return m_units; }
    int64_t Budget() const { return m_budget; }
    int64_t Done(Kind kind) const { return m_done[kind]; }
    int64_t UnitsOf(Kind kind) const { return m_done[kind] * kCost[kind]; }
    // The update did less than its steps one by one would have (its budget ran out, or a run had more
    // steps than are kept).
    bool Bounded() const { return m_bounded; }

private:
    explicit ParticleWork(int64_t budget) : m_budget(budget) {}

    std::array<int64_t, kKinds> m_done{};
    int64_t m_units = 0, m_budget = 0;
    bool m_bounded = false;
};
