#include "scene/ObjParticles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

#include "core/MathUtil.h"
#include "core/Random.h"
#include "platform/AudioManager.h"
#include "platform/TextureSource.h"
#include "scene/RecordReader.h"

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr double kNever = std::numeric_limits<double>::infinity();
// A run of steps skips whole phases of a cycle one by one up to this many; the rest of its time is then
// taken as whole cycles of the phases' own lengths, which only phases far shorter than a frame reach.
constexpr int kMaxPhasesSkipped = 1 << 16;
// Inside points remembered from one update's polygon tests.
constexpr size_t kInsidePointsKept = 256;
// A point drawn for a polygon test costs about as much as visiting this many edges.
constexpr int64_t kPointsPerDraw = 8;

// rand() % span, where an empty span has its one value 0 rather than a division by zero.
int RandomBelow(int span) {
    return span > 0 ? RandomNext() % span : 0;
}

bool Coin() {
    return (RandomNext() & 1) != 0;
}

// value plus or minus a whole random amount up to spread, by a coin; a negative spread counts as its
// size (it would otherwise take a remainder by zero or below).
float Spread(float value, int spread) {
    if (spread == 0)
        return value;
    const bool add = Coin();
    const int amount = RandomNext() % (std::abs(spread) + 1);
    return add ? value + float(amount) : value - float(amount);
}

// The height of a particle as a cubic of its age t: y0 + c1 t + c2 t^2 + c3 t^3 (the pull toward the
// target turns the parabola into one), as CObjParticles::Height works it out in floats.
struct FallPath {
    double originY, velocityY, gravity, attraction, targetY;

    // The earliest age from t0 on at which the particle may be found at or past the line: t0 itself
    // when it may be already, infinity when not before the age `until`. Up to then its height stays
    // short of the line by more than the rounding of a float sum of these magnitudes, a hundred times
    // over, could make up.
    double EarliestFall(double t0, double until) const {
        const double c1 = velocityY + attraction * (targetY - originY);
        const double c2 = gravity / 2 - attraction * velocityY, c3 = -attraction * gravity / 2;
        // From t0 on the cubic is at most its value there plus its rising terms.
        const double d0 = originY + t0 * (c1 + t0 * (c2 + t0 * c3));
        const double d1 = std::max(0.0, c1 + t0 * (2 * c2 + 3 * c3 * t0));
        const double d2 = std::max(0.0, c2 + 3 * c3 * t0), d3 = std::max(0.0, c3);
        const double line = double(CObjParticles::kFallLine) - 1e-3;
        const auto shortOfLine = [&](double s) { // below 0 while it cannot have fallen s seconds on
            const double t = t0 + s;
            const double size = (std::abs(originY) + std::abs(velocityY) * t + std::abs(gravity) * t * t) *
                                    (1 + std::abs(attraction) * t) +
                                std::abs(targetY * attraction) * t;
            return d0 + s * (d1 + s * (d2 + s * d3)) + 2e-5 * size - line;
        };
        const double now = shortOfLine(0);
        if (std::isnan(now))
            return kNever; // a height that is no number never reaches the line
        if (!(now < 0))
            return t0;
        const double span = until - t0;
        if (!(span > 0) || shortOfLine(span) < 0)
            return kNever;
        double below = 0, above = span;
        for (int i = 0; i < 16; ++i) {
            const double middle = (below + above) / 2;
            (shortOfLine(middle) < 0 ? below : above) = middle;
        }
        return t0 + below;
    }
};

// The age from which a particle that starts at y0 with vertical velocity v under gravity g (and no pull)
// stays at or past the line y for good: infinity when it may not.
double AgePastLineForGood(double y0, double v, double g, double y) {
    if (std::isnan(y0) || std::isnan(v))
        return kNever;
    if (g > 0) {
        const double discriminant = v * v - 2 * g * (y0 - y);
        return discriminant < 0 ? 0 : std::max(0.0, (-v + std::sqrt(discriminant)) / g);
    }
    if (g == 0 && v > 0)
        return std::max(0.0, (y - y0) / v);
    if (g == 0 && v == 0 && y0 >= y)
        return 0;
    return kNever;
}

// Whether every point lies on one line (or all are one point): such a polygon holds no point.
// Coordinates from the data may lie anywhere in the int32 range, so the cross products are taken in
// 128 bits.
bool OnOneLine(const std::vector<POINT>& points) {
    const POINT origin = points.empty() ? POINT{} : points[0];
    int64_t dx = 0, dy = 0;
    for (const POINT& point : points) {
        const int64_t px = int64_t{point.x} - origin.x, py = int64_t{point.y} - origin.y;
        if (dx == 0 && dy == 0) {
            dx = px;
            dy = py;
        } else if (__int128{dx} * py != __int128{dy} * px) {
            return false;
        }
    }
    return true;
}

