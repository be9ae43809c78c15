#include "scene/ParticleRun.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/Random.h"
#include "scene/FallPath.h"
#include "scene/ObjParticles.h"
#include "scene/ParticleTurns.h"

namespace {

// Particles passed over worked out ahead at once, at the least while no other draws come between.
constexpr size_t kAheadBatch = 256;
// The bounds of falls worked out at once, for a run, at most (each costs a reach, paid by the particles
// it serves).
constexpr int64_t kMostBounds = 1 << 14;
// A run keeps at most this many clocks (4 bytes a step and as much for its deaths).
constexpr int64_t kMostSteps = int64_t{1} << 20;
// Passing over steps in whole phases of a cycle takes them one by one up to this many; the rest of the
// time is then taken as whole cycles of the phases' own lengths, which only phases far shorter than a
// frame reach.
constexpr int kMostPhasesPassed = 1 << 16;
// Falls counted by their bounds are kept, in case they are to be worked out exactly, up to so many;
// then those whose bounds have ended are dropped (the others are no more than the system holds).
constexpr size_t kBoundFallsKept = 4 * CObjParticles::kMaxDrawnParticles;

using Kind = ParticleWork::Kind;

// Scratch kept from run to run: a long pre-warm needs a few megabytes, which are then at hand.
std::vector<float>& ClockScratch() {
    static std::vector<float> clocks;
    return clocks;
}

std::vector<uint32_t>& DeathScratch() {
    static std::vector<uint32_t> deaths;
    return deaths;
}

bool TweensRunning(const CObj& object) {
    return object.m_bMoveActive || object.m_bPathActive || object.m_rotation[0].active ||
           object.m_rotation[1].active || object.m_scaleTween[0].active || object.m_scaleTween[1].active ||
           object.m_bFadeActive || object.m_bDiffuseActive || object.m_nZoomMode != CObj::ZoomNone;
}

} // namespace

ParticleRun::ParticleRun(CObjParticles& system, bool tweens)
    : m_system(system), m_work(system.m_work), m_tweens(tweens && TweensRunning(system)),
      m_interval(system.m_fInterval), m_clocks(ClockScratch()), m_deaths(DeathScratch()) {}

void ParticleRun::Run(float total) {
    CObjParticles& s = m_system;
    // Being exact may take four fifths of the budget, once the polygon has been looked at (which may
    // add what making its mask takes); what the update spent before counts too.
    if (s.HasPolygon())
        s.Polygon();
    m_budget = m_work.Budget();
    m_work.Extend(ParticleWork::ExactShare(m_budget));
    s.m_placeUntil = m_work.Budget();
    // The steps are planned as many as being exact can pay for, or else the last of them for half of the
    // rest (the other half for their spawns).
    const int64_t step = ParticleWork::kCost[Kind::Step];
    const int64_t exactSteps = std::min(kMostSteps, (m_work.Budget() - m_work.Units()) / step);
    const bool planned = PlanExactly(total, exactSteps);
    if (!planned)
        PlanLastSteps(total, std::clamp<int64_t>((m_budget - m_work.Budget()) / (2 * step), 1, kMostSteps));
    m_draws = s.DrawsPerParticle();
    m_passOver = s.CanPassOver();
    m_targetY = s.AttractionTarget().y;
    const double gravity = s.m_fGravity;
    m_gravityInverse = gravity != 0 ? 1 / gravity : 0;
    m_parabolas = s.m_nDeathMode == CObjParticles::kDeathByFall && s.m_fAttraction == 0 && s.m_fGravity >= 0;
    // Starts at or past the line have no chord (none is taken below).
    m_lowestStart = s.StartHeights().bottom;
    if (!(m_lowestStart < double(CObjParticles::kFallLine)))
        m_lowestStart = -INFINITY;
    m_lowestRiseInverse = 1 / (double(CObjParticles::kFallLine) - m_lowestStart);
    m_fallsPassed = FallsCanBeBounded();
    m_fallsBounded = m_fallsPassed;
    if (!planned)
        GoPastBudget();
    Steps();
    Commit();
}

bool ParticleRun::PlanExactly(float total, int64_t most) {
    // As the pre-warm takes them: an update per interval while what is left is at least an interval,
    // then one of what is left when it is above 0.
    m_clocks.clear();
    // Each of the float subtractions takes off at least nothing and at most twice the interval (it rounds
    // to the nearest float): twice as many whole intervals as fit are more than can be taken.
    const double expected = double(total) / m_interval + 2;
    if (expected > 2 * double(most) + 2)
        return false;
    m_clocks.reserve(expected < double(most) + 2 ? size_t(std::max(expected, 2.0)) : size_t(most) + 2);
    float clock = m_system.m_fClock;
    m_clocks.push_back(clock);
    float left = total;
    for (; left >= m_interval; left -= m_interval) {
        if (int64_t(m_clocks.size()) > most) {
            m_work.Charge(Kind::Step, most);
            return false;
        }
        clock += m_interval;
        m_clocks.push_back(clock);
    }
    m_full = int64_t(m_clocks.size()) - 1;
    m_rest = left > 0 ? left : 0;
    if (m_rest > 0)
        m_clocks.push_back(clock + m_rest);
    m_steps = int64_t(m_clocks.size()) - 1;
    m_work.Charge(Kind::Step, m_steps); // planned now, taken or passed over later
    m_seconds = double(m_full) * m_interval + m_rest;
    return true;
}

