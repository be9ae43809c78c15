#include "scene/ObjParticles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/MathUtil.h"
#include "core/Random.h"
#include "platform/AudioManager.h"
#include "platform/TextureSource.h"
#include "scene/FallPath.h"
#include "scene/InsideDraws.h"
#include "scene/ParticleRun.h"
#include "scene/RecordReader.h"

namespace {

constexpr float kTwoPi = 6.2831853f;
// Inside points remembered from a polygon's tests.
constexpr size_t kInsidePointsKept = 256;

using Kind = ParticleWork::Kind;

// rand() % span, where an empty span has its one value 0 rather than a division by zero.
int RandomBelow(int span) {
    return span > 0 ? RandomNext() % span : 0;
}

// The draws RandomBelow takes.
int DrawsBelow(int span) {
    return span > 0 ? 1 : 0;
}

bool Coin() {
    return (RandomNext() & 1) != 0;
}

// The factor that takes n % divisor, for any 32-bit n, as RemainderBy does.
uint64_t RemainderFactor(uint32_t divisor) {
    return UINT64_MAX / divisor + 1;
}

// n % divisor by two multiplications (the fraction n / divisor held in 64 bits, times the divisor).
uint32_t RemainderBy(uint32_t n, uint32_t divisor, uint64_t factor) {
    return uint32_t((static_cast<unsigned __int128>(factor * n) * divisor) >> 64);
}

CObjParticles::Remainder RemainderOf(int divisor) {
    CObjParticles::Remainder remainder;
    if (divisor > 0) {
        remainder.divisor = uint32_t(divisor);
        remainder.factor = RemainderFactor(remainder.divisor);
    }
    return remainder;
}

// RandomBelow of the remainder's divisor.
int RandomBelow(const CObjParticles::Remainder& remainder) {
    if (remainder.divisor == 0)
        return 0;
    return int(RemainderBy(uint32_t(RandomNext()), remainder.divisor, remainder.factor));
}

// value plus or minus a whole random amount up to spread, by a coin; a negative spread counts as its
// size (it would otherwise take a remainder by zero or below): the remainder is by its size plus one.
float Spread(float value, int spread, const CObjParticles::Remainder& remainder) {
    if (spread == 0)
        return value;
    const bool add = Coin();
    const auto amount = float(RemainderBy(uint32_t(RandomNext()), remainder.divisor, remainder.factor));
    return add ? value + amount : value - amount;
}

// The draws Spread takes.
int DrawsOfSpread(int spread) {
    return spread == 0 ? 0 : 2;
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

int64_t CObjParticles::RunBudget(float seconds) {
    const double wanted = double(kRunWorkBase) + double(kRunWorkPerSecond) * double(seconds);
    return wanted < double(kMostRunWork) ? int64_t(std::max(wanted, 0.0)) : kMostRunWork;
}

void CObjParticles::BeginWork(int64_t budget) {
    // Looking at a polygon's points is on top, and making its mask or lists when its points change (see
    // LookAtPolygon): so that a short pre-warm or frame may still spawn from a polygon of thousands of
    // points.
    if (HasPolygon())
        budget += LookingCost();
    m_work.Begin(budget);
    m_placeUntil = budget;
    m_polygon.known = false;
    m_draws.known = false;
}

const CObjParticles::PolygonFacts& CObjParticles::LookAtPolygon() {
    m_work.Charge(Kind::Edge, kLookingEdges * int64_t(m_points.size()));
    GetPolygonBounds(&m_polygon.bounds);
    GetCenter(&m_polygon.centreX, &m_polygon.centreY);
    m_polygon.flat = OnOneLine(m_points);
    const RECT& box = m_polygon.bounds;
    m_polygon.width = uint32_t(std::clamp<int64_t>(int64_t{box.right} - box.left, 1, INT32_MAX));
    m_polygon.height = uint32_t(std::clamp<int64_t>(int64_t{box.bottom} - box.top, 1, INT32_MAX));
    m_polygon.widthFactor = RemainderFactor(m_polygon.width);
    m_polygon.heightFactor = RemainderFactor(m_polygon.height);
    m_polygon.known = true;
    const bool tested = m_nSpawnShape == ShapeInside && !m_polygon.flat;
    if (tested && (!m_polygonRows || !SamePoints(m_polygonRows->Points(), m_points))) {
        m_insideDraws.reset();
        m_insidePoints.clear();
        m_polygonRows = std::make_unique<PolygonRows>(m_points, m_polygon.bounds);
        m_work.Charge(Kind::Edge, m_polygonRows->Made());
        const int64_t making = ParticleWork::kCost[Kind::Edge] * m_polygonRows->Made();
        const int64_t budget = std::min(m_work.Budget() + making, kMostRunWork + LookingCost());
        m_placeUntil += budget - m_work.Budget();
        m_work.Extend(budget);
        m_polygonRows->DrawIn(m_polygon.width, m_polygon.height);
    }
    return m_polygon;
}

void CObjParticles::Prewarm() {
    BeginWork(RunBudget(m_fPrewarm));
    const uint8_t visible = m_bVisible;
    m_bVisible = 1;
    RunSteps(m_fPrewarm, true);
    m_bVisible = visible;
}

void CObjParticles::Update(float seconds) {
    if (!IsVisible())
        return;
    const bool run = m_fPrewarm > 0 && seconds >= m_fPrewarm;
    BeginWork(run ? RunBudget(m_fPrewarm) : kStepWork);
    CObj::Update(seconds);
    if (run)
        RunSteps(m_fPrewarm, false);
    else
        Simulate(seconds);
}

// The pre-warm is an update per spawn interval and one for the rest, and a frame as long as the
// pre-warm time a step per interval and one for the rest.
void CObjParticles::RunSteps(float total, bool tweens) {
    if (!(m_fInterval > 0)) { // the time would never be used up in steps of it
        if (total > 0) {
            if (tweens)
                CObj::Update(total);
            Simulate(total);
        }
        return;
    }
    ParticleRun(*this, tweens).Run(total);
}

void CObjParticles::MoveBy(short dx, short dy) {
    CObj::MoveBy(dx, dy);
    for (CPoolParticle* particle : m_live) {
        particle->originX += dx;
        particle->originY += dy;
    }
}

// The step the way the simulation is told: every particle turned, swayed and moved to where the clock
// puts it, the dead given back, then the phase counted and particles spawned.
void CObjParticles::Simulate(float seconds) {
    m_work.Charge(Kind::Step, 1);
    m_work.Charge(Kind::Moved, int64_t(m_live.size()));
    m_fClock += seconds;
    const Target target = AttractionTarget();
    size_t kept = 0;
    for (CPoolParticle* p : m_live) {
        if (p->spinSpeed > 0)
            p->angle += p->spinSpeed * seconds * float(p->spinDirection);
        p->swayPhaseX += seconds * m_fSwayXRate;
        p->swayPhaseY += seconds * m_fSwayYRate;
        if (Place(*p, target))
            g_freeParticles.push_back(p);
        else
            m_live[kept++] = p;
    }
    m_live.resize(kept);

    bool entered = false;
    const bool on = !m_bCycling || CountPhase(seconds, m_fCycleTimer, m_bOnPhase, entered);
    if (entered)
        PlayCycleSound();
    if (!on)
        return;
    m_fSpawnTimer -= seconds;
    if (m_fSpawnTimer > 0)
        return;
    m_fSpawnTimer = m_fInterval;
    if (m_bPaused)
        return;
    for (int n = SpawnCount(m_live.size(), g_freeParticles.size()); n > 0; --n) {
        CPoolParticle* p = g_freeParticles.front();
        g_freeParticles.pop_front();
        m_live.push_back(p);
        MakeParticle(*p, m_fClock);
    }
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

bool CObjParticles::Place(CPoolParticle& p, const Target& target) const {
    // Read before the particle is written: its floats could otherwise be the system's, to the compiler.
    const float t = m_fClock - p.birthTime;
    const float attraction = m_fAttraction;
    float x = p.velocityX * t + p.originX;
    if (attraction != 0)
        x += (target.x - x) * attraction * t; // the pull grows with the particle's age
    const float y = ParticleHeight(p.originY, p.velocityY, m_fGravity, attraction, target.y, t);
    const bool dead = m_nDeathMode == kDeathByFall ? y >= kFallLine : m_fLife < t;
    p.x = x;
    p.y = y;
    return dead;
}

bool CObjParticles::CountPhase(float seconds, float& cycleTimer, uint8_t& onPhase, bool& entered) {
    cycleTimer -= seconds;
    if (cycleTimer <= 0) {
        FlipPhase(cycleTimer, onPhase);
        entered = entered || onPhase;
    }
    return onPhase != 0;
}

void CObjParticles::FlipPhase(float& cycleTimer, uint8_t& onPhase) {
    onPhase = !onPhase;
    cycleTimer = onPhase ? PhaseLength(m_fOnTime, m_fOnSpread) : PhaseLength(m_fOffTime, m_fOffSpread);
}

void CObjParticles::PlayCycleSound() {
    const char* sound = GetSound();
    if (g_pAudioManager && sound && sound[0]) {
        g_pAudioManager->StopByName(sound, 0);
        g_pAudioManager->Play(sound, AUDIO_CHANNEL_EFFECTS, m_nSoundFlag != 0, false, false, 0);
    }
}

void CObjParticles::MakeParticle(CPoolParticle& p, float clock) {
    m_work.Charge(Kind::Made, 1);
    p = CPoolParticle{};
    p.scale = m_fScale;
    if (m_fScaleSpread > 0) {
        const bool add = Coin();
        const float amount = RandomFloat(0, m_fScaleSpread);
        p.scale += add ? amount : -amount;
    }
    p.swayPhaseX = p.swayPhaseY = clock;
    PlaceOrigin(p);
    p.x = p.originX;
    p.y = p.originY;
    const DrawPlan& draws = Draws();
    p.velocityX = Spread(m_fVelocityX, m_nVelocityXSpread, draws.spreadX);
    p.velocityY = Spread(m_fVelocityY, m_nVelocityYSpread, draws.spreadY);
    p.birthTime = clock;
    p.angle = 0;
    p.spinSpeed = m_fSpin;
    if (m_fSpin > 0) {
        if (m_nSpinSpread > 0)
            p.spinSpeed = Spread(m_fSpin, m_nSpinSpread, draws.spinSpread);
        p.spinDirection = Coin() ? 1 : -1;
    }
}

int CObjParticles::DrawsPerParticle(int origin) {
    const DrawPlan& draws = Draws();
    if (origin < 0)
        origin = draws.origin;
    return origin < 0 ? -1 : draws.before + origin + draws.velocityX + draws.velocityY + draws.spin;
}

const CObjParticles::DrawPlan& CObjParticles::PlanDraws() {
    m_draws.before = m_fScaleSpread > 0 ? 2 : 0;
    m_draws.origin = DrawsOfOrigin();
    m_draws.velocityX = DrawsOfSpread(m_nVelocityXSpread);
    m_draws.velocityY = DrawsOfSpread(m_nVelocityYSpread);
    m_draws.spin = m_fSpin > 0 ? (m_nSpinSpread > 0 ? 2 : 0) + 1 : 0;
    m_draws.spreadX = RemainderOf(std::abs(m_nVelocityXSpread) + 1);
    m_draws.spreadY = RemainderOf(std::abs(m_nVelocityYSpread) + 1);
    m_draws.spinSpread = RemainderOf(std::abs(m_nSpinSpread) + 1);
    m_draws.areaWidth = RemainderOf(m_nAreaWidth);
    m_draws.areaHeight = RemainderOf(m_nAreaHeight);
    m_draws.known = true;
    return m_draws;
}

int CObjParticles::DrawsOfOrigin() {
    const bool edge = m_nSpawnShape == ShapeEdge;
    if (m_nSpawnShape == ShapeEllipse)
        return 1;
    RECT box{};
    if (HasPolygon()) {
        if (m_nSpawnShape == ShapeInside && !Polygon().flat)
            return -1; // points are drawn until one lies inside
        box = Polygon().bounds;
    } else if (IsRectEmpty(&m_rcHit)) {
        return DrawsBelow(m_nAreaWidth) + DrawsBelow(m_nAreaHeight) + (edge ? 1 : 0);
    } else {
        box = m_rcHit;
    }
    const int width = TruncateTo<int>(double(box.right) - box.left);
    const int height = TruncateTo<int>(double(box.bottom) - box.top);
    return DrawsBelow(width) + DrawsBelow(height) + (edge ? 1 : 0);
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
// does at once when no row drawn from can hold one. Once the update may test no more, it starts where an
// earlier particle did.
POINT CObjParticles::PlaceInPolygon(const RECT& box, int width, int height, POINT point) {
    PolygonRows& rows = *m_polygonRows;
    if (height <= 1) // only the top row, which no edge crosses
        return POINT{box.left + width / 2, box.top + height / 2};
    if (rows.Masked())
        return DrawInsideMask(box, width, height, point);
    for (int draws = 1;; ++draws) {
        // A test that would take the update past what it may spend on them is not made.
        const int64_t allowance = (m_placeUntil - m_work.Units()) / ParticleWork::kCost[Kind::Edge];
        int64_t edges = 0;
        const PolygonRows::Test test = rows.Contains(point.x, point.y, allowance, edges);
        if (test == PolygonRows::Test::TooDear)
            break;
        m_work.Charge(Kind::Point, 1);
        m_work.Charge(Kind::Edge, edges);
        if (test == PolygonRows::Test::Inside) {
            if (m_insidePoints.size() < kInsidePointsKept)
                m_insidePoints.push_back(point);
            return point;
        }
        if (draws == kPolygonDraws)
            return POINT{box.left + width / 2, box.top + height / 2};
        point = POINT{box.left + RandomBelow(width), box.top + RandomBelow(height)};
    }
    m_work.SetBounded();
    if (m_insidePoints.empty())
        return POINT{box.left + width / 2, box.top + height / 2};
    return m_insidePoints[size_t(RandomBelow(int(m_insidePoints.size())))];
}

// The same draws on a polygon that has its mask: a look each, so no budget is needed.
POINT CObjParticles::DrawInsideMask(const RECT& box, int width, int height, POINT point) {
    const PolygonRows& rows = *m_polygonRows;
    const PolygonFacts& facts = m_polygon;
    int draws = 1;
    for (; !rows.MaskHolds(point.x, point.y); ++draws) {
        if (draws == kPolygonDraws) {
            point = POINT{box.left + width / 2, box.top + height / 2};
            break;
        }
        // RandomBelow, its remainders taken without a division.
        const uint32_t x = RemainderBy(uint32_t(RandomNext()), facts.width, facts.widthFactor);
        const uint32_t y = RemainderBy(uint32_t(RandomNext()), facts.height, facts.heightFactor);
        point = POINT{box.left + int32_t(x), box.top + int32_t(y)};
    }
    m_work.Charge(Kind::Point, draws);
    return point;
}

// A new particle's point inside a polygon that has its mask, drawn as PlaceInBox and DrawInsideMask
// draw it, found among the draws ahead.
POINT CObjParticles::PointInsideMask() {
    const PolygonFacts& facts = Polygon();
    const RECT& box = facts.bounds;
    const POINT middle{box.left + int32_t(facts.width / 2), box.top + int32_t(facts.height / 2)};
    if (facts.height <= 1) {
        SkipRandom(2);
        return middle;
    }
    uint64_t state = RandomState();
    const InsideDraws::Drawn drawn = Inside().Next(state);
    SetRandomState(state);
    if (!drawn.inside)
        return middle;
    return POINT{box.left + int32_t(m_polygonRows->DrawnColumn(drawn.xDraw)),
                 box.top + int32_t(m_polygonRows->DrawnRow(drawn.yDraw))};
}

static_assert(CObjParticles::kPolygonDraws == InsideDraws::kMostPoints);

InsideDraws& CObjParticles::Inside() {
    if (!m_insideDraws)
        m_insideDraws = std::make_unique<InsideDraws>(*m_polygonRows, Lanes::Widest, &m_work);
    return *m_insideDraws;
}

bool CObjParticles::CanPassOver() {
    return Draws().origin >= 0 || m_polygonRows->Masked();
}

void CObjParticles::PassOverKeepingStarts(uint64_t& state, FallStart* starts, int count, bool falls) {
    const DrawPlan& draws = Draws();
    const bool spread = m_nVelocityYSpread != 0;
    const auto spreadDrawn = [&](uint32_t coin, uint32_t amount) {
        // Spread, keeping the amount drawn; adding its negative is taking it off.
        const int size = int(RemainderBy(amount, draws.spreadY.divisor, draws.spreadY.factor));
        return (coin & 1) != 0 ? size : -size;
    };
    if (draws.origin < 0 && Polygon().height > 1) {
        // The velocity's draws follow the point's, among those already worked out.
        const PolygonFacts& facts = Polygon();
        const PolygonRows& rows = *m_polygonRows;
        InsideDraws& inside = Inside();
        const uint64_t after = uint64_t(draws.velocityX + draws.velocityY + draws.spin);
        const int32_t middle = facts.bounds.top + int32_t(facts.height / 2);
        const int velocityX = draws.velocityX;
        if (!falls) {
            state = inside.PassOver(state, count, uint64_t(draws.before), after,
                                    [&](int i, uint64_t before, const InsideDraws::Drawn& drawn) {
                                        starts[i].state = before;
                                        starts[i].points = drawn.points;
                                    });
            return;
        }
        state = inside.PassOver(
            state, count, uint64_t(draws.before), after,
            [&](int i, uint64_t before, const InsideDraws::Drawn& drawn) {
                FallStart& start = starts[i];
                start.state = before;
                start.points = drawn.points;
                start.originY =
                    float(drawn.inside ? facts.bounds.top + int32_t(rows.DrawnRow(drawn.yDraw)) : middle);
                start.spreadDrawn =
                    spread ? spreadDrawn(inside.After(velocityX), inside.After(velocityX + 1)) : 0;
            });
        return;
    }
    if (StartsAtOneHeight()) {
        // Only the spread's draws are read, where they lie.
        const uint64_t coin = uint64_t(draws.before + draws.origin + draws.velocityX);
        const uint64_t each = uint64_t(DrawsPerParticle());
        for (int i = 0; i < count; ++i) {
            FallStart& start = starts[i];
            start.state = state;
            start.points = 0;
            start.originY = m_vPos.y;
            start.spreadDrawn =
                spread ? spreadDrawn(uint32_t(RandomAt(state, coin)), uint32_t(RandomAt(state, coin + 1)))
                       : 0;
            state = StateAfter(state, each);
        }
        return;
    }
    // Each one's draws taken one by one, its origin placed as a new particle's: as dear as making it.
    m_work.Charge(Kind::Made, count);
    SetRandomState(state);
    for (int i = 0; i < count; ++i) {
        FallStart& start = starts[i];
        start.state = RandomState();
        start.points = 0;
        SkipRandom(uint64_t(draws.before));
        if (draws.origin < 0) {
            start.originY = float(PointInsideMask().y);
        } else {
            CPoolParticle scratch;
            PlaceOrigin(scratch);
            start.originY = scratch.originY;
        }
        SkipRandom(uint64_t(draws.velocityX));
        start.spreadDrawn = 0;
        if (spread) {
            const auto coin = uint32_t(RandomNext());
            start.spreadDrawn = spreadDrawn(coin, uint32_t(RandomNext()));
        }
        SkipRandom(uint64_t(draws.spin));
    }
    state = RandomState();
}

bool CObjParticles::StartsAtOneHeight() {
    // Around the position with no height: the edge's and the ellipse's are at the position's height too,
    // and an area of one row draws 0 for it.
    return Draws().origin >= 0 && !HasPolygon() && IsRectEmpty(&m_rcHit) && m_nAreaHeight / 2 == 0;
}

CObjParticles::StartRange CObjParticles::StartHeights() {
    if (HasPolygon())
        return {float(Polygon().bounds.top), float(Polygon().bounds.bottom)};
    if (!IsRectEmpty(&m_rcHit))
        return {float(m_rcHit.top) - 1, float(m_rcHit.bottom) + 1}; // an ellipse's point is not rounded
    return {m_vPos.y - float(std::abs(m_nAreaHeight)) - 1, m_vPos.y + float(std::abs(m_nAreaHeight)) + 1};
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
        x = m_vPos.x - float(halfWidth) + float(RandomBelow(Draws().areaWidth));
    if (m_nAreaHeight > 0)
        y = m_vPos.y - float(halfHeight) + float(RandomBelow(Draws().areaHeight));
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