bool SamePoints(const std::vector<POINT>& a, const std::vector<POINT>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const POINT& p, const POINT& q) { return p.x == q.x && p.y == q.y; });
}

} // namespace

// The crossing rule of CObj::PointInPolygon, on the edges that cross the point's row alone: the edges
// are listed by bands of rows, each in every band it crosses. Edges along a row never count a crossing
// and are left out.
struct CObjParticles::PolygonRows {
    std::vector<POINT> points; // the outline they were made from
    int64_t top = 0, rows = 1, rowsPerBand = 1;
    std::vector<uint32_t> bandStarts; // where each band's edges start in edges, then the end
    std::vector<uint32_t> edges;      // edge i runs from point i to the next

    PolygonRows(const std::vector<POINT>& outline, const RECT& bounds)
        : points(outline), top(bounds.top), rows(int64_t{bounds.bottom} - bounds.top + 1) {
        // As many bands as keep the listing within a few entries an edge: a polygon of long edges
        // that cross every row gets few.
        const int64_t most = 8 * int64_t(points.size()) + 1;
        int64_t bands = std::min<int64_t>(rows, 1 << 16);
        while (bands > 1 && ListEntries(bands) > most)
            bands /= 2;
        rowsPerBand = (rows + bands - 1) / bands;
        bandStarts.assign(size_t(bands) + 1, 0);
        ForEachBandOfEachEdge([&](uint32_t, int64_t band) { ++bandStarts[size_t(band) + 1]; });
        for (size_t band = 1; band < bandStarts.size(); ++band)
            bandStarts[band] += bandStarts[band - 1];
        edges.resize(bandStarts.back());
        std::vector<uint32_t> filled(bandStarts.begin(), bandStarts.end() - 1);
        ForEachBandOfEachEdge([&](uint32_t edge, int64_t band) { edges[filled[size_t(band)]++] = edge; });
    }

    int64_t Band(int64_t y) const { return (y - top) / rowsPerBand; }

    // Calls visit(edge, band) for every band that each edge crosses a row of.
    template <class Visit> void ForEachBandOfEachEdge(Visit visit) const {
        for (uint32_t i = 0; i < points.size(); ++i) {
            const POINT& from = points[i];
            const POINT& to = points[(i + 1) % points.size()];
            if (from.y == to.y)
                continue;
            // An edge counts for the rows above its lower end down to its upper one.
            const int64_t last = Band(std::max(from.y, to.y));
            for (int64_t band = Band(int64_t{std::min(from.y, to.y)} + 1); band <= last; ++band)
                visit(i, band);
        }
    }

    int64_t ListEntries(int64_t bands) const {
        const int64_t perBand = (rows + bands - 1) / bands;
        int64_t entries = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            const POINT& from = points[i];
            const POINT& to = points[(i + 1) % points.size()];
            if (from.y != to.y)
                entries += (int64_t{std::max(from.y, to.y)} - top) / perBand -
                           (int64_t{std::min(from.y, to.y)} + 1 - top) / perBand + 1;
        }
        return entries;
    }

    // The edges a test of a point on row y visits.
    size_t EdgesAt(int64_t y) const {
        if (y <= top || y >= top + rows)
            return 0;
        const auto band = size_t(Band(y));
        return bandStarts[band + 1] - bandStarts[band];
    }

    // Where along x an edge is at row y, from its first end; at most its span in size, since y lies
    // within the edge's rows. The product of two differences of coordinates may pass 2^63: in 128 bits
    // then, which is slow, so only then.
    static int64_t Along(const POINT& from, const POINT& to, int64_t y) {
        const int64_t spanX = int64_t{to.x} - from.x, spanY = int64_t{to.y} - from.y, rise = y - from.y;
        constexpr int64_t kHalfWidth = int64_t{1} << 31;
        if (std::abs(spanX) < kHalfWidth && std::abs(rise) < kHalfWidth)
            return rise * spanX / spanY;
        return int64_t(__int128{rise} * spanX / spanY);
    }

    bool Contains(int64_t x, int64_t y) const {
        if (EdgesAt(y) == 0)
            return false;
        const auto band = size_t(Band(y));
        int crossings = 0;
        for (uint32_t k = bandStarts[band]; k < bandStarts[band + 1]; ++k) {
            const POINT& from = points[edges[k]];
            const POINT& to = points[(edges[k] + 1) % points.size()];
            // The edge's point on the row lies between its ends: left of both, no division is needed.
            if (std::min(from.y, to.y) < y && y <= std::max(from.y, to.y) && x <= std::max(from.x, to.x) &&
                (x <= std::min(from.x, to.x) || x <= from.x + Along(from, to, y)))
                ++crossings;
        }
        return crossings % 2 == 1;
    }
};

