#pragma once
#include <cstdint>
#include <vector>

#include "scene/ClockStretches.h"
#include "scene/ObjParticles.h"
#include "scene/ParticlePool.h"

class FallPath;

// A run of steps of a particle system: the pre-warm at load, or a frame as long as the pre-warm time.
// It leaves the particles as the same steps taken one at a time would, without moving every particle at
// every step. The clock, the phases and the spawns are stepped through one by one, in the same float
// steps; when and where each particle dies is worked out once, from its birth or its path, so a step
// costs the same however many are alive. Only the particles that outlive the run are made: one that
// dies before the end only takes its random draws (points drawn until one lies inside a polygon are
// drawn all the same, in the polygon's mask), and the living are moved once, at the end, to where the
// last step's clock puts them. Particles that die by falling need their start and velocity for their
// death; while no spawn could find the system full, even an upper bound of each one's life will do.
//
// Its work is charged as it is done (ParticleWork). Being exact may take four fifths of the update's
// budget; a run whose work reaches that goes on past its budget, with the rest: what shows of a system
// at the end are the particles that can still be alive then, so from there it passes over the steps up
// to the last stretch in which a particle born may still be alive at the end, and spawns in that stretch
// as the steps would; it places particles in a polygon whose tests are dear where earlier ones started
// once half of the rest is spent. It stops spawning when the whole budget is spent. A run of more steps
// than are kept is past its budget from the start: its earlier steps are passed over in whole phases, its
// clocks counted in doubles; so is one of more steps than being exact can pay for.
class ParticleRun {
public:
    ParticleRun(CObjParticles& system, bool tweens);

    // Simulates total seconds in steps of the spawn interval (above 0) and a last one of what is left.
    void Run(float total);

private:
    struct Born {
        CPoolParticle values;
        int64_t step; // the step it was born at
    };
    static constexpr int64_t kNever = INT64_MAX;
    static constexpr int64_t kUnknown = -1;

    // The clock at the end of each step, in the floats the steps would add up; false when there are
    // more steps than `most`.
    bool PlanExactly(float total, int64_t most);
    // The last `most` steps of the time, their clocks counted in doubles from where the earlier ones
    // (passed over in whole phases) leave the clock.
    void PlanLastSteps(float total, int64_t most);
    void PassOver(double steps, float& spawnTimer, float& cycleTimer, uint8_t& onPhase);
    double PassPhases(double steps, float& cycleTimer, uint8_t& onPhase);
    double PhaseSteps() const;
    float StepSeconds(int64_t step) const { return step <= m_full ? m_interval : m_rest; }

    // Whether the work has reached the budget; the first time, the run goes past its budget.
    bool Spent();
    void GoPastBudget();
    // The first step of the last stretch in which a particle born may still be alive at the end.
    int64_t FirstStepAliveAtTheEnd();
    // The longest a particle may live, in seconds (infinity when some may never die, or when that is not
    // known).
    double LongestLife();
    void Steps();
    int64_t PassOverTo(int64_t from, float& spawnTimer);
    void Spawn(int64_t step, int count);
    // Takes the random draws of count particles that die before the end, without making them.
    void PassOver(int64_t step, int count);
    // Whether the deaths of particles that fall can be bounded rather than found (see the .cpp).
    bool FallsCanBeBounded();
    // Spawns particles that fall, taking only the draws of those that cannot outlive the run, and
    // their deaths, exactly or bounded.
    void SpawnFalling(int64_t step, int count);
    // The same when the falls are not bounded, for the particles passed over from starts, the
    // first-th of those worked out ahead.
    void SpawnFallingExactly(int64_t step, int count, const CObjParticles::FallStart* starts, size_t first);
    // The falls counted by their bounds that may still be alive are worked out exactly, and from then on
    // every fall: the system may fill.
    void WorkOutBoundedFalls(int64_t step);
    void MakeFalling(int64_t step, const CObjParticles::FallStart& start);
    // Makes a particle that falls at step from the draws where the sequence stands, and finds its death.
    void MakeFallingHere(int64_t step);
    double PastTheLine(float originY, float velocityY) const;
    // The steps from its birth by which a particle is dead.
    int32_t BoundFor(double past) const;
    void MakeBounds();
    int32_t BoundOf(float originY, int spreadDrawn) const;
    int32_t BoundBeyondTable(float originY, int spreadDrawn) const;
    // The first step from `from` on at which a particle born at `birth` has outlived its life, or
    // kNever.
    int64_t DeathByAge(float birth, int64_t from);
    // The same for the particles born at a step of the run, whose births come in order.
    int64_t DeathOfNewByAge(int64_t step);
    // The first step from `from` on at which the particle is found at or past the line, or kNever.
    int64_t DeathByFall(const CPoolParticle& particle, int64_t from);
    int64_t DeathOfParabola(const CPoolParticle& particle, int64_t from);
    struct ParabolaReach {
        double meets = 0, may = 0;
        bool known = false;
        // For a particle born in a stretch of clocks that go up by `by`, and dying in it: the steps from
        // its birth to its death (0: not worked out), and the heights looked at to find it.
        double by = 0;
        int32_t steps = 0, checks = 0;
    };
    ParabolaReach ReachOfParabola(double originY, double velocityY, double until) const;
    void StepsToFall(ParabolaReach& reach, float originY, float velocityY,
                     const ClockStretches::Stretch& in) const;
    int64_t FirstFallenFrom(double may, double until, const CPoolParticle& particle, int64_t from);
    int64_t FallWithin(const FallPath& path, const CPoolParticle& particle, int64_t from, double until,
                       double first);
    double FirstReach(const CPoolParticle& particle, const FallPath& path);
    int64_t DeathOf(const CPoolParticle& particle, int64_t from);
    // The first step from `from` on at which a particle born at birth is at least age old (m_steps + 1
    // when none is).
    int64_t FirstStepAtOrAfter(double age, double birth, int64_t from);
    // Of the clocks, read when first asked for.
    ClockStretches& Stretches();
    void TurnAndSway(CPoolParticle& particle, int64_t steps, bool rest);
    void Commit();

