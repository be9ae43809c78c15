// Scene files: loaded by the scene manager as "scene open" loads them, entered, then updated and drawn
// while the pointer passes over the scene's objects, for long enough that particle systems spawn (by
// default every quarter of a second).
#include "FuzzGame.h"

#include "scene/SceneManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzGame game;
    game.Start({{"scenes\\fuzz\\fuzz_scene.kvi", std::vector<uint8_t>(data, data + size)}});
    if (g_pSceneManager)
        g_pSceneManager->OpenScene("fuzz_scene", "", false, false);
    game.Hover(8, 0.1f);
    game.Stop();
    return 0;
}
