// Object files: appended to a scene of the sample game at run time, as hint effects and glints are, then
// updated and drawn with it while the pointer passes over them, for long enough that particle systems
// spawn (by default every quarter of a second). An input whose run takes more than a second fails as a hang
// (scripts/fuzz.sh), so the game, its window and its device are made before the first input.
#include "FuzzGame.h"

#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace {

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
    return 0;
}
