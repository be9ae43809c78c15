// The per-frame and per-mouse-move object work: depth sorting of a scene's visible objects (every
// frame), picking under the cursor (every move) and the sprite transforms of a frame's draws.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "scene/ObjSprite.h"
#include "scene/ObjectTable.h"
#include "support/FakeTextures.h"
#include "support/RecordingDevice.h"

namespace {

void FillTable(CObjManager& table, int count) {
    for (int i = 0; i < count; ++i) {
        auto* sprite = static_cast<CObjSprite*>(table.CreateObject(0x32444F42));
        std::snprintf(sprite->m_szName, sizeof sprite->m_szName, "obj_%d", i);
        sprite->Load("pic");
        sprite->m_vPos = Vec3{float(i * 7 % 1200), float(i * 13 % 700), float((i * 37) % 6000)};
        SetRect(&sprite->m_rcHit, int(sprite->m_vPos.x), int(sprite->m_vPos.y), int(sprite->m_vPos.x) + 150,
                int(sprite->m_vPos.y) + 150);
        sprite->Show();
    }
}

// Sorting a scene's objects, already in depth order after the first frame as in play.
void BM_SortByDepth(benchmark::State& state) {
    FakeTextures textures;
    textures.Add("pic", 150, 150);
    CObjManager table;
    FillTable(table, int(state.range(0)));
    std::vector<CObj*> objects(table.Objects());
    SortByDepth(objects.data(), int16_t(objects.size()));
    for (auto _ : state) {
        std::vector<CObj*> copy(objects);
        SortByDepth(copy.data(), int16_t(copy.size()));
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_SortByDepth)->Arg(100)->Arg(300)->Arg(1000);

void BM_PickObjectByImage(benchmark::State& state) {
    FakeTextures textures;
    textures.Add("pic", 150, 150);
    CObjManager table;
    FillTable(table, int(state.range(0)));
    int16_t x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.PickObject(x, 384, 0, true));
        x = int16_t((x + 17) % 1366);
    }
}
BENCHMARK(BM_PickObjectByImage)->Arg(100)->Arg(300);

void BM_RenderSprites(benchmark::State& state) {
    FakeTextures textures;
    textures.Add("pic", 150, 150);
    CObjManager table;
    FillTable(table, int(state.range(0)));
    for (CObj* object : table.Objects()) {
        object->m_vRot[0].z = 0.3f;
        object->m_vScale[0] = Vec3{1.5f, 1.5f, 1};
    }
    RecordingDevice device;
    for (auto _ : state) {
        device.Clear();
        for (CObj* object : table.Objects())
            object->Render();
    }
}
BENCHMARK(BM_RenderSprites)->Arg(100);

} // namespace

BENCHMARK_MAIN();
