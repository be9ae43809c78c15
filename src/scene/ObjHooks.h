#pragma once
#include <functional>

// What objects ask of the audio manager beyond the scene hooks' play and stop: whether a named sound
// is playing (case-insensitive). Empty until the audio manager exists; tests install fakes.
struct ObjHooks {
    std::function<bool(const char* name)> isSoundPlaying;
};

extern ObjHooks g_ObjHooks;