void ParticleRun::PlanLastSteps(float total, int64_t most) {
    constexpr double kMostCounted = 1e18;
    double steps = std::floor(double(total) / m_interval);
    m_rest = 0;
    if (steps < kMostCounted)
        m_rest = float(std::max(0.0, double(total) - steps * m_interval));
    else
        steps = std::isnan(steps) ? 0 : kMostCounted;
    m_full = int64_t(std::min(steps, double(most)));
    CObjParticles& s = m_system;
    const double passed = steps - double(m_full);
    m_passedSteps = int64_t(passed);
    if (passed > 0) {
        s.m_fClock = float(double(s.m_fClock) + passed * m_interval);
        PassOver(passed, s.m_fSpawnTimer, s.m_fCycleTimer, s.m_bOnPhase);
    }
    const double start = s.m_fClock;
    m_clocks.clear();
    m_clocks.reserve(size_t(m_full) + 2);
    for (int64_t k = 0; k <= m_full; ++k)
        m_clocks.push_back(float(start + double(k) * m_interval));
    if (m_rest > 0)
        m_clocks.push_back(float(start + double(m_full) * m_interval + m_rest));
    m_steps = int64_t(m_clocks.size()) - 1;
    m_work.Charge(Kind::Step, m_steps); // planned now, taken or passed over later
    m_seconds = steps * double(m_interval) + m_rest;
}

// Passes steps whole intervals in which nothing is spawned: the phases and the spawn timer go on (the
// clock is the caller's, and the live particles are moved at the end).
void ParticleRun::PassOver(double steps, float& spawnTimer, float& cycleTimer, uint8_t& onPhase) {
    const double counted = m_system.m_bCycling ? PassPhases(steps, cycleTimer, onPhase) : steps;
    // The spawn timer counts down by the interval at each step of an on phase and starts again at the
    // interval once it has run out.
    if (counted > 0) {
        const double left = double(spawnTimer) - counted * double(m_interval);
        spawnTimer = left > 0 ? float(left) : m_interval;
    }
}

double ParticleRun::PassPhases(double steps, float& cycleTimer, uint8_t& onPhase) {
    double counted = 0;
    for (int phases = 0; steps > 0;) {
        // The steps to the end of the phase, the one that flips it included.
        double untilFlip = std::ceil(double(cycleTimer) / m_interval);
        if (!(untilFlip >= 1))
            untilFlip = 1;
        if (untilFlip > steps) {
            cycleTimer = float(double(cycleTimer) - steps * m_interval);
            counted += onPhase ? steps : 0;
            break;
        }
        counted += onPhase ? untilFlip - 1 : 0;
        steps -= untilFlip;
        m_work.Charge(Kind::Step, 1);
        m_system.FlipPhase(cycleTimer, onPhase);
        m_entered = m_entered || onPhase;
        counted += onPhase ? 1 : 0; // the step that enters an on phase counts the timer down
        if (++phases == kMostPhasesPassed)
            steps = std::fmod(steps, PhaseSteps());
    }
    return counted;
}

double ParticleRun::PhaseSteps() const {
    const auto steps = [this](float length) {
        const double count = std::ceil(double(length) / m_interval);
        return count >= 1 ? std::min(count, 1e18) : 1.0;
    };
    return steps(m_system.m_fOnTime) + steps(m_system.m_fOffTime);
}

[[gnu::always_inline]] inline bool ParticleRun::Spent() {
    if (!m_work.Spent())
        return false;
    if (!m_pastBudget) {
        GoPastBudget();
        if (!m_work.Spent())
            return false;
    }
    m_spawnFrom = kNever;
    return true;
}

void ParticleRun::GoPastBudget() {
    m_pastBudget = true;
    m_work.SetBounded();
    // The rest of the budget, and no less than a fifth of it however far the steps' planning took the
    // work (it is the steps' at most). Placing particles in a polygon by its tests may take half of that;
    // past it, spawning goes on with the points found.
    const int64_t rest = m_budget - ParticleWork::ExactShare(m_budget);
    m_work.Extend(std::max(m_budget, m_work.Units() + rest));
    m_system.m_placeUntil = m_work.Budget() - rest / 2;
    m_spawnFrom = std::max(m_step + 1, FirstStepAliveAtTheEnd());
}

int64_t ParticleRun::FirstStepAliveAtTheEnd() {
    // A step more than the life, for the rounding of the clocks.
    const double life = LongestLife();
    if (!(life < m_seconds))
        return 1;
    const double end = m_clocks[size_t(m_steps)];
    const int64_t first = Stretches().FirstAtOrAfter(0, end - life, 1);
    return std::max<int64_t>(1, first - 1);
}

double ParticleRun::LongestLife() {
    CObjParticles& s = m_system;
    if (s.m_nDeathMode != CObjParticles::kDeathByFall)
        return std::isnan(s.m_fLife) ? INFINITY : std::max(0.0, double(s.m_fLife)); // no number: none dies
    if (!m_parabolas) {
        // A pull or gravity that lifts: the longest of the falls worked out so far, and a quarter more.
        return m_longestFall > 0 ? m_longestFall * 1.25 + 2 * m_interval : INFINITY;
    }
    // The slowest fall starts highest, with the least velocity its spread may give.
    const CObjParticles::StartRange range = s.StartHeights();
    const double slowest = double(s.m_fVelocityY) - std::abs(double(s.m_nVelocityYSpread));
    const double life = LastMeeting(double(range.top) - 1, slowest, s.m_fGravity, CObjParticles::kFallLine);
    return std::isfinite(life) ? life * (1 + 0x1p-10) + 2 * m_interval : INFINITY;
}