CObjParticles::CObjParticles() {
    m_nTag = ObjTag::Particles;
    m_vPos.x = 683.0f;
    m_vPos.y = 384.0f;
    m_bNotPickable = 1;
    SetDefaults();
}

CObjParticles::~CObjParticles() {
    ReleaseParticles();
}

void CObjParticles::SetDefaults() {
    m_nCount = 3;
    m_fVelocityX = 0;
    m_fVelocityY = -75.0f;
    m_fInterval = 0.25f;
    m_fSpawnTimer = m_fInterval;
    m_fScale = 1.0f;
    m_nAreaWidth = 10;
    m_nAreaHeight = 0;
    m_fRed = m_fGreen = m_fBlue = 1.0f;
    m_fAlphaFactor = 1.0f;
    m_fLife = 5.0f;
    m_nDeathMode = 0;
    m_fGravity = 9.8f;
    m_fSwayXAmplitude = m_fSwayXRate = 0;
    m_bCycling = 0;
    m_fOnTime = 3.0f;
    m_fOffTime = 5.0f;
    m_fCycleTimer = 0;
    m_bOnPhase = 0;
    m_bPaused = 0;
    m_nVelocityXSpread = 20;
    m_nVelocityYSpread = 0;
    m_fSpin = 0;
    m_nSpinSpread = 0;
    m_nAttractionX = m_nAttractionY = 0;
    m_fAttraction = 0;
    m_fFadeIn = m_fFadeOut = 1.0f;
    m_fSwayYAmplitude = m_fSwayYRate = 0;
    m_fGrowTime = m_fShrinkTime = 0;
    m_fPrewarm = 1.0f;
    m_nCountSpread = 0;
    m_fScaleSpread = 0;
    m_fOnSpread = m_fOffSpread = 0;
    m_nSpawnShape = ShapeInside;
}

bool CObjParticles::Load(const char* name) {
    CObj::Load(name);
    if (m_pTexture && g_pTextureSource)
        g_pTextureSource->Release(m_pTexture);
    m_pTexture = g_pTextureSource && name ? g_pTextureSource->Load(name) : nullptr;
    if (!m_pTexture)
        return false;
    m_nWidth = m_pTexture->width;
    m_nHeight = m_pTexture->height;
    return true;
}

void CObjParticles::ReleaseParticles() {
    for (CPoolParticle* particle : m_live)
        g_freeParticles.push_back(particle);
    m_live.clear();
    if (m_pTexture && g_pTextureSource)
        g_pTextureSource->Release(m_pTexture);
    m_pTexture = nullptr;
}

void CObjParticles::Render() {
    if (!IsVisible())
        return;
    RenderParticles(this);
    CObj::Render();
}

// ---- Reading ----------------------------------------------------------------------------------------

bool CObjParticles::Read(FileStream* stream) {
    const bool loaded = CObj::Read(stream);
    RecordReader reader(stream);
    if (!reader.OptionalTag(MakeTag("SYST")))
        return loaded;
    ReadSystemChunk(reader);
    if (!g_bDataOnlyLoad) {
        Reset(-1);
        if (m_fPrewarm > 0)
            Prewarm();
    }
    return loaded;
}

bool CObjParticles::ReadSystemChunk(RecordReader& reader) {
    int16_t count = 0;
    if (!reader.Int16(count))
        return false;
    // The first field is read whatever the count; reading stops once count fields are in.
    int fieldsRead = 0;
    auto more = [&]() { return ++fieldsRead != count && !reader.Ended(); };
    int32_t unused32 = 0;
    int16_t unused16 = 0;
    uint8_t byte = 0;
    reader.Float(m_fRed);
    if (more())
        reader.Float(m_fGreen);
    if (more())
        reader.Float(m_fBlue);
    if (more())
        reader.Float(m_fVelocityX);
    if (more())
        reader.Float(m_fVelocityY);
    if (more())
        reader.Int32(unused32);
    if (more())
        reader.Int16(m_nCount);
    if (more())
        reader.Float(m_fInterval);
    if (more())
        reader.Int16(m_nAreaHeight);
    if (more())
        reader.Int16(m_nAreaWidth);
    if (more())
        reader.Float(m_fScaleSpread);
    if (more())
        reader.Int16(m_nCountSpread);
    if (more())
        reader.Float(m_fScale);
    if (more())
        reader.Float(m_fLife);
    if (more())
        reader.Int16(m_nDeathMode);
    if (more())
        reader.Byte(m_bCycling);
    if (more())
        reader.Float(m_fOnTime);
    if (more())
        reader.Float(m_fOffTime);
    if (more() && reader.Byte(byte))
        m_nBlendMode = byte;
    if (more())
        reader.Byte(byte);
    if (more())
        reader.Float(m_fSwayXAmplitude);
    if (more())
        reader.Float(m_fSwayXRate);
    if (more())
        reader.Float(m_fGravity);
    if (more())
        reader.Float(m_fFadeIn);
    if (more())
        reader.Float(m_fFadeOut);
    if (more())
        reader.Int16(m_nVelocityXSpread);
    if (more())
        reader.Int16(m_nVelocityYSpread);
    if (more())
        reader.Int16(unused16);
    if (more())
        reader.Float(m_fSpin);
    if (more())
        reader.Int16(m_nSpinSpread);
    if (more())
        reader.Float(m_fSwayYAmplitude);
    if (more())
        reader.Float(m_fSwayYRate);
    if (more())
        reader.Float(m_fGrowTime);
    if (more())
        reader.Float(m_fShrinkTime);
    if (more())
        reader.Float(m_fPrewarm);
    if (more())
        reader.Float(m_fOnSpread);
    if (more())
        reader.Float(m_fOffSpread);
    if (more())
        reader.Int16(m_nSpawnShape);
    if (more())
        reader.Float(m_fAlphaFactor);
    if (more())
        reader.Float(m_fAttraction);
    if (more())
        reader.Int16(m_nAttractionX);
    if (more())
        reader.Int16(m_nAttractionY);
    return !reader.Ended();
}

