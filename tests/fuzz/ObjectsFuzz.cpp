// Object files: appended to a scene of the sample game at run time, as hint effects and glints are, then
// updated and drawn with it while the pointer passes over them, for long enough that particle systems
// spawn (by default every quarter of a second). An input whose run takes more than a second of the
// processor's time fails as slow, so the game, its window and its device are made before the first input.
#include "FuzzGame.h"

#include "scene/Scene.h"
#include "scene/SceneManager.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// A run of nine frames takes well under a tenth of a second; one that takes a second is slow. The limit is
// on the processor's time, which other work on a busy machine does not stretch as it stretches the
// clock's (libFuzzer's own time limit, on the clock, is left to hangs).
constexpr double kMostProcessorSeconds = 1.0;

// Every thread's processor time: the frame is composed in bands on every core.
double ProcessorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

FuzzGame& Game() {
    static FuzzGame game;
    return game;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Game().Start({});
    Game().Stop();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const double start = ProcessorSeconds();
    FuzzGame& game = Game();
    game.Start({{"scenes\\fuzz\\objects.kvo", std::vector<uint8_t>(data, data + size)}});
    if (g_pSceneManager && g_pSceneManager->OpenScene("room_gallery", "", false, false) && g_pCurrentScene) {
        CObj* last = g_pCurrentScene->LoadObjects("scenes\\fuzz\\objects.kvo");
        game.Hover(8, 0.1f);
        // The file's objects leave together, as a hint effect's do.
        if (last && g_pCurrentScene)
            g_pCurrentScene->RemoveObject(last);
        game.Run(1, 0.1f);
    }
    game.Stop();
    const double spent = ProcessorSeconds() - start;
    if (spent > kMostProcessorSeconds) {
        std::fprintf(stderr, "fuzz_objects: the input took %.2f s of the processor's time (at most %.1f s)\n",
                     spent, kMostProcessorSeconds);
        std::abort();
    }
    return 0;
}