// Past its budget a run spawns nothing before its last stretch: the steps from `from` up to it are passed
// over in whole phases, their deaths counted. The step to go on from.
int64_t ParticleRun::PassOverTo(int64_t from, float& spawnTimer) {
    const int64_t to = m_spawnFrom;
    int64_t died = 0, boundDied = 0;
    for (int64_t k = from; k < to; ++k) {
        died += m_deaths[size_t(k)];
        if (m_fallsBounded)
            boundDied += m_boundDeaths[size_t(k)];
    }
    m_live -= died;
    m_free += died;
    m_boundLive -= boundDied;
    PassOver(double(to - from), spawnTimer, m_cycleTimer, m_onPhase);
    return to;
}

void ParticleRun::Steps() {
    CObjParticles& s = m_system;
    m_spawnTimer = s.m_fSpawnTimer;
    m_cycleTimer = s.m_fCycleTimer;
    m_onPhase = s.m_bOnPhase;
    m_live = int64_t(s.m_live.size());
    m_free = int64_t(g_freeParticles.size());
    if (m_fallsBounded)
        m_boundDeaths.assign(size_t(m_steps) + 2, 0);
    m_aheadBatch = kAheadBatch;
    m_deaths.assign(size_t(m_steps) + 2, 0);
    m_deathOfLive.resize(s.m_live.size());
    for (size_t i = 0; i < s.m_live.size(); ++i) {
        // Once the budget is spent, the rest are kept to the end, where they are looked at once more.
        m_deathOfLive[i] = Spent() ? kNever : DeathOf(*s.m_live[i], 1);
        if (m_deathOfLive[i] <= m_steps)
            ++m_deaths[size_t(m_deathOfLive[i])];
    }

    // A spawn that cannot add a particle and draws nothing is passed over without asking.
    const bool countDraws = s.m_nCountSpread > 0;
    const int64_t most = int64_t(CObjParticles::kMaxDrawnParticles);
    // The deaths at each step, at hand (nothing in the loop moves them).
    const uint32_t* deaths = m_deaths.data();
    float spawnTimer = m_spawnTimer;
    bool entered = false;
    for (int64_t k = 1; k <= m_steps; ++k) {
        if (Spent()) {
            // Nothing more is spawned: the steps left are passed over in whole phases.
            if (m_tweens)
                s.CObj::Update(m_clocks[size_t(m_steps)] - m_clocks[size_t(k - 1)]);
            PassOver(double(m_steps - k + 1), spawnTimer, m_cycleTimer, m_onPhase);
            break;
        }
        if (k < m_spawnFrom && m_pastBudget && !m_tweens && m_spawnFrom <= m_steps) {
            k = PassOverTo(k, spawnTimer) - 1;
            continue;
        }
        m_step = k;
        const float seconds = StepSeconds(k);
        if (m_tweens)
            s.CObj::Update(seconds);
        m_live -= deaths[k];
        m_free += deaths[k];
        if (m_fallsBounded)
            m_boundLive -= m_boundDeaths[size_t(k)];
        if (s.m_bCycling && !s.CountPhase(seconds, m_cycleTimer, m_onPhase, entered))
            continue;
        spawnTimer -= seconds;
        if (spawnTimer > 0)
            continue;
        spawnTimer = m_interval;
        if (s.m_bPaused || k < m_spawnFrom)
            continue;
        if (!countDraws && (s.m_nCount <= 0 || m_live >= most || m_free <= 0))
            continue;
        int count = 0;
        if (m_fallsBounded) {
            // Those that may still be alive, and the records they may hold, at most: while the spawn adds
            // all it wants, it adds what it would with the particles as they are.
            const uint64_t before = RandomState();
            int wanted = 0;
            count = s.SpawnCount(size_t(m_live + m_boundLive),
                                 size_t(std::max<int64_t>(m_free - m_boundLive, 0)), &wanted);
            if (count < wanted) {
                SetRandomState(before);
                WorkOutBoundedFalls(k);
            }
        }
        if (!m_fallsBounded)
            count = s.SpawnCount(size_t(m_live), size_t(m_free));
        // A spawn costs about as much as another step, besides its particles.
        m_work.Charge(Kind::Step, 1);
        if (count > 0)
            Spawn(k, count);
    }
    m_spawnTimer = spawnTimer;
    m_entered = m_entered || entered;
}

[[gnu::always_inline]] inline void ParticleRun::Spawn(int64_t step, int count) {
    CObjParticles& s = m_system;
    const float clock = m_clocks[size_t(step)];
    if (m_fallsPassed) {
        SpawnFalling(step, count);
        return;
    }
    m_live += count;
    m_free -= count;
    if (s.m_nDeathMode != CObjParticles::kDeathByFall) {
        // All born at one step die at one step.
        const int64_t death = DeathOfNewByAge(step);
        if (death <= m_steps && m_passOver) {
            m_work.Charge(Kind::Height, 1);
            PassOver(step, count);
            m_deaths[size_t(death)] += uint32_t(count);
            return;
        }
        for (int i = 0; i < count; ++i) {
            Born born{{}, step};
            s.MakeParticle(born.values, clock);
            if (death <= m_steps)
                ++m_deaths[size_t(death)];
            else
                m_born.push_back(born);
        }
        return;
    }
    for (int i = 0; i < count; ++i)
        MakeFallingHere(step);
}

