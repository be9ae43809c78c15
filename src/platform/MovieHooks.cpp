/*
 * Connects the scene layer's movie hooks to the movie player, and the skip-button and movie-object
 * command hooks to their types. DisconnectMovieHooks sets every hook that ConnectMovieHooks
 * assigns back to empty.
 */
#include "platform/MovieHooks.h"

#include "core/CommandHooks.h"
#include "core/EngineHooks.h"
#include "platform/Movie.h"
#include "scene/ObjMovie.h"
#include "scene/Scene.h"
#include "scene/SceneHooks.h"
#include "scene/SceneManager.h"

void ConnectMovieHooks() {
    SceneHooks::Movie& movie = g_SceneHooks.movie;
    movie.play = [](const char* name) {
        // Allocated here and deleted only by the destroy hook.
        auto* player = new CMovie;
        player->Play(name, false);
        return player;
    };
    movie.destroy = [](CMovie* player) { delete player; };
    movie.update = [](CMovie* player, float seconds) { return player->Update(seconds); };
    movie.render = [](CMovie* player) { player->Render(); };
    movie.release = [](CMovie* player) { player->OnLostDevice(); };
    movie.restore = [](CMovie* player) { player->OnResetDevice(); };
    g_Hooks.movieSkipButtonHit = [](float x, float y) {
        // Reports a hit only while a current scene has a movie.
        CMovie* player = g_pCurrentScene ? g_pCurrentScene->GetMovie() : nullptr;
        return player && player->IsOnSkipButton(x, y);
    };
    // The verbs check the object's type tag before calling these.
    g_CommandHooks.objects.pauseMovie = [](CObj* object) { static_cast<CObjMovie*>(object)->Pause(); };
    g_CommandHooks.objects.playMovie = [](CObj* object) { static_cast<CObjMovie*>(object)->Play(); };
}

void DisconnectMovieHooks() {
    g_SceneHooks.movie = SceneHooks::Movie{};
    g_Hooks.movieSkipButtonHit = nullptr;
    g_CommandHooks.objects.pauseMovie = nullptr;
    g_CommandHooks.objects.playMovie = nullptr;
}
