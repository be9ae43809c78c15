#include "scene/ObjParticles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/MathUtil.h"
#include "core/Random.h"
#include "platform/AudioManager.h"
#include "platform/TextureSource.h"
#include "scene/RecordReader.h"

namespace {

constexpr float kTwoPi = 6.2831853f;
// Bounds the steps of one long frame or of a pre-warm when the spawn interval is tiny.
constexpr int kMaxSteps = 1000;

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

// Calls step with the interval while at least that much is left, then with the rest; step is told
// whether it is the last. An interval of 0 or less would never use the time up: the whole time is then
// one step. A tiny interval would take too many steps: the step is then made longer so that at most
// kMaxSteps are taken. Once more() says no, the rest is taken in one step.
template <class Step, class More> void StepThrough(float total, float interval, Step step, More more) {
    if (!(interval > 0)) {
        if (total > 0)
            step(total, true);
        return;
    }
    interval = std::max(interval, total / float(kMaxSteps));
    float remaining = total;
    for (int taken = 0; remaining >= interval && taken < kMaxSteps && more(); ++taken) {
        const float after = remaining - interval;
        // With nothing after it this step ends the loop; otherwise a step or the rest follows.
        step(interval, !(after > 0));
        remaining = after;
    }
    if (remaining > 0)
        step(remaining, true);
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

void CObjParticles::BeginWork() {
    m_work = {};
    m_polygon.known = false;
}

bool CObjParticles::MayStepAgain() const {
    return m_work.moves + int64_t(m_live.size() - m_firstLive) <= kMaxMovesPerUpdate;
}

const CObjParticles::PolygonFacts& CObjParticles::Polygon() {
    if (!m_polygon.known) {
        // Three passes over the points: the bounds, the centre (the bounds again) and the line test.
        m_work.polygonPoints += 3 * int64_t(m_points.size());
        GetPolygonBounds(&m_polygon.bounds);
        GetCenter(&m_polygon.centreX, &m_polygon.centreY);
        m_polygon.flat = OnOneLine(m_points);
        m_polygon.known = true;
    }
    return m_polygon;
}

void CObjParticles::Prewarm() {
    BeginWork();
    const uint8_t visible = m_bVisible;
    m_bVisible = 1;
    StepThrough(
        m_fPrewarm, m_fInterval, [this](float step, bool last) { UpdateStep(step, last); },
        [this] { return MayStepAgain(); });
    m_bVisible = visible;
}

void CObjParticles::Update(float seconds) {
    if (!IsVisible())
        return;
    BeginWork();
    UpdateStep(seconds, true);
}

void CObjParticles::UpdateStep(float seconds, bool last) {
    CObj::Update(seconds);
    if (m_fPrewarm > 0 && seconds >= m_fPrewarm)
        SimulateInSteps(m_fPrewarm, last);
    else
        Simulate(seconds, last);
}

void CObjParticles::SimulateInSteps(float total, bool last) {
    StepThrough(
        total, m_fInterval, [this, last](float step, bool lastStep) { Simulate(step, last && lastStep); },
        [this] { return MayStepAgain(); });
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
    ++m_work.steps;
    if (last) {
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
    m_work.moves += int64_t(m_live.size() - m_firstLive);
    const Target target = AttractionTarget();
    size_t kept = 0;
    for (size_t i = m_firstLive; i < m_live.size(); ++i) {
        CPoolParticle* p = m_live[i];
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
}

// Between the steps of one update only deaths matter: the particles are moved once, at the last step,
// by all the time since. Deaths by age are the oldest particles, at the front, which are left there
// until that move; a death by falling is found from each particle's height.
void CObjParticles::DropDead() {
    if (m_nDeathMode != kDeathByFall) {
        while (m_firstLive < m_live.size() && m_fLife < m_fClock - m_live[m_firstLive]->birthTime)
            g_freeParticles.push_back(m_live[m_firstLive++]);
        return;
    }
    m_work.moves += int64_t(m_live.size());
    const float targetY = AttractionTarget().y;
    size_t kept = 0;
    for (CPoolParticle* p : m_live) {
        if (Height(*p, m_fClock - p->birthTime, targetY) >= kFallLine)
            g_freeParticles.push_back(p);
        else
            m_live[kept++] = p;
    }
    m_live.resize(kept);
}

// Counts the phase down and flips it at its end; false while the system is in an off phase.
bool CObjParticles::UpdateCycle(float seconds) {
    m_fCycleTimer -= seconds;
    if (m_fCycleTimer <= 0) {
        m_bOnPhase = !m_bOnPhase;
        if (m_bOnPhase) {
            m_fCycleTimer = PhaseLength(m_fOnTime, m_fOnSpread);
            const char* sound = GetSound();
            if (g_pAudioManager && sound && sound[0]) {
                g_pAudioManager->StopByName(sound, 0);
                g_pAudioManager->Play(sound, AUDIO_CHANNEL_EFFECTS, m_nSoundFlag != 0, false, false, 0);
            }
        } else {
            m_fCycleTimer = PhaseLength(m_fOffTime, m_fOffSpread);
        }
    }
    return m_bOnPhase != 0;
}

void CObjParticles::Spawn() {
    const auto live = [this] { return m_live.size() - m_firstLive; };
    int target = int(live()) + m_nCount;
    if (m_nCountSpread > 0) {
        const bool add = Coin();
        const int amount = RandomNext() % (m_nCountSpread + 1);
        target += add ? amount : -amount;
    }
    while (live() < kParticlePoolSize && int(live()) < target && live() < kMaxDrawnParticles &&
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
    const bool testing = testInside && m_nSpawnShape == ShapeInside;
    const int64_t testCost = int64_t(m_points.size());
    int x = 0, y = 0;
    for (int draws = 0;; ++draws) {
        // A sliver of a polygon may hold hardly a whole point: after so many draws the particle starts
        // at the middle of the bounds.
        if (testing && draws == kPolygonDraws) {
            x = box.left + width / 2;
            y = box.top + height / 2;
            break;
        }
        x = box.left + RandomBelow(width);
        y = box.top + RandomBelow(height);
        // Once this update's tests are used up, the point of the bounds stands untested.
        if (!testing || m_work.polygonPoints + testCost > kMaxPolygonPointsPerUpdate)
            break;
        m_work.polygonPoints += testCost;
        if (PointInPolygon(x, y))
            break;
    }
    if (m_nSpawnShape == ShapeEdge) {
        switch (RandomBelow(4)) {
            case 0:
                x = box.left;
                break;
            case 1:
                y = box.top;
                break;
            case 2:
                x = box.right;
                break;
            default:
                y = box.bottom;
                break;
        }
    }
    particle.originX = float(x);
    particle.originY = float(y);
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