// ---- Running ----------------------------------------------------------------------------------------

float CObjParticles::PhaseLength(float length, float spread) {
    if (!(spread > 0))
        return length;
    const bool add = Coin();
    const float amount = RandomFloat(0, spread);
    return add ? length + amount : length - amount;
}

void CObjParticles::Reset(int mode) {
    // Live particles keep their age, so they go on from where they are and die on time; against the
    // restarted clock their birth times move back by the time that has passed.
    for (CPoolParticle* particle : m_live)
        particle->birthTime -= m_fClock;
    m_fClock = 0;
    m_bPaused = 0;
    m_fSpawnTimer = m_fInterval;
    if (m_bCycling) {
        m_bOnPhase = mode != 0;
        m_fCycleTimer =
            m_bOnPhase ? PhaseLength(m_fOnTime, m_fOnSpread) : PhaseLength(m_fOffTime, m_fOffSpread);
    }
}

void CObjParticles::BeginWork() {
    m_work = {};
    m_polygon.known = false;
    m_insidePoints.clear();
}

const CObjParticles::PolygonFacts& CObjParticles::Polygon() {
    if (!m_polygon.known) {
        // Four passes over the points: the bounds, the centre (the bounds again), the line test and the
        // comparison with the points the rows were listed from.
        m_work.polygonPoints += 4 * int64_t(m_points.size());
        GetPolygonBounds(&m_polygon.bounds);
        GetCenter(&m_polygon.centreX, &m_polygon.centreY);
        m_polygon.flat = OnOneLine(m_points);
        m_polygon.known = true;
        const bool tested = m_nSpawnShape == ShapeInside && !m_polygon.flat;
        if (tested && (!m_polygonRows || !SamePoints(m_polygonRows->points, m_points)))
            m_polygonRows = std::make_unique<PolygonRows>(m_points, m_polygon.bounds);
    }
    return m_polygon;
}

void CObjParticles::Prewarm() {
    BeginWork();
    const uint8_t visible = m_bVisible;
    m_bVisible = 1;
    RunSteps(m_fPrewarm, true);
    m_bVisible = visible;
}

void CObjParticles::Update(float seconds) {
    if (!IsVisible())
        return;
    BeginWork();
    CObj::Update(seconds);
    if (m_fPrewarm > 0 && seconds >= m_fPrewarm)
        RunSteps(m_fPrewarm, false);
    else
        Simulate(seconds, true);
}