    CObjParticles& m_system;
    ParticleWork& m_work;
    bool m_tweens;
    float m_interval;
    int64_t m_budget = 0; // the whole update's

    // The plan: the clock at the end of each step (index 0, where it starts), m_full steps of the
    // interval, then one of m_rest when that is above 0; m_steps in all.
    std::vector<float>& m_clocks;
    int64_t m_full = 0, m_steps = 0;
    float m_rest = 0;
    double m_seconds = 0;      // the time the run passes, skipped steps included
    int64_t m_passedSteps = 0; // the steps before the planned ones, passed over
    bool m_entered = false;    // an on phase started
    bool m_pastBudget = false;
    int64_t m_step = 0;       // the step being taken
    int64_t m_spawnFrom = 1;  // spawns before this step are passed over (kNever: none is made any more)
    double m_longestFall = 0; // the longest life of a fall that is no parabola, of those worked out

    std::vector<uint32_t>& m_deaths;    // particles that die at each step
    std::vector<int64_t> m_deathOfLive; // of each particle alive at the start
    std::vector<Born> m_born;           // the particles born in the run that outlive it
    // The particles passed over, worked out ahead a batch at a time from where the random sequence stood
    // (their draws follow one another): what each one's draws tell of it, and for falls that are bounded,
    // the steps it is dead by. The entry after the last holds only the state after its draws. Good while
    // the sequence stands at the next one's state.
    const CObjParticles::FallStart* PassOverAhead(int64_t step, int count);
    // Works out a batch of at least count from the random state `state`, at step.
    void WorkOutAhead(int64_t step, int count, uint64_t state);
    void WorkOutReaches(int64_t step, size_t batch);
    std::vector<CObjParticles::FallStart> m_ahead;
    std::vector<int32_t> m_aheadBounds;
    std::vector<ParabolaReach> m_aheadReaches; // for falls that are not bounded, on parabolas
    // Of particles that start at one height, by spread drawn, for the stretch whose clocks go up by
    // m_reachesBy.
    std::vector<ParabolaReach> m_reachesOfSpreads;
    double m_reachesBy = 0;
    bool m_aheadFromSpreads = false; // the batch's reaches are those of its spreads
    bool m_parabolas = false;        // falls on parabolas: no pull, gravity that does not lift
    size_t m_aheadNext = 0, m_aheadCount = 0;
    size_t m_aheadBatch = 0; // how many the next batch works out, at the least
    int64_t m_live = 0, m_free = 0;
    float m_spawnTimer = 0, m_cycleTimer = 0;
    uint8_t m_onPhase = 0;
    int m_draws = -1;        // random draws a particle takes, when that is fixed
    bool m_passOver = false; // a particle's draws can be taken without making it
    // Falls bounded: particles counted as alive until a step no earlier than their death, at each step,
    // and in all; and the shortest step of the run.
    bool m_fallsPassed = false; // the draws of particles that fall are passed over where they can be
    bool m_fallsBounded = false;
    std::vector<uint32_t> m_boundDeaths;
    int64_t m_boundLive = 0;
    // Those counted by their bounds, each with its step and the step its bound ends at: some may still
    // be alive when they are worked out exactly. Those whose bounds have ended are dropped now and then.
    struct BoundFall {
        CObjParticles::FallStart start;
        int64_t step, bound;
    };
    std::vector<BoundFall> m_boundFalls;
    double m_shortestStep = 0, m_shortestStepInverse = 0;
    double m_boundGravity = 0, m_boundGravityInverse = 0;
    // The bounds by spread drawn, then by start row from the top row's height.
    std::vector<int32_t> m_bounds;
    double m_boundsTop = 0;
    int64_t m_boundsRows = 0; // none when there is no table
    int m_boundsSpread = 0;
    int64_t m_lastDeath = 0; // the step at which those born at the last spawn die
    // For the parabolas of falls: 1 / gravity, the lowest start and 1 / its height short of the line.
    double m_gravityInverse = 0, m_lowestStart = 0, m_lowestRiseInverse = 0;
    ClockStretches m_stretches; // of m_clocks, read when a step is first looked for
    struct FoundReach {
        uint64_t key; // the start's and velocity's bits
        double reach;
    };
    std::vector<FoundReach> m_firstReaches; // FirstReach's
    float m_targetY = 0;
};

// The bound of a particle's fall from where it starts and the spread drawn for its velocity.
inline int32_t ParticleRun::BoundOf(float originY, int spreadDrawn) const {
    const double below = double(originY) - m_boundsTop; // its whole part is the row
    if (below >= 0 && below < double(m_boundsRows))
        return m_bounds[size_t(int64_t(spreadDrawn + m_boundsSpread) * m_boundsRows + int64_t(below))];
    return BoundBeyondTable(originY, spreadDrawn);
}