// Particles that die by falling, with no pull and gravity that does not lift them: each one's start and
// velocity give an age past which it is beyond the line for good. One born longer than that before the
// end is dead at it: only its draws are taken, and it is counted as alive up to that age, which is all
// the spawns need while the system cannot fill.
bool ParticleRun::FallsCanBeBounded() {
    CObjParticles& s = m_system;
    if (s.m_nDeathMode != CObjParticles::kDeathByFall || m_tweens || !m_passOver || s.m_fAttraction != 0 ||
        !(s.m_fGravity >= 0) || !std::isfinite(s.m_fGravity) || m_steps < 2)
        return false;
    // The shortest step of the interval's: the last of the rest counts as one more.
    m_shortestStep = Stretches().ShortestStep(m_full);
    m_shortestStepInverse = 1 / m_shortestStep;
    // The gravity of the bounds: a share less, for the rounding of the heights.
    m_boundGravity = double(s.m_fGravity) * (1 - 0x1p-15);
    m_boundGravityInverse = m_boundGravity > 0 ? 1 / m_boundGravity : 0;
    MakeBounds();
    return m_shortestStep > 0 && m_full >= 1 && std::isfinite(m_shortestStepInverse);
}

// The age past which the particle is found beyond the line whenever it is looked at. The float
// operations of its height each round by at most 2^-24 of their result: all of them stay well within
// 2^-16 of the sizes of its terms, and a pixel more makes sure. Taking that from each term leaves a
// parabola that still opens downward the screen, whose last meeting with the line is the age. Worked out
// for every particle born in a long run, so with no division where that can be helped.
double ParticleRun::PastTheLine(float originY, float velocityY) const {
    constexpr double kShare = 0x1p-16;
    const double start = double(originY) - std::abs(double(originY)) * kShare - 1;
    const double v = double(velocityY) - std::abs(double(velocityY)) * kShare;
    const double c = start - double(CObjParticles::kFallLine), g = m_boundGravity;
    if (!(g > 0))
        return LastMeeting(start, v, g, CObjParticles::kFallLine);
    const double discriminant = v * v - 2 * g * c;
    if ((c >= 0 && v >= 0) || discriminant < 0)
        return 0;
    const double root = std::sqrt(discriminant);
    // (root - v) / g loses digits when v is far above g's share of it: then the form without the
    // difference. The products' rounding is made up for by a little more age.
    const double age =
        v < 0 || g * -c > 1e-6 * v * v ? (root - v) * m_boundGravityInverse : -2 * c / (v + root);
    return age * (1 + 0x1p-30);
}

// The steps after its birth by which a particle is dead, that is past the line for the age past: at
// least one more than those of the shortest step, which the rounding of the product cannot make short.
int32_t ParticleRun::BoundFor(double past) const {
    const double steps = std::ceil(past * m_shortestStepInverse * (1 + 0x1p-30)) + 2;
    return steps < double(m_steps) ? int32_t(steps) : int32_t(std::min<int64_t>(m_steps + 1, INT32_MAX));
}

// Where the bounds of every start row and spread drawn are few beside the particles the run may spawn,
// they are worked out at once: a particle's is then the one of the row its start lies in (the highest
// start of the row lasts longest) and its spread.
void ParticleRun::MakeBounds() {
    CObjParticles& s = m_system;
    m_bounds.clear();
    m_boundsRows = 0;
    const CObjParticles::StartRange range = s.StartHeights();
    const double rows = std::floor(double(range.bottom)) - std::floor(double(range.top)) + 1;
    const int spread = std::abs(int(s.m_nVelocityYSpread));
    const double bounds = rows * (2.0 * spread + 1);
    if (!(rows >= 1 && bounds <= double(kMostBounds) &&
          4 * bounds <= double(m_steps) * std::max<int>(s.m_nCount, 1)))
        return;
    m_work.Charge(Kind::Reach, int64_t(bounds));
    m_boundsTop = std::floor(double(range.top));
    m_boundsRows = int64_t(rows);
    m_boundsSpread = spread;
    m_bounds.resize(size_t(m_boundsRows) * size_t(2 * spread + 1));
    for (int drawn = -spread; drawn <= spread; ++drawn)
        for (int64_t row = 0; row < m_boundsRows; ++row)
            m_bounds[size_t(int64_t(drawn + spread) * m_boundsRows + row)] =
                BoundFor(PastTheLine(float(m_boundsTop + double(row)), s.VelocityYSpreadBy(drawn)));
}

int32_t ParticleRun::BoundBeyondTable(float originY, int spreadDrawn) const {
    return BoundFor(PastTheLine(originY, m_system.VelocityYSpreadBy(spreadDrawn)));
}

void ParticleRun::WorkOutAhead(int64_t step, int count, uint64_t state) {
    // A spawn that draws how many it adds moves the sequence past what a batch holds for the next one:
    // then only its own are worked out.
    const size_t batch = m_system.m_nCountSpread > 0 ? size_t(count) : std::max(m_aheadBatch, size_t(count));
    // Setting out costs about as much as two steps, however few are worked out.
    m_work.Charge(Kind::Step, 2);
    m_work.Charge(Kind::PassedOver, int64_t(batch));
    m_ahead.resize(batch + 1);
    uint64_t after = state;
    m_system.PassOverKeepingStarts(after, m_ahead.data(), int(batch), m_fallsPassed);
    m_ahead[batch].state = after;
    if (m_fallsPassed && !m_fallsBounded && m_parabolas)
        WorkOutReaches(step, batch);
    if (m_fallsBounded) {
        m_aheadBounds.resize(batch);
        for (size_t i = 0; i < batch; ++i)
            m_aheadBounds[i] = BoundOf(m_ahead[i].originY, m_ahead[i].spreadDrawn);
    }
    m_aheadNext = 0;
    m_aheadCount = batch;
}