// The pre-warm is an update per spawn interval, and a frame as long as the pre-warm time a step per
// interval. Of a long run only its last steps can leave a particle alive at its end: the steps before
// those are skipped, in whole lifetimes of a particle, so that a system that fills up and empties in
// waves is left in the wave it would be in. The clock of each step is worked out from the run's start,
// so that steps far shorter than the clock's precision still add up to the run's time.
void CObjParticles::RunSteps(float total, bool tweens) {
    const float interval = m_fInterval;
    if (!(interval > 0)) { // the time would never be used up in steps of it
        if (total > 0) {
            if (tweens)
                CObj::Update(total);
            Simulate(total, true);
        }
        return;
    }
    constexpr double kMostSteps = 1e18;
    double steps = std::floor(double(total) / interval);
    float rest = 0;
    if (steps < kMostSteps)
        rest = float(double(total) - steps * interval);
    else
        steps = std::isnan(steps) ? 0 : kMostSteps;

    const double lifetime = LifetimeInSteps();
    const double lifetimesSkipped = std::floor((steps - 1) / lifetime) - 1;
    double skip = lifetimesSkipped > 0 ? lifetimesSkipped * lifetime : 0;
    skip = std::max(skip, steps - kMaxStepsPerUpdate);
    if (skip > 0) {
        m_fClock = float(double(m_fClock) + skip * interval);
        PassSteps(skip, tweens);
    }

    const double start = m_fClock;
    const auto taken = int64_t(steps - skip);
    if (m_nDeathMode == kDeathByFall && taken + (rest > 0) > 1)
        BeginFallChecks(start + double(taken) * interval + rest);
    for (int64_t n = 1; n <= taken; ++n) {
        const int64_t idle = StepsWithNothingToDo(start, n, taken);
        if (idle > 0) {
            PassSteps(double(idle), tweens);
            n += idle;
        }
        if (tweens)
            CObj::Update(interval);
        m_fClock = float(start + double(n) * interval);
        Step(interval, n == taken && !(rest > 0));
    }
    if (rest > 0) {
        if (tweens)
            CObj::Update(rest);
        Simulate(rest, true);
    }
}

double CObjParticles::LifetimeInSteps() {
    // A particle is found dead at the first step its age passes its life (or it has fallen); the
    // rounding of the clock may put that a step later. A life that is no number never passes.
    const double life = m_nDeathMode == kDeathByFall ? FallHorizon() : double(m_fLife);
    if (std::isnan(life))
        return kNever;
    return std::floor(std::max(life, 0.0) / m_fInterval) + 2;
}

double CObjParticles::FallHorizon() {
    // Without a pull a particle's height at each age grows with its start and its velocity, so the one
    // that starts highest, as slow as the spread allows, is the last to fall. A start a pixel higher and
    // a line a pixel beyond the real one leave room for the rounding of both.
    if (m_fAttraction != 0)
        return kNever;
    double top = double(m_vPos.y) - std::abs(m_nAreaHeight / 2);
    if (HasPolygon())
        top = Polygon().bounds.top;
    else if (!IsRectEmpty(&m_rcHit))
        top = m_rcHit.top;
    const double slowest = double(m_fVelocityY) - std::abs(int(m_nVelocityYSpread));
    return AgePastLineForGood(top - 1, slowest, m_fGravity, double(kFallLine) + 1);
}

int64_t CObjParticles::StepsWithNothingToDo(double start, int64_t next, int64_t taken) {
    const bool adds = m_nCount + std::max(0, int(m_nCountSpread)) > 0;
    if (LiveCount() < kMaxDrawnParticles && !g_freeParticles.empty() && !m_bPaused && adds)
        return 0; // it may spawn
    // The clock at which a particle may first be found dead: by age, the oldest; by falling, the next
    // fall check. Two steps are kept short of it for the rounding of the clock.
    double death = kNever;
    if (m_nDeathMode == kDeathByFall) {
        if (m_bCheckingFalls && !m_fallChecks.empty())
            death = m_fallChecks.front().clock;
    } else if (m_firstLive < m_live.size()) {
        death = double(m_live[m_firstLive]->birthTime) + m_fLife;
    }
    if (std::isnan(death))
        death = kNever;
    // The run's last step is always taken: it moves the particles.
    const double last = std::min(std::floor((death - start) / m_fInterval) - 2, double(taken - 1));
    return last >= double(next) ? int64_t(last) - next + 1 : 0;
}

void CObjParticles::PassSteps(double steps, bool tweens) {
    const double seconds = steps * double(m_fInterval);
    if (tweens)
        CObj::Update(float(seconds));
    m_fUnmoved += float(seconds); // the live particles turn and sway on through them
    const double counted = m_bCycling ? PassPhases(steps) : steps;
    // The spawn timer counts down by the interval at each step and starts again at the interval once
    // it has run out.
    if (counted > 0) {
        const double left = double(m_fSpawnTimer) - counted * double(m_fInterval);
        m_fSpawnTimer = left > 0 ? float(left) : m_fInterval;
    }
}

double CObjParticles::PassPhases(double steps) {
    const double interval = m_fInterval;
    double counted = 0;
    bool started = false;
    for (int phases = 0; steps > 0;) {
        // The steps to the end of the phase, the one that flips it included.
        double untilFlip = std::ceil(double(m_fCycleTimer) / interval);
        if (!(untilFlip >= 1))
            untilFlip = 1;
        if (untilFlip > steps) {
            m_fCycleTimer = float(double(m_fCycleTimer) - steps * interval);
            counted += m_bOnPhase ? steps : 0;
            break;
        }
        counted += m_bOnPhase ? untilFlip - 1 : 0;
        steps -= untilFlip;
        FlipPhase(false);
        started = started || m_bOnPhase;
        counted += m_bOnPhase ? 1 : 0; // the step that enters an on phase counts the timer down
        if (++phases == kMaxPhasesSkipped)
            steps = std::fmod(steps, PhaseSteps());
    }
    // The sound of every on phase starts at load or in one frame: the last start is the one heard.
    if (started)
        PlayCycleSound();
    return counted;
}

