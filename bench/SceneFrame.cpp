// Cost of a scene's frame on the game side: collecting, sorting and walking the visible objects through the
// depth bands and building each sprite's draw, with a device that only records the calls; and the cost of
// reading a scene file. A busy location holds a few hundred objects.
#include "core/FileCache.h"
#include "core/Random.h"
#include "core/ViewLayers.h"
#include "scene/ObjSprite.h"
#include "scene/ObjectTable.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "support/FakeTextures.h"
#include "support/ObjectWriter.h"
#include "support/PackWriter.h"
#include "support/RecordingDevice.h"
#include "support/SceneWriter.h"
#include "support/TestGameFolder.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

float DepthOf(int i) {
    return float(RandomInt(0, 2) == 0 ? RandomInt(4000, 60000) : RandomInt(-10, 3999)) + i * 0.001f;
}

void SceneRender(benchmark::State& state) {
    SeedRandom(1);
    FakeTextures textures;
    RecordingDevice device;
    PushViewLayer(VIEW_LAYER_SCREEN);
    CScene scene;
    scene.Load(nullptr);
    textures.Add("art", 64, 64);
    for (int i = 0; i < state.range(0); ++i) {
        auto* sprite = static_cast<CObjSprite*>(scene.GetObjects()->CreateObject(ObjTag::Sprite));
        sprite->Load("art");
        sprite->m_vPos = Vec3{float(RandomInt(0, 1300)), float(RandomInt(0, 700)), DepthOf(i)};
        sprite->m_bVisible = 1;
    }
    for (auto _ : state) {
        device.Clear();
        scene.Render();
        benchmark::DoNotOptimize(device.calls.data());
    }
    g_ViewLayerStack.clear();
}
BENCHMARK(SceneRender)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

void SceneLoad(benchmark::State& state) {
    TestGameFolder folder;
    FakeTextures textures;
    SceneWriter writer;
    writer.Show(1).Puzz("puz_clock").Evnt({{"1", "say hello"}});
    for (int i = 0; i < state.range(0); ++i) {
        ObjectRecord record;
        record.name = "object" + std::to_string(i);
        record.labels = {{"1", "label"}};
        record.actions = {{"1", "say clicked"}};
        textures.Add(record.name, 64, 64);
        writer.Object(ObjectWriter::Sprite(record));
    }
    writer.Done();
    PackWriter pack;
    pack.Add("scenes\\room\\room_hall.kvi", writer.Bytes());
    folder.AddPack("scenes.pak", pack);
    CFileCache cache;
    cache.LoadPacks();
    for (auto _ : state) {
        CScene scene;
        benchmark::DoNotOptimize(scene.Load("scenes\\room\\room_hall.kvi"));
    }
}
BENCHMARK(SceneLoad)->Arg(300)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