// Those that die before the run ends, whatever step they are born at, look for their death from an age
// worked out now; born in the stretch of clocks the run is in, and dying in it, they die so many steps
// after their birth, whichever step that is. Starting at one height, a particle's fall is that of its
// spread: worked out once for each.
void ParticleRun::WorkOutReaches(int64_t step, size_t batch) {
    CObjParticles& s = m_system;
    const ClockStretches::Stretch& here = Stretches().Holding(step);
    const int spread = std::abs(int(s.m_nVelocityYSpread));
    const size_t spreads = size_t(2 * spread + 1);
    const bool oneHeight = s.StartsAtOneHeight() && spreads <= 4 * kAheadBatch;
    const auto workOut = [&](ParabolaReach& reach, float originY, float velocityY) {
        m_work.Charge(Kind::Reach, 1);
        reach = ReachOfParabola(originY, velocityY, INFINITY);
        StepsToFall(reach, originY, velocityY, here);
    };
    if (oneHeight && !(m_reachesOfSpreads.size() == spreads && m_reachesBy == here.step)) {
        m_reachesOfSpreads.resize(spreads);
        m_reachesBy = here.step;
        for (int drawn = -spread; drawn <= spread; ++drawn)
            workOut(m_reachesOfSpreads[size_t(drawn + spread)], s.m_vPos.y, s.VelocityYSpreadBy(drawn));
    }
    m_aheadFromSpreads = oneHeight;
    if (oneHeight)
        return;
    m_aheadReaches.resize(batch);
    for (size_t i = 0; i < batch; ++i)
        workOut(m_aheadReaches[i], m_ahead[i].originY, s.VelocityYSpreadBy(m_ahead[i].spreadDrawn));
}

[[gnu::always_inline]] inline const CObjParticles::FallStart* ParticleRun::PassOverAhead(int64_t step,
                                                                                         int count) {
    const uint64_t state = RandomState();
    if (m_aheadNext + size_t(count) > m_aheadCount || m_ahead[m_aheadNext].state != state) {
        // Other draws came between (a phase's length): the next batches hold about as many as were
        // taken.
        if (m_aheadNext < m_aheadCount && m_ahead[m_aheadNext].state != state)
            m_aheadBatch = std::max<size_t>(m_aheadNext, 8);
        else
            m_aheadBatch = std::min(2 * m_aheadBatch, kAheadBatch);
        WorkOutAhead(step, count, state);
    }
    const CObjParticles::FallStart* taken = &m_ahead[m_aheadNext];
    m_aheadNext += size_t(count);
    SetRandomState(m_ahead[m_aheadNext].state);
    return taken;
}

[[gnu::always_inline]] inline void ParticleRun::SpawnFalling(int64_t step, int count) {
    // These hold until the next PassOverAhead.
    const CObjParticles::FallStart* starts = PassOverAhead(step, count);
    const size_t first = m_aheadNext - size_t(count);
    if (!m_fallsBounded) {
        SpawnFallingExactly(step, count, starts, first);
        return;
    }
    if (m_boundFalls.size() >= kBoundFallsKept) {
        const auto ended = [step](const BoundFall& fall) { return fall.bound <= step; };
        m_boundFalls.erase(std::remove_if(m_boundFalls.begin(), m_boundFalls.end(), ended),
                           m_boundFalls.end());
    }
    // Dead by the end when the step it is dead by is one of the interval's: all before it are.
    const int32_t* bounds = &m_aheadBounds[first];
    uint32_t* deaths = m_boundDeaths.data();
    m_work.Charge(Kind::Death, count);
    int dead = 0;
    for (int i = 0; i < count; ++i) {
        const int64_t death = step + bounds[i];
        if (death <= m_full + 1) {
            ++deaths[death];
            ++dead;
            m_boundFalls.push_back({starts[i], step, death});
        } else {
            MakeFalling(step, starts[i]);
        }
    }
    m_boundLive += dead;
}

void ParticleRun::SpawnFallingExactly(int64_t step, int count, const CObjParticles::FallStart* starts,
                                      size_t first) {
    CObjParticles& s = m_system;
    const double clock = m_clocks[size_t(step)];
    const bool reached = m_parabolas && step < m_steps;
    const ClockStretches::Stretch* born = reached ? &Stretches().Holding(step) : nullptr;
    const int spread = std::abs(int(s.m_nVelocityYSpread));
    const double until = double(m_clocks[size_t(m_steps)]) - clock;
    for (int i = 0; i < count; ++i) {
        const CObjParticles::FallStart& start = starts[i];
        // Its death, from its start and velocity alone: one that dies in the run needs no more.
        const ParabolaReach* reach = nullptr;
        if (reached)
            reach = m_aheadFromSpreads ? &m_reachesOfSpreads[size_t(start.spreadDrawn + spread)]
                                       : &m_aheadReaches[first + size_t(i)];
        int64_t death = kNever;
        if (reach && reach->known && reach->meets <= until && reach->steps != 0 && reach->by == born->step &&
            step + reach->steps <= born->last) {
            m_work.Charge(Kind::Death, 1);
            death = step + reach->steps; // what FirstFallenFrom would find, found when the reach was
        } else {
            CPoolParticle path;
            path.originY = start.originY, path.velocityY = s.VelocityYSpreadBy(start.spreadDrawn);
            path.birthTime = float(clock);
            death = reach && reach->known && reach->meets <= until
                        ? FirstFallenFrom(reach->may, until, path, step + 1)
                        : DeathByFall(path, step + 1);
        }
        if (death <= m_steps) {
            ++m_live;
            --m_free;
            ++m_deaths[size_t(death)];
        } else {
            MakeFalling(step, start);
        }
    }
}