double CObjParticles::PhaseSteps() const {
    const auto steps = [this](float length) {
        const double count = std::ceil(double(length) / m_fInterval);
        return count >= 1 ? std::min(count, 1e18) : 1.0;
    };
    return steps(m_fOnTime) + steps(m_fOffTime);
}

void CObjParticles::MoveBy(short dx, short dy) {
    CObj::MoveBy(dx, dy);
    for (CPoolParticle* particle : m_live) {
        particle->originX += dx;
        particle->originY += dy;
    }
}

void CObjParticles::Simulate(float seconds, bool last) {
    m_fClock += seconds;
    Step(seconds, last);
}

void CObjParticles::Step(float seconds, bool last) {
    ++m_work.steps;
    if (last) {
        EndFallChecks();
        MoveParticles(m_fUnmoved + seconds);
        m_fUnmoved = 0;
    } else {
        m_fUnmoved += seconds;
        DropDead();
    }

    if (m_bCycling && !UpdateCycle(seconds))
        return;

    m_fSpawnTimer -= seconds;
    if (m_fSpawnTimer > 0)
        return;
    m_fSpawnTimer = m_fInterval;
    if (!m_bPaused)
        Spawn();
}

CObjParticles::Target CObjParticles::AttractionTarget() {
    Target target;
    if (m_fAttraction == 0)
        return target;
    if (HasPolygon()) {
        target = {float(Polygon().centreX), float(Polygon().centreY)};
    } else if (!IsRectEmpty(&m_rcHit)) {
        short cx = 0, cy = 0;
        GetCenter(&cx, &cy);
        target = {float(cx), float(cy)};
    } else {
        target = {float(TruncateTo<int>(m_vPos.x)), float(TruncateTo<int>(m_vPos.y))};
    }
    target.x += m_nAttractionX;
    target.y += m_nAttractionY;
    return target;
}

float CObjParticles::Height(const CPoolParticle& p, float t, float targetY) const {
    float y = p.velocityY * t + p.originY + m_fGravity * 0.5f * t * t;
    if (m_fAttraction != 0)
        y += (targetY - y) * m_fAttraction * t; // the pull grows with the particle's age
    return y;
}

// Moves every live particle to where the clock puts it, turns and sways it by seconds, and gives back
// those that have died.
void CObjParticles::MoveParticles(float seconds) {
    const Target target = AttractionTarget();
    size_t kept = 0;
    for (size_t i = m_firstLive; i < m_live.size(); ++i) {
        CPoolParticle* p = m_live[i];
        if (!p)
            continue; // fallen between the steps
        if (p->spinSpeed > 0)
            p->angle += p->spinSpeed * seconds * float(p->spinDirection);
        p->swayPhaseX += seconds * m_fSwayXRate;
        p->swayPhaseY += seconds * m_fSwayYRate;
        const float t = m_fClock - p->birthTime;
        float x = p->velocityX * t + p->originX;
        if (m_fAttraction != 0)
            x += (target.x - x) * m_fAttraction * t;
        p->x = x;
        p->y = Height(*p, t, target.y);
        const bool dead = m_nDeathMode == kDeathByFall ? p->y >= kFallLine : m_fLife < t;
        if (dead)
            g_freeParticles.push_back(p);
        else
            m_live[kept++] = p;
    }
    m_live.resize(kept);
    m_firstLive = 0;
    m_nFallen = 0;
}

// Between the steps of one update only deaths matter: the particles are moved once, at the last step,
// by all the time since. Deaths by age are the oldest particles, at the front, which are left there
// until that move; deaths by falling are found by the fall checks.
void CObjParticles::DropDead() {
    if (m_nDeathMode == kDeathByFall) {
        CheckFalls();
        return;
    }
    while (m_firstLive < m_live.size() && m_fLife < m_fClock - m_live[m_firstLive]->birthTime)
        g_freeParticles.push_back(m_live[m_firstLive++]);
}

void CObjParticles::BeginFallChecks(double runEnd) {
    m_bCheckingFalls = true;
    m_fallRunEnd = runEnd;
    m_fFallTargetY = AttractionTarget().y;
    m_fallChecks.clear();
    for (size_t i = m_firstLive; i < m_live.size() && m_bCheckingFalls; ++i)
        ScheduleFallCheck(i);
}

