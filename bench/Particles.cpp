// Cost of a frame of particles: a particle system of about 2000 live particles (smoke-like: spread over
// the screen, spinning, swaying, fading and growing) simulated one 60 Hz frame and drawn additively on
// the software device, the frame composed on one core; the simulation alone; and the hint ring's
// emitter of 1000 particles. Then what records no author would write cost to load (their pre-warm) and to
// update at 10 frames a second, and what records authors write cost to load, the heaviest of them
// included (see DamagedRecord and PrewarmedRecord), and records past their budget (PastBudgetRecord).
// Each load reports the work it counted, by kind, and the time a unit of it took; the UnitCost cases,
// each much of one kind of work, tell what a unit of each kind costs.
#include "core/Random.h"
#include "platform/DeviceRenderer.h"
#include "scene/CircleEmitter.h"
#include "scene/ObjParticles.h"
#include "scene/ParticlePool.h"
#include "support/FakeTextures.h"
#include "support/MemoryStream.h"
#include "support/ObjectWriter.h"
#include "support/ParticleOutlines.h"
#include "support/ParticleRecords.h"
#include "sys/Device.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// 100 particles every quarter second living 5 s: 2000 to 2048 alive once pre-warmed.
std::unique_ptr<CObjParticles> BusySystem() {
    auto system = std::make_unique<CObjParticles>();
    system->Load("spark");
    system->m_bVisible = 1;
    system->m_nCount = 100;
    system->m_nAreaWidth = 1200;
    system->m_nAreaHeight = 600;
    system->m_nVelocityXSpread = 30;
    system->m_nVelocityYSpread = 20;
    system->m_fSpin = 1.5f;
    system->m_nSpinSpread = 1;
    system->m_fSwayXAmplitude = 6;
    system->m_fSwayXRate = 2;
    system->m_fGrowTime = 0.5f;
    system->m_fShrinkTime = 1.0f;
    system->m_fScaleSpread = 0.5f;
    system->m_nBlendMode = 1;
    system->m_fPrewarm = 5.0f;
    system->Reset(-1);
    system->Prewarm();
    return system;
}

class ParticleWorld {
public:
    ParticleWorld() : m_device(nullptr), m_renderer(m_device) {
        m_device.SetComposeInBands(false);
        SeedRandom(1);
        ParticlePoolInit();
        textures.Add("spark", 24, 24, true, 200);
    }
    ~ParticleWorld() { ParticlePoolFree(); }

    sys::Device m_device;
    CDeviceRenderer m_renderer;
    FakeTextures textures;
};

