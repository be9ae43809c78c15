// Script lines with their conditions: each line of the input is run on the main interpreter over a scene of
// the sample game, the first with no "this" object and the others with the scene's first object, then the
// frames let the commands run.
#include "FuzzGame.h"

#include "core/EventLoop.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzGame game;
    game.Start({});
    if (g_pSceneManager)
        g_pSceneManager->OpenScene("room_gallery", "", false, false);
    const std::string text(reinterpret_cast<const char*>(data), size);
    CObj* self = nullptr;
    for (size_t start = 0; start <= text.size() && g_pEventLoop;) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // A line is at most 1023 characters, as the tables and scene files hold them.
        const std::string line = text.substr(start, std::min<size_t>(end - start, 1023));
        g_pEventLoop->RunScript(line.c_str(), self);
        if (g_pCurrentScene)
            self = g_pCurrentScene->FindObject("", 0, 0);
        start = end + 1;
    }
    game.Run(8, 0.25f);
    game.Stop();
    return 0;
}