// Up to here no spawn could find the system full even with every fall counted alive up to its bound, so
// each added what it would have with the falls worked out exactly: those counted are now worked out from
// their starts, and the spawns go on with exact falls. A batch worked out ahead for bounds is worked out
// again.
void ParticleRun::WorkOutBoundedFalls(int64_t step) {
    CObjParticles& s = m_system;
    for (const BoundFall& fall : m_boundFalls) {
        if (fall.bound <= step)
            continue; // counted dead already, as it is
        CPoolParticle path;
        path.originY = fall.start.originY, path.velocityY = s.VelocityYSpreadBy(fall.start.spreadDrawn);
        path.birthTime = m_clocks[size_t(fall.step)];
        const int64_t death = DeathByFall(path, fall.step + 1);
        if (death <= step)
            continue;
        if (death > m_steps) {
            MakeFalling(fall.step, fall.start);
            continue;
        }
        ++m_live;
        --m_free;
        ++m_deaths[size_t(death)];
    }
    m_boundFalls.clear();
    m_boundLive = 0;
    m_fallsBounded = false;
    m_aheadNext = m_aheadCount = 0;
}

// A particle that may outlive the run, made from its draws, and its death found.
void ParticleRun::MakeFalling(int64_t step, const CObjParticles::FallStart& start) {
    const uint64_t after = RandomState();
    SetRandomState(start.state);
    ++m_live;
    --m_free;
    MakeFallingHere(step);
    SetRandomState(after);
}

void ParticleRun::MakeFallingHere(int64_t step) {
    Born born{{}, step};
    m_system.MakeParticle(born.values, m_clocks[size_t(step)]);
    const int64_t death = DeathByFall(born.values, step + 1);
    if (death <= m_steps)
        ++m_deaths[size_t(death)];
    else
        m_born.push_back(born);
}

[[gnu::always_inline]] inline void ParticleRun::PassOver(int64_t step, int count) {
    if (m_draws >= 0) {
        m_work.Charge(Kind::PassedOver, 1);
        SkipRandom(uint64_t(count) * uint64_t(m_draws));
    } else {
        PassOverAhead(step, count);
    }
}

int64_t ParticleRun::DeathOf(const CPoolParticle& particle, int64_t from) {
    if (m_system.m_nDeathMode == CObjParticles::kDeathByFall)
        return DeathByFall(particle, from);
    return DeathByAge(particle.birthTime, from);
}

// Those born later die no earlier: the step is found going on from where the last spawn's was.
[[gnu::always_inline]] inline int64_t ParticleRun::DeathOfNewByAge(int64_t step) {
    const float life = m_system.m_fLife, birth = m_clocks[size_t(step)];
    int64_t death = std::max(m_lastDeath, step + 1);
    // The steps looked at are the run's once at most, counted with them.
    while (death <= m_steps && !(life < m_clocks[size_t(death)] - birth))
        ++death;
    m_lastDeath = death;
    return death <= m_steps ? death : kNever;
}

int64_t ParticleRun::DeathByAge(float birth, int64_t from) {
    // Its age only grows from step to step: the first step past its life is found by halves.
    const float life = m_system.m_fLife;
    int64_t low = from, high = m_steps + 1;
    while (low < high) {
        m_work.Charge(Kind::Height, 1);
        const int64_t middle = low + (high - low) / 2;
        if (life < m_clocks[size_t(middle)] - birth)
            high = middle;
        else
            low = middle + 1;
    }
    return low <= m_steps ? low : kNever;
}

int64_t ParticleRun::DeathByFall(const CPoolParticle& p, int64_t from) {
    CObjParticles& s = m_system;
    if (from > m_steps)
        return kNever;
    if (s.m_fAttraction == 0 && s.m_fGravity >= 0) {
        const int64_t death = DeathOfParabola(p, from);
        if (death != kUnknown)
            return death;
    }
    m_work.Charge(Kind::Path, 1);
    const FallPath path(p.originY, p.velocityY, s.m_fGravity, s.m_fAttraction, m_targetY,
                        CObjParticles::kFallLine);
    const double until = double(m_clocks[size_t(m_steps)]) - double(p.birthTime);
    const int64_t death = FallWithin(path, p, from, until, path.Finite() ? FirstReach(p, path) : NAN);
    m_longestFall =
        std::max(m_longestFall, death <= m_steps ? double(m_clocks[size_t(death)]) - p.birthTime : until);
    return death;
}