void CObjParticles::ScheduleFallCheck(size_t index) {
    if (++m_work.fallChecks > kMaxFallChecksPerUpdate) {
        --m_work.fallChecks;
        EndFallChecks(); // the rest are found at the last step
        return;
    }
    const CPoolParticle& p = *m_live[index];
    const FallPath path{p.originY, p.velocityY, m_fGravity, m_fAttraction, m_fFallTargetY};
    const double age = double(m_fClock) - p.birthTime;
    const double fall = path.EarliestFall(age, m_fallRunEnd - p.birthTime);
    if (fall == kNever)
        return;
    // Never the step it is checked at: a clock too large to move by a step waits for one that moves it.
    const double at = std::max(double(p.birthTime) + fall, std::nextafter(double(m_fClock), kNever));
    m_fallChecks.push_back({at, uint32_t(index)});
    std::push_heap(m_fallChecks.begin(), m_fallChecks.end(), std::greater<>());
}

void CObjParticles::CheckFalls() {
    while (m_bCheckingFalls && !m_fallChecks.empty() && m_fallChecks.front().clock <= m_fClock) {
        std::pop_heap(m_fallChecks.begin(), m_fallChecks.end(), std::greater<>());
        const size_t index = m_fallChecks.back().index;
        m_fallChecks.pop_back();
        CPoolParticle* p = m_live[index];
        if (Height(*p, m_fClock - p->birthTime, m_fFallTargetY) >= kFallLine) {
            g_freeParticles.push_back(p);
            m_live[index] = nullptr;
            ++m_nFallen;
        } else {
            ScheduleFallCheck(index);
        }
    }
}

void CObjParticles::EndFallChecks() {
    m_bCheckingFalls = false;
    m_fallChecks.clear();
}

// Counts the phase down and flips it at its end; false while the system is in an off phase.
bool CObjParticles::UpdateCycle(float seconds) {
    m_fCycleTimer -= seconds;
    if (m_fCycleTimer <= 0)
        FlipPhase(true);
    return m_bOnPhase != 0;
}

void CObjParticles::FlipPhase(bool playSound) {
    m_bOnPhase = !m_bOnPhase;
    m_fCycleTimer = m_bOnPhase ? PhaseLength(m_fOnTime, m_fOnSpread) : PhaseLength(m_fOffTime, m_fOffSpread);
    if (m_bOnPhase && playSound)
        PlayCycleSound();
}

void CObjParticles::PlayCycleSound() {
    const char* sound = GetSound();
    if (g_pAudioManager && sound && sound[0]) {
        g_pAudioManager->StopByName(sound, 0);
        g_pAudioManager->Play(sound, AUDIO_CHANNEL_EFFECTS, m_nSoundFlag != 0, false, false, 0);
    }
}

void CObjParticles::Spawn() {
    int target = int(LiveCount()) + m_nCount;
    if (m_nCountSpread > 0) {
        const bool add = Coin();
        const int amount = RandomNext() % (m_nCountSpread + 1);
        target += add ? amount : -amount;
    }
    while (LiveCount() < kParticlePoolSize && int(LiveCount()) < target && LiveCount() < kMaxDrawnParticles &&
           !g_freeParticles.empty() && m_work.spawns < kMaxSpawnsPerUpdate) {
        CPoolParticle* p = g_freeParticles.front();
        g_freeParticles.pop_front();
        m_live.push_back(p);
        ++m_work.spawns;
        *p = CPoolParticle{};
        p->scale = m_fScale;
        if (m_fScaleSpread > 0) {
            const bool add = Coin();
            const float amount = RandomFloat(0, m_fScaleSpread);
            p->scale += add ? amount : -amount;
        }
        p->swayPhaseX = p->swayPhaseY = m_fClock;
        PlaceOrigin(*p);
        p->x = p->originX;
        p->y = p->originY;
        p->velocityX = Spread(m_fVelocityX, m_nVelocityXSpread);
        p->velocityY = Spread(m_fVelocityY, m_nVelocityYSpread);
        p->birthTime = m_fClock;
        p->angle = 0;
        p->spinSpeed = m_fSpin;
        if (m_fSpin > 0) {
            if (m_nSpinSpread > 0)
                p->spinSpeed = Spread(m_fSpin, m_nSpinSpread);
            p->spinDirection = Coin() ? 1 : -1;
        }
        // Time not yet moved by is before this particle's birth: it is taken off what the next move adds.
        if (m_fUnmoved > 0) {
            if (p->spinSpeed > 0)
                p->angle -= p->spinSpeed * m_fUnmoved * float(p->spinDirection);
            p->swayPhaseX -= m_fUnmoved * m_fSwayXRate;
            p->swayPhaseY -= m_fUnmoved * m_fSwayYRate;
        }
        if (m_bCheckingFalls)
            ScheduleFallCheck(m_live.size() - 1);
    }
}

