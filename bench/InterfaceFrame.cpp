// The interface layer's share of a frame: the hovered object picked under a moving mouse, the
// tooltip looked up, measured and queued, and the cursor drawn, in a scene of many hot spots.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "core/FileCache.h"
#include "core/State.h"
#include "core/ViewLayers.h"
#include "platform/FontManager.h"
#include "scene/ObjHotSpot.h"
#include "scene/ObjectTable.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "support/FakeTextures.h"
#include "support/PackWriter.h"
#include "support/RecordingDevice.h"
#include "sys/FontFaceFixed.h"
#include "ui/Interface.h"

namespace {

// Times one interface frame (update, then render) in a scene of state.range(0) shown hot spots,
// with the mouse moving between frames.
void BM_InterfaceFrame(benchmark::State& state) {
    TestGameFolder folder;
    PackWriter table;
    // A tab-separated table with a header row; the "lamp" key is the label every hot spot below
    // gives.
    table.Add("text\\interface.txt", "key\ttext\npause1\tPaused\nlamp\tAn old lamp\n");
    folder.AddPack("text.pak", table);
    CFileCache cache;
    cache.LoadPacks();
    FakeTextures textures;
    textures.Add("interface\\cursor01.png", 32, 32);
    textures.Add("interface\\cursor_look.png", 32, 32);
    textures.Add("interface\\cur_back1.png", 117, 30);
    RecordingDevice device;
    CState options;
    options.m_options.drawnCursor = 1;
    CFontManager fonts;
    for (int i = 0; i < 5; ++i)
        fonts.AppendFont(std::make_unique<CD3DFont>(std::make_unique<sys::FontFaceFixed>(10, 20), 0), 0, 1,
                         0);
    CScene scene;
    scene.Load(nullptr);
    // Spots are 150-pixel squares at x = i*7 mod 1200, y = i*13 mod 700, so many overlap: spot 200
    // sits at (200, 500) to (350, 650).
    for (int i = 0; i < int(state.range(0)); ++i) {
        auto* spot = static_cast<CObjHotSpot*>(scene.GetObjects()->CreateObject(ObjTag::HotSpot));
        std::snprintf(spot->m_szName, sizeof spot->m_szName, "spot_%d", i);
        const int x = i * 7 % 1200, y = i * 13 % 700;
        SetRect(&spot->m_rcHit, x, y, x + 150, y + 150);
        spot->m_defaultAction = "act look";
        spot->m_defaultLabel = "lamp";
        spot->m_nDefaultCursor = 1;
        spot->Show();
    }
    // Cleared after the loop, so the global never points at the local scene once it is destroyed.
    g_pCurrentScene = &scene;
    CInterface ui;
    int frame = 0;
    for (auto _ : state) {
        // The mouse steps 17 and 5 pixels a frame, wrapping at 1366 by 768; frame 100 puts it at
        // (334, 500).
        g_MouseX = float(frame * 17 % 1366);
        g_MouseY = float(frame * 5 % 768);
        ui.Update(0.016f);
        ui.Render();
        // Each iteration starts with no draws recorded.
        device.Clear();
        ++frame;
    }
    g_pCurrentScene = nullptr;
}
// Runs with 100 and with 500 hot spots.
BENCHMARK(BM_InterfaceFrame)->Arg(100)->Arg(500);

} // namespace

BENCHMARK_MAIN();
