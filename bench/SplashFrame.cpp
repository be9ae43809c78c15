// The cost of one frame of the sample game's splash scene: everything the frame loop draws and
// presents once the scene has faded in, on the software device (presentation headless). The scene
// stands still, so after the first each frame is recorded, found the same as the one before and kept.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "app/App.h"
#include "app/WinMain.h"
#include "core/FileCache.h"
#include "core/PathResolver.h"
#include "core/State.h"
#include "platform/Display.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "sys/HeadlessWindow.h"

namespace {

void SplashFrame(benchmark::State& loop) {
    TempDir saves;
    ScopedEnv dataHome("XDG_DATA_HOME", saves.Str());
    SetGameFolder(SAMPLE_GAME_DIR);
    new CFileCache();
    g_pFileCache->LoadPacks();
    AppGetWindowTitle(g_szGameTitle, sizeof g_szGameTitle);
    new CState();
    g_pState->m_options.fullScreen = 0;
    sys::HeadlessWindow window;
    sys::WindowSettings settings;
    window.Open(settings);
    g_hWnd = &window;
    if (!CreateD3D(window) || !AppStartUp()) {
        loop.SkipWithError("the sample game does not start");
        return;
    }
    for (int i = 0; i < 50; ++i) // the fade-in and the first scripts
        AppUpdate(0.1f);
    for (auto _ : loop)
        RenderFrame();
    AppShutDown();
    ReleaseD3D();
    g_hWnd = nullptr;
}

} // namespace

BENCHMARK(SplashFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_MAIN();