// The work of the last update: its units, whether it was bounded, and the units of each kind.
void CountWork(benchmark::State& state, const ParticleWork& work) {
    static const char* const kKinds[] = {"step",   "made",  "moved", "passed", "death", "point", "edge",
                                         "height", "found", "path",  "eval",   "reach", "ahead"};
    static_assert(std::size(kKinds) == ParticleWork::kKinds);
    state.counters["units"] = double(work.Units());
    state.counters["bounded"] = work.Bounded() ? 1 : 0;
    // The time of an update over its units (the counter's rate, inverted).
    state.counters["ns_per_unit"] =
        benchmark::Counter(double(work.Units()) * double(state.iterations()) * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    for (int kind = 0; kind < ParticleWork::kKinds; ++kind)
        state.counters[kKinds[kind]] = double(work.UnitsOf(ParticleWork::Kind(kind)));
}

// One frame of the game: the update, then the frame recorded and composed on one core.
void ParticlesUpdateAndDraw(benchmark::State& state) {
    ParticleWorld world;
    auto system = BusySystem();
    for (auto _ : state) {
        system->Update(kFrame);
        world.m_device.BeginFrame(0xFF000000);
        system->Render();
        world.m_device.EndFrame();
        benchmark::DoNotOptimize(world.m_device.Pixels());
    }
    state.counters["particles"] = double(system->LiveParticles().size());
}
BENCHMARK(ParticlesUpdateAndDraw)->Unit(benchmark::kMillisecond);

void ParticlesUpdateOnly(benchmark::State& state) {
    ParticleWorld world;
    auto system = BusySystem();
    for (auto _ : state) {
        system->Update(kFrame);
        benchmark::DoNotOptimize(system->LiveParticles().data());
    }
    state.counters["particles"] = double(system->LiveParticles().size());
    CountWork(state, system->LastWork());
}
BENCHMARK(ParticlesUpdateOnly)->Unit(benchmark::kMicrosecond);

void EmitterRingUpdateAndDraw(benchmark::State& state) {
    ParticleWorld world;
    CCircleEmitter ring(683, 384, 300);
    ring.m_bRingMode = 1;
    ring.Setup("spark", 0, 0, 1000, 0);
    ring.SetScale(25, false, false, false, false);
    ring.SetModes(true, false, true);
    ring.SetSpin(2.25f, true);
    ring.SetLife(1e9f, 0);
    ring.Emit();
    for (auto _ : state) {
        ring.Update(kFrame);
        world.m_device.BeginFrame(0xFF000000);
        ring.Render();
        world.m_device.EndFrame();
        benchmark::DoNotOptimize(world.m_device.Pixels());
    }
    state.counters["particles"] = double(ring.GetLiveCount());
}
BENCHMARK(EmitterRingUpdateAndDraw)->Unit(benchmark::kMillisecond);

// The record's bytes after its type tag, as a scene's reader meets them.
std::vector<uint8_t> RecordBytes(const ObjectRecord& common, const ParticleChunk& chunk) {
    const std::vector<uint8_t> record = ObjectWriter::Particles(common, chunk);
    return std::vector<uint8_t>(record.begin() + 4, record.end());
}

std::vector<uint8_t> RecordBytes(const ParticleRecords::System& system) {
    return RecordBytes(system.common, system.chunk);
}

// Records no author would write: a full system spawned at almost every instant, with a pre-warm shorter
// than a frame so that every frame is a run of many steps, its particles dying at once from a polygon on
// one line (0), never dying (1), never falling to the line they die at (2), hovering a hair short of it
// (3), dying at once from a sliver of a polygon, of 4000 points, that holds no whole point (4), or from
// inside teeth of 32767 points, most of whose edges cross every row (5); a pre-warm of days at a
// millisecond's interval (6); and pre-warms of a minute that go beyond their budget: a full system every
// millisecond, born past the line it dies at (7), or inside the teeth (8); and a full system at almost
// every instant for half a minute, whose velocity is no number, so that it never falls (9).
std::vector<uint8_t> DamagedRecord(int64_t kind) {
    ObjectRecord common;
    ParticleChunk chunk;
    chunk.particles = 2048;
    chunk.interval = 1e-6f;
    chunk.prewarm = 0.05f;
    chunk.life = 1e6f;
    if (kind == 0) {
        common.points = {{100, 100}, {200, 200}, {300, 300}};
        chunk.life = 0;
    } else if (kind == 2 || kind == 3) {
        chunk.deathMode = CObjParticles::kDeathByFall;
        chunk.gravity = 0;
        if (kind == 3)
            common.y = 799.99f, chunk.velocityY = 0, chunk.velocityXSpread = 0;
    } else if (kind == 4) {
        for (int32_t x = 0; x < 8000; x += 2)
            common.points.push_back({x, 0});
        common.points.push_back({8000, 1});
        chunk.life = 0;
    } else if (kind == 5) {
        for (int32_t k = 0; k < 32767; ++k)
            common.points.push_back({4 * k, k % 2 == 1 ? 1000 : 0});
        chunk.life = 0;
    } else if (kind == 6) {
        chunk.interval = 0.001f, chunk.prewarm = 3e5f, chunk.life = 0.5f;
    } else if (kind == 7) {
        common.y = 900;
        chunk.deathMode = CObjParticles::kDeathByFall, chunk.interval = 0.001f, chunk.prewarm = 60;
    } else if (kind == 8) {
        for (int32_t k = 0; k < 32767; ++k)
            common.points.push_back({4 * k, k % 2 == 1 ? 1000 : 0});
        chunk.life = 0, chunk.interval = 0.001f, chunk.prewarm = 60;
    } else if (kind == 9) {
        chunk.deathMode = CObjParticles::kDeathByFall, chunk.velocityY = std::nanf(""), chunk.prewarm = 30;
    }
    return RecordBytes(common, chunk);
}

// Reads (and so pre-warms) the record at every iteration.
void Load(benchmark::State& state, const std::vector<uint8_t>& record) {
    ParticleWorld world;
    size_t live = 0;
    ParticleWork work;
    for (auto _ : state) {
        MemoryStream stream(record);
        CObjParticles system;
        system.Read(stream);
        live = system.LiveParticles().size();
        work = system.LastWork();
        benchmark::DoNotOptimize(system.LiveParticles().data());
    }
    state.counters["particles"] = double(live);
    CountWork(state, work);
}

void DamagedSystemLoad(benchmark::State& state) {
    Load(state, DamagedRecord(state.range(0)));
}
BENCHMARK(DamagedSystemLoad)->DenseRange(0, 9)->Unit(benchmark::kMillisecond);

using ParticleOutlines::Grass;
using ParticleOutlines::Star;

// Records an author would write, each simulated exactly as its steps one by one would: a fountain that
// fills a system (0), rain across the screen that dies as it falls past the line (1), particles from
// inside a star of 198 points (2), and the heaviest: rain of 2048 drops pulled toward a line and
// pre-warmed 40 s (3), a system of a particle a millisecond living 300 s, pre-warmed 600 s (4), and,
// two particles a millisecond for a pre-warm of five minutes, rain of 2048 drops dying as they fall
// (5), particles from inside the star (6) or from grass of 603 points, falling (7); then particles from
// inside a comb of the most points an author draws, 600 pixels tall (8); leaves falling and pulled up
// toward y -500, two a millisecond for two minutes (9) or twenty every 10 ms (10); and bubbles rising
// from a line, one every 10 ms for five minutes (11) or every 5 ms for two and a half (12).
std::vector<uint8_t> PrewarmedRecord(int64_t kind) {
    ObjectRecord common;
    ParticleChunk chunk;
    if (kind == 9 || kind == 10)
        return RecordBytes(
            ParticleRecords::PulledLeaves(kind == 9 ? 0.001f : 0.01f, kind == 9 ? 2 : 20, 120));
    if (kind == 11 || kind == 12)
        return RecordBytes(
            ParticleRecords::RisingBubbles(kind == 11 ? 0.01f : 0.005f, kind == 11 ? 300 : 150));
    chunk.interval = 0.01f;
    if (kind >= 5 && kind <= 7) {
        chunk.particles = 2, chunk.interval = 0.001f, chunk.life = 1, chunk.prewarm = 300;
        if (kind == 5) {
            common.x = 683, common.y = 0;
            chunk.deathMode = CObjParticles::kDeathByFall, chunk.velocityY = 500, chunk.velocityYSpread = 400;
            chunk.areaWidth = 1366, chunk.life = 100;
        } else if (kind == 6) {
            common.points = Star();
        } else {
            common.points = Grass();
            chunk.deathMode = CObjParticles::kDeathByFall, chunk.velocityY = 150, chunk.velocityYSpread = 100;
        }
        return RecordBytes(common, chunk);
    }
    if (kind == 8) {
        for (int k = 0; k < (CObjParticles::kMostDrawnPoints - 3) / 4; ++k) {
            const int32_t x = -200 + 2 * k;
            common.points.insert(common.points.end(), {{x, 700}, {x, 100}, {x + 1, 100}, {x + 1, 700}});
        }
        const int32_t right = -200 + 2 * ((CObjParticles::kMostDrawnPoints - 3) / 4);
        common.points.insert(common.points.end(), {{right, 700}, {right, 710}, {-200, 710}});
        chunk.particles = 10, chunk.life = 0.5f, chunk.prewarm = 5;
        return RecordBytes(common, chunk);
    }
    if (kind == 0) {
        common.x = 683, common.y = 700;
        chunk.particles = 30, chunk.velocityY = -300, chunk.velocityXSpread = 60, chunk.life = 1;
        chunk.gravity = 300, chunk.prewarm = 10;
    } else if (kind == 1 || kind == 3) {
        common.x = 683, common.y = 0;
        chunk.areaWidth = 1366, chunk.particles = 10, chunk.velocityY = 500;
        chunk.deathMode = CObjParticles::kDeathByFall, chunk.life = 100, chunk.prewarm = 5;
        if (kind == 3) {
            chunk.velocityY = 600, chunk.velocityXSpread = 0, chunk.velocityYSpread = 590;
            chunk.gravity = 0, chunk.attraction = 0.01f, chunk.attractionY = 500, chunk.prewarm = 40;
        }
    } else if (kind == 2) {
        common.points = Star();
        chunk.particles = 20, chunk.interval = 0.05f, chunk.prewarm = 5;
    } else {
        chunk.interval = 0.001f, chunk.life = 300, chunk.prewarm = 600;
    }
    return RecordBytes(common, chunk);
}

void PrewarmedSystemLoad(benchmark::State& state) {
    Load(state, PrewarmedRecord(state.range(0)));
}
BENCHMARK(PrewarmedSystemLoad)->DenseRange(0, 12)->Unit(benchmark::kMillisecond);

// Records heavier than their budget, which load only their last steps after spending it: falling from
// grass three a millisecond, more than the system holds (0), rain pulled toward a line two a
// millisecond (1), falling from grass two every half millisecond (2), and a count drawn at each spawn
// (3), each pre-warmed five minutes; the pulled leaves for five minutes (4); rain two a millisecond from
// inside a triangle for five minutes (5); and ten every 10 ms from inside a sawtooth of 8,190 points that
// has no mask, living a second, pre-warmed 10 s (6).
std::vector<uint8_t> PastBudgetRecord(int64_t kind) {
    ObjectRecord common;
    ParticleChunk chunk;
    if (kind == 4)
        return RecordBytes(ParticleRecords::PulledLeaves(0.001f, 2, 300));
    if (kind == 5)
        return RecordBytes(ParticleRecords::TriangleRain(300));
    if (kind == 6)
        return RecordBytes(ParticleRecords::SawtoothSparks(8190, 10));
    chunk.particles = 2, chunk.interval = 0.001f, chunk.life = 1, chunk.prewarm = 300;
    chunk.deathMode = CObjParticles::kDeathByFall;
    if (kind == 1) {
        common.x = 683, common.y = 0;
        chunk.velocityY = 600, chunk.velocityXSpread = 0, chunk.velocityYSpread = 590, chunk.areaWidth = 1366;
        chunk.gravity = 0, chunk.attraction = 0.01f, chunk.attractionY = 500, chunk.life = 100;
        return RecordBytes(common, chunk);
    }
    common.points = Grass();
    chunk.velocityY = 150, chunk.velocityYSpread = 100;
    if (kind == 0)
        chunk.particles = 3;
    else if (kind == 2)
        chunk.interval = 0.0005f;
    else
        chunk.countSpread = 3;
    return RecordBytes(common, chunk);
}

void PastBudgetSystemLoad(benchmark::State& state) {
    Load(state, PastBudgetRecord(state.range(0)));
}
BENCHMARK(PastBudgetSystemLoad)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

// Systems whose work is mostly of one kind (ParticleWork::Kind, the argument), to tell what a unit of
// it costs: the time of an update over its units, and the share of its units that kind has.
// Steps without spawns (Step); frames that make a full system of particles that die at the next (Made);
// frames that move a full system (Moved); drops from one height dying as they fall, each one's draws
// passed over and its death bounded, one every 2 ms (PassedOver), or found where its spread reaches the
// line, one a millisecond (Death); frames placing a full system in a triangle that fills a twentieth
// of its bounds, twenty points drawn for each (Point); a sawtooth with no mask, each row of it tested
// given its table (Edge); drops whose velocity is no number, looked at in every step (Height); leaves
// pulled up, the step each one falls at found from where its path reaches the line (StepFound, Path), and
// from 400 rows, so that each one's path is searched (Evaluation); rain from a triangle, each drop's reach
// worked out (Reach); and two a millisecond from inside a star (Ahead).
void UnitCost(benchmark::State& state) {
    const auto kind = ParticleWork::Kind(state.range(0));
    ParticleWorld world;
    ObjectRecord common;
    ParticleChunk chunk;
    chunk.interval = 0.001f, chunk.prewarm = 300;
    bool frames = false;
    switch (kind) {
        case ParticleWork::Step:
            chunk.particles = 0, chunk.prewarm = 1000;
            break;
        case ParticleWork::Made:
        case ParticleWork::Point:
            frames = true, chunk.particles = 2048, chunk.life = 0, chunk.prewarm = 0;
            if (kind == ParticleWork::Point)
                common.points = {{0, 0}, {1000, 0}, {0, 100}, {0, 99}, {990, 1}};
            break;
        case ParticleWork::Moved:
            frames = true, chunk.particles = 2048, chunk.life = 1e6f, chunk.prewarm = 0;
            break;
        case ParticleWork::PassedOver:
        case ParticleWork::Death:
            common.x = 683, common.y = 0;
            chunk.particles = 1, chunk.velocityY = 500, chunk.velocityYSpread = 400, chunk.areaWidth = 1366;
            chunk.deathMode = CObjParticles::kDeathByFall;
            if (kind == ParticleWork::PassedOver)
                chunk.interval = 0.002f;
            break;
        case ParticleWork::Edge:
            return Load(state, RecordBytes(ParticleRecords::SawtoothSparks(8190, 10)));
        case ParticleWork::Height:
            return Load(state, DamagedRecord(9));
        case ParticleWork::StepFound:
        case ParticleWork::Path:
            return Load(state, PrewarmedRecord(9));
        case ParticleWork::Evaluation: {
            ParticleRecords::System leaves = ParticleRecords::PulledLeaves(0.001f, 4, 300);
            leaves.chunk.areaHeight = 400;
            return Load(state, RecordBytes(leaves));
        }
        case ParticleWork::Reach:
            return Load(state, RecordBytes(ParticleRecords::TriangleRain(300)));
        default:
            return Load(state, PrewarmedRecord(6));
    }
    const std::vector<uint8_t> record = RecordBytes(common, chunk);
    if (!frames)
        return Load(state, record);
    MemoryStream stream(record);
    CObjParticles system;
    system.Read(stream);
    system.m_bVisible = 1;
    system.Update(kFrame);
    if (kind == ParticleWork::Moved)
        system.Pause();
    for (auto _ : state) {
        system.Update(kFrame);
        benchmark::DoNotOptimize(system.LiveParticles().data());
    }
    CountWork(state, system.LastWork());
}
BENCHMARK(UnitCost)->DenseRange(0, ParticleWork::kKinds - 1)->Unit(benchmark::kMillisecond);

void DamagedSystemUpdate(benchmark::State& state) {
    ParticleWorld world;
    MemoryStream stream(DamagedRecord(state.range(0)));
    CObjParticles system;
    system.Read(stream);
    system.m_bVisible = 1;
    for (auto _ : state) {
        system.Update(0.1f);
        benchmark::DoNotOptimize(system.LiveParticles().data());
    }
    state.counters["particles"] = double(system.LiveParticles().size());
    CountWork(state, system.LastWork());
}
BENCHMARK(DamagedSystemUpdate)->DenseRange(0, 9)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