// Where the path of a particle's start and velocity first may reach the line, from its birth to as long
// as the run: the same for every particle that starts alike, so kept for the next (in a table of so
// many, by a hash of the two, each place holding the last found for it).
double ParticleRun::FirstReach(const CPoolParticle& p, const FallPath& path) {
    constexpr size_t kKept = 4096;
    const uint64_t key =
        uint64_t{std::bit_cast<uint32_t>(p.originY)} << 32 | std::bit_cast<uint32_t>(p.velocityY);
    if (m_firstReaches.empty())
        m_firstReaches.assign(kKept, FoundReach{~key, 0});
    FoundReach& found = m_firstReaches[size_t((key * 0x9E3779B97F4A7C15ull) >> 52) % kKept];
    if (found.key != key) {
        const double length = double(m_clocks[size_t(m_steps)]) - double(m_clocks[0]);
        found = FoundReach{key, path.EarliestReach(0, length, m_interval / 4, m_work)};
    }
    return found.reach;
}

// With no pull and gravity that does not lift it, the path is a parabola that, once it has met the line,
// stays past it: the first step at which the particle is found there is looked for from the first at
// which it may be, the age at which its parabola reaches the line less the margin of FallPath. kUnknown
// for one that starts at the line already, or figures that are no numbers.
int64_t ParticleRun::DeathOfParabola(const CPoolParticle& p, int64_t from) {
    m_work.Charge(Kind::Reach, 1);
    const double until = double(m_clocks[size_t(m_steps)]) - double(p.birthTime);
    const ParabolaReach reach = ReachOfParabola(p.originY, p.velocityY, until);
    return reach.known ? FirstFallenFrom(reach.may, until, p, from) : kUnknown;
}

// Where the parabola of a start and velocity meets the line, and the age before which no step finds the
// particle there, from the margin for the ages up to where it meets the line or until, whichever comes
// first: unknown for one that starts at the line already, or figures that are no numbers.
ParticleRun::ParabolaReach ParticleRun::ReachOfParabola(double y0, double v, double until) const {
    const double g = m_system.m_fGravity, line = CObjParticles::kFallLine;
    // The larger root of g/2 t^2 + v t + (y0 - line), the particle starting short of the line; (root -
    // v) / g loses digits when v is far above g's share of it: then the form without the difference.
    const auto reaches = [&]() {
        const double c = y0 - line;
        if (g == 0)
            return v > 0 ? -c / v : INFINITY;
        const double root = std::sqrt(v * v - 2 * g * c);
        return v < 0 || g * -c > 1e-6 * v * v ? (root - v) * m_gravityInverse : -2 * c / (v + root);
    };
    ParabolaReach reach;
    reach.meets = reaches();
    if (!(y0 < line) || std::isnan(reach.meets))
        return reach;
    // The margin of FallPath for this path at the ages up to the horizon.
    const double horizon = std::min(reach.meets, until);
    const double margin =
        (std::abs(y0) + 2 * std::abs(v) * horizon + 2 * std::abs(g) * horizon * horizon) * 0x1p-14;
    if (!(y0 < line - margin) || !std::isfinite(margin))
        return reach;
    // Up to there the parabola lies below the chord from its start to where it meets the line, which
    // reaches the line less the margin at this age: no step before it finds the particle past the line.
    // (From the lowest start the chord is steepest: its age is the earlier.)
    const double rise = y0 <= m_lowestStart ? m_lowestRiseInverse : 1 / (line - y0);
    reach.may = reach.meets * (1 - margin * rise);
    reach.known = true;
    return reach;
}

// The steps after its birth in the stretch `in` at which a particle of this reach is first found past
// the line, as FirstFallenFrom would find them: the ages of steps in a stretch are whole numbers of its
// step, exact in floats and doubles. A few heights are looked at; beyond, it is left to FirstFallenFrom.
void ParticleRun::StepsToFall(ParabolaReach& reach, float originY, float velocityY,
                              const ClockStretches::Stretch& in) const {
    reach.steps = 0;
    const double d = in.step;
    if (!reach.known || !(d > 0))
        return;
    // The first step at least may old (and one after the birth), put right by what rounding may have
    // moved it.
    double m = std::max(1.0, std::ceil(reach.may * in.inverse));
    if (!(m < 1e9))
        return;
    if (m > 1 && (m - 1) * d >= reach.may)
        m -= 1;
    if (m * d < reach.may)
        m += 1;
    if (!((m == 1 || (m - 1) * d < reach.may) && m * d >= reach.may))
        return;
    const float g = m_system.m_fGravity;
    for (int looked = 1; looked <= 3; ++looked, ++m) {
        const double age = m * d;
        const auto t = float(age);
        if (double(t) != age)
            return;
        if (ParticleHeight(originY, velocityY, g, 0, 0, t) >= CObjParticles::kFallLine) {
            reach.by = d;
            reach.steps = int32_t(m);
            reach.checks = looked;
            return;
        }
    }
}

// The first step from `from` on at which the particle is found past the line, looking from the age
// before which it may not be.
int64_t ParticleRun::FirstFallenFrom(double may, double until, const CPoolParticle& p, int64_t from) {
    if (!(may <= until))
        return kNever;
    const float gravity = m_system.m_fGravity;
    for (int64_t step = FirstStepAtOrAfter(may, p.birthTime, from); step <= m_steps; ++step) {
        m_work.Charge(Kind::Height, 1);
        const float t = m_clocks[size_t(step)] - p.birthTime;
        if (ParticleHeight(p.originY, p.velocityY, gravity, 0, 0, t) >= CObjParticles::kFallLine)
            return step;
        if (Spent())
            return kNever; // the end of the run looks once more
    }
    return kNever;
}

