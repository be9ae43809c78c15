#pragma once
#include <functional>
#include <string>
#include <vector>

class CScene;
class CMovie;

// Calls from the scenes into services of other layers: the audio manager (which connects itself here when
// it is created), and those that land with later work: the interface layer,
// the inventory bar, the dialogue box and tutorial, full-screen movies. An empty hook
// means the service does not exist, and the scene goes on as the game does without it (no sound, no bar,
// nothing drawn; an interface that is not there is never fading and lets input pass). Each hook is replaced
// by a direct call once its class is there; tests install fakes.
struct SceneHooks {
    struct Audio {
        std::function<void(const char* name, int channel, bool stream, bool loop, bool forceNew, float fade)>
            play;
        std::function<void(const char* name, float fade)> stopByName;
        std::function<void(int channel)> removeIdleTracks;
        std::function<std::vector<std::string>(int channel)> trackNames;
        std::function<void(int channel, float fade)> startPlaylist;
        std::function<void(int channel, float fade)> stopPlaylist;
        bool Exists() const { return static_cast<bool>(play); }
    } audio;

    struct Interface {
        std::function<bool()> isNotFading;
        std::function<bool()> isInputAllowed;
        std::function<void(int alpha)> drawFade;
    } ui;

    struct Inventory {
        std::function<void(CScene* scene)> onSceneDestroyed;
        // The bar's own (panel) scene, or null.
        std::function<CScene*()> ownScene;
        std::function<void(CScene* scene)> setOwnerScene;
        // Height of the bar's background art object; below 0 when it has none.
        std::function<int()> backgroundHeight;
        std::function<void(CScene* scene)> render;
        std::function<void(const char* item)> setHighlight;
        std::function<void()> clearHighlight;
        std::function<void(float charge)> setHintCharge;
        bool Exists() const { return static_cast<bool>(ownScene); }
    } inventory;

    struct Overlays {
        std::function<void()> renderDialogue;
        std::function<void()> renderTutorial;
    } overlays;

    // Connected by ConnectMovieHooks (platform/MovieHooks.h) at start-up.
    struct Movie {
        // Creates the movie and starts it once (no loop).
        std::function<CMovie*(const char* name)> play;
        std::function<void(CMovie* movie)> destroy;
        // True once the movie has ended.
        std::function<bool(CMovie* movie, float seconds)> update;
        std::function<void(CMovie* movie)> render;
        std::function<void(CMovie* movie)> release;
        std::function<void(CMovie* movie)> restore;
    } movie;
};

extern SceneHooks g_SceneHooks;