void CObjParticles::PlaceOrigin(CPoolParticle& particle) {
    if (HasPolygon()) {
        // A polygon with no area holds no point: its particles come from anywhere in its bounds.
        const PolygonFacts& polygon = Polygon();
        PlaceInBox(particle, polygon.bounds, !polygon.flat, true);
    } else if (IsRectEmpty(&m_rcHit)) {
        PlaceAroundPosition(particle);
    } else {
        PlaceInBox(particle, m_rcHit, false, false);
    }
}

void CObjParticles::PlaceInBox(CPoolParticle& particle, const RECT& box, bool testInside,
                               bool truncateEllipse) {
    // A box from the data may span more than an int holds.
    const int width = TruncateTo<int>(double(box.right) - box.left);
    const int height = TruncateTo<int>(double(box.bottom) - box.top);
    if (m_nSpawnShape == ShapeEllipse) {
        const float angle = RandomFloat(0, kTwoPi);
        float x = float(int64_t{box.left} + width / 2) + std::cos(angle) * float(width / 2);
        float y = float(int64_t{box.top} + height / 2) + std::sin(angle) * float(height / 2);
        if (truncateEllipse) {
            x = float(TruncateTo<int>(x));
            y = float(TruncateTo<int>(y));
        }
        particle.originX = x;
        particle.originY = y;
        return;
    }
    POINT point{box.left + RandomBelow(width), box.top + RandomBelow(height)};
    if (testInside && m_nSpawnShape == ShapeInside)
        point = PlaceInPolygon(box, width, height, point);
    if (m_nSpawnShape == ShapeEdge) {
        switch (RandomBelow(4)) {
            case 0:
                point.x = box.left;
                break;
            case 1:
                point.y = box.top;
                break;
            case 2:
                point.x = box.right;
                break;
            default:
                point.y = box.bottom;
                break;
        }
    }
    particle.originX = float(point.x);
    particle.originY = float(point.y);
}

// Draws points of the bounds (the first one given) until one lies inside. A sliver of a polygon may
// hold hardly a whole point: after so many draws the particle starts at the middle of the bounds, as it
// does at once when no row drawn from can hold one. Once this update's tests are used up, it starts
// where an earlier particle of the update did.
POINT CObjParticles::PlaceInPolygon(const RECT& box, int width, int height, POINT point) {
    const PolygonRows& rows = *m_polygonRows;
    if (height <= 1) // only the top row, which no edge crosses
        return POINT{box.left + width / 2, box.top + height / 2};
    for (int draws = 1;; ++draws) {
        const auto testCost = kPointsPerDraw + int64_t(rows.EdgesAt(point.y));
        if (m_work.polygonPoints + testCost > kMaxPolygonPointsPerUpdate)
            break;
        m_work.polygonPoints += testCost;
        if (rows.Contains(point.x, point.y)) {
            if (m_insidePoints.size() < kInsidePointsKept)
                m_insidePoints.push_back(point);
            return point;
        }
        if (draws == kPolygonDraws)
            return POINT{box.left + width / 2, box.top + height / 2};
        point = POINT{box.left + RandomBelow(width), box.top + RandomBelow(height)};
    }
    if (m_insidePoints.empty())
        return POINT{box.left + width / 2, box.top + height / 2};
    return m_insidePoints[size_t(RandomBelow(int(m_insidePoints.size())))];
}

void CObjParticles::PlaceAroundPosition(CPoolParticle& particle) {
    const int halfWidth = m_nAreaWidth / 2, halfHeight = m_nAreaHeight / 2;
    if (m_nSpawnShape == ShapeEllipse) {
        const float angle = RandomFloat(0, kTwoPi);
        particle.originX = m_vPos.x + std::cos(angle) * float(halfWidth);
        particle.originY = m_vPos.y + std::sin(angle) * float(halfHeight);
        return;
    }
    float x = m_vPos.x, y = m_vPos.y;
    if (m_nAreaWidth > 0)
        x = m_vPos.x - float(halfWidth) + float(RandomBelow(m_nAreaWidth));
    if (m_nAreaHeight > 0)
        y = m_vPos.y - float(halfHeight) + float(RandomBelow(m_nAreaHeight));
    if (m_nSpawnShape == ShapeEdge) {
        switch (RandomBelow(4)) {
            case 0:
                x = m_vPos.x - float(halfWidth);
                break;
            case 1:
                y = m_vPos.y - float(halfHeight);
                break;
            case 2:
                x = m_vPos.x + float(halfWidth);
                break;
            default:
                y = m_vPos.y + float(halfHeight);
                break;
        }
    }
    particle.originX = x;
    particle.originY = y;
}