// The first step from `from` on, of an age up to until, at which the particle is found at or past the
// line, or kNever. first is where its path first may reach the line from its birth up to the run's
// length, when known.
int64_t ParticleRun::FallWithin(const FallPath& path, const CPoolParticle& p, int64_t from, double until,
                                double first) {
    CObjParticles& s = m_system;
    const auto fallen = [&](int64_t step) {
        m_work.Charge(Kind::Height, 2); // a pulled height is twice a parabola's work
        const float t = m_clocks[size_t(step)] - p.birthTime;
        return ParticleHeight(p.originY, p.velocityY, s.m_fGravity, s.m_fAttraction, m_targetY, t) >=
               CObjParticles::kFallLine;
    };
    const double birth = p.birthTime;
    if (!path.Finite()) {
        // Figures that are no numbers: each step looks, while the budget lasts.
        for (int64_t step = from; step <= m_steps; ++step) {
            if (fallen(step))
                return step;
            if (Spent())
                break;
        }
        return kNever;
    }
    const auto age = [&](int64_t step) { return double(m_clocks[size_t(step)]) - birth; };
    const double resolution = m_interval / 4,
                 length = double(m_clocks[size_t(m_steps)]) - double(m_clocks[0]);
    // It holds from the first step on when that is no older, and for the ages up to until.
    bool known = first >= age(from) && (first <= length || until <= length);
    for (int64_t step = from; step <= m_steps && age(step) <= until;) {
        const double reach = known ? first : path.EarliestReach(age(step), until, resolution, m_work);
        known = false;
        if (!(reach <= until))
            return kNever;
        // Where it may be found past the line each step looks, until the path leaves that again.
        for (step = FirstStepAtOrAfter(reach, birth, step); step <= m_steps && age(step) <= until; ++step) {
            if (fallen(step))
                return step;
            if (Spent())
                return kNever; // the end of the run looks once more
            m_work.Charge(Kind::Evaluation, 1);
            if (step < m_steps && !path.MayReach(age(step + 1))) {
                ++step;
                break;
            }
        }
    }
    return kNever;
}

int64_t ParticleRun::FirstStepAtOrAfter(double age, double birth, int64_t from) {
    m_work.Charge(Kind::StepFound, 1);
    return Stretches().FirstAtOrAfter(age, birth, from);
}

ClockStretches& ParticleRun::Stretches() {
    if (!m_stretches.Known())
        m_stretches.Read(m_clocks);
    return m_stretches;
}

// The turn and the sway phases through `steps` steps of the interval and, with rest, the last of the
// rest, added up as the steps add them.
void ParticleRun::TurnAndSway(CPoolParticle& p, int64_t steps, bool rest) {
    const CObjParticles& s = m_system;
    m_work.Charge(Kind::Moved, 8);
    const auto turn = [&](float& phase, float term, float restTerm) {
        phase = AddedUp(phase, term, steps);
        if (rest)
            phase += restTerm;
    };
    if (p.spinSpeed > 0) {
        const auto direction = float(p.spinDirection);
        turn(p.angle, p.spinSpeed * m_interval * direction, p.spinSpeed * m_rest * direction);
    }
    turn(p.swayPhaseX, m_interval * s.m_fSwayXRate, m_rest * s.m_fSwayXRate);
    turn(p.swayPhaseY, m_interval * s.m_fSwayYRate, m_rest * s.m_fSwayYRate);
}

void ParticleRun::Commit() {
    CObjParticles& s = m_system;
    s.m_fClock = m_clocks[size_t(m_steps)];
    s.m_fSpawnTimer = m_spawnTimer;
    s.m_fCycleTimer = m_cycleTimer;
    s.m_bOnPhase = m_onPhase;

    // Those alive at the start die, or turn and sway through the whole run.
    size_t kept = 0;
    for (size_t i = 0; i < s.m_live.size(); ++i) {
        CPoolParticle* p = s.m_live[i];
        if (m_deathOfLive[i] <= m_steps) {
            g_freeParticles.push_back(p);
        } else {
            TurnAndSway(*p, m_passedSteps + m_full, m_rest > 0);
            s.m_live[kept++] = p;
        }
    }
    s.m_live.resize(kept);
    // Those born in it that outlive it take their records now, and turn and sway through the steps
    // after their birth.
    for (const Born& born : m_born) {
        if (g_freeParticles.empty())
            break; // cannot happen: as many records were free at each step
        CPoolParticle* p = g_freeParticles.front();
        g_freeParticles.pop_front();
        *p = born.values;
        TurnAndSway(*p, std::max<int64_t>(m_full - born.step, 0), born.step <= m_full && m_rest > 0);
        s.m_live.push_back(p);
    }
    m_born.clear();
    // Every one moved to where the last step's clock puts it. A run that had to stop looking for falls
    // may still hold one past the line: it goes now, as the last step would find it.
    m_work.Charge(Kind::Moved, int64_t(s.m_live.size()));
    const CObjParticles::Target target = s.AttractionTarget();
    kept = 0;
    for (CPoolParticle* p : s.m_live) {
        if (s.Place(*p, target))
            g_freeParticles.push_back(p);
        else
            s.m_live[kept++] = p;
    }
    s.m_live.resize(kept);
    if (m_entered)
        s.PlayCycleSound();
}
