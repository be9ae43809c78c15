#include "app/App.h"

#include "app/Services.h"
#include "platform/GameWindow.h"

#include "core/EventLoop.h"
#include "core/FileCache.h"
#include "core/NodeInfo.h"
#include "core/Random.h"
#include "core/State.h"
#include "core/StringUtil.h"
#include "core/TextFile.h"
#include "core/ViewLayers.h"
#include "game/AppInventory.h"
#include "game/AppPuzzleHog.h"
#include "platform/AudioManager.h"
#include "platform/FontManager.h"
#include "platform/TextureManager.h"
#include "scene/ParticlePool.h"
#include "scene/SceneManager.h"
#include "sys/Clock.h"
#include "sys/TheoraVideoManager.h"
#include "ui/Dialogue.h"
#include "ui/Interface.h"
#include "ui/MenuScreens.h"
#include "ui/Tutorial.h"

#include <cstdio>
#include <cstring>
#include <new>

sys::TheoraVideoManager* g_pTheoraVideoManager = nullptr;

namespace {

// The interface-style tables end at the first line of 4 characters or fewer.

template <class T> void DeleteSingleton(T*& pointer) {
    T* doomed = pointer;
    pointer = nullptr;
    delete doomed;
}

constexpr int kMusicTracks = 10;
// Accepted by the video manager for compatibility; it decodes on the calling thread.
constexpr int kVideoWorkers = 2;

// The option levels are tenths of full volume. The music playlist is only filled here: the scripts and
// the menus start it.
void StartAudio() {
    if (!g_pAudioManager)
        return;
    g_pAudioManager->Init();
    if (g_pState) {
        g_pAudioManager->SetChannelVolume(g_pState->m_options.musicLevel / 10.0f, AUDIO_CHANNEL_MUSIC);
        g_pAudioManager->SetChannelVolume(g_pState->m_options.soundLevel / 10.0f, AUDIO_CHANNEL_EFFECTS);
    }
    for (int n = 1; n <= kMusicTracks; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "streams\\music\\track_%d.ogg", n);
        g_pAudioManager->AddToPlaylist(name, AUDIO_CHANNEL_MUSIC);
    }
}

} // namespace

void AppGetWindowTitle(char* dst, std::size_t dstSize) {
    if (!dst || dstSize == 0)
        return;
    VisitTableRows("text\\interface.txt", [&](const char* row) {
        char key[1024];
        char value[1024];
        SplitFields(row, "\t\n", key, value);
        if (!EqualNoCase(key, "title") || !value[0])
            return true;
        UnquoteField(dst, dstSize, value);
        return false;
    });
}

bool AppStartUp() {
    PushViewLayer(VIEW_LAYER_SCREEN);
    RegisterMenuScreens();
    ParticlePoolInit();
    CAppPuzzleHog::Register();
    new (std::nothrow) CTextureManager();
    new (std::nothrow) CAppInventory();
    new (std::nothrow) CInterface();
    new (std::nothrow) CFontManager();
    new (std::nothrow) CSceneManager();
    new (std::nothrow) CNodeInfo();
    new (std::nothrow) CDialogue(false);
    new (std::nothrow) CTutorial();
    new (std::nothrow) CEventLoop();
    g_pTheoraVideoManager = new (std::nothrow) sys::TheoraVideoManager(kVideoWorkers);
    new (std::nothrow) CAudioManager();
    // A singleton that could not be made leaves a seam unconnected: the game does not run without it.
    if (const std::vector<std::string> missing = MissingServices(); !missing.empty()) {
        std::string names;
        for (const std::string& name : missing)
            names += (names.empty() ? "" : ", ") + name;
        ShowMessageBox("Error", "The game could not start its " + names + ".");
        return false;
    }
    StartAudio();
    // The first script line fades in from this black hold; nobody waits for it to end.
    if (g_pInterface) {
        g_pInterface->m_nFadeMode = 1;
        g_pInterface->m_fFadeAlpha = 255.0f;
    }
    if (g_pEventLoop)
        g_pEventLoop->RunScript("scene open menu_splash, fade in", nullptr);
    SeedRandom(sys::Milliseconds());
    return true;
}

void AppUpdate(float dt) {
    if (g_pSceneManager)
        g_pSceneManager->Update(dt);
    if (g_pDialogue)
        g_pDialogue->Update(dt);
    if (g_pTutorial)
        g_pTutorial->Update(dt);
    if (g_pEventLoop)
        g_pEventLoop->Update(dt);
    if (g_pInterface)
        g_pInterface->Update(dt);
    if (g_pTheoraVideoManager)
        g_pTheoraVideoManager->update(dt);
    if (g_pAudioManager)
        g_pAudioManager->Update(dt);
    // What a quit would keep if the next frame started a script and the player quit in its middle.
    if (g_pState)
        g_pState->KeepSettledProfile();
}

// The interface layer draws over the scenes.
void AppRender() {
    if (g_pSceneManager)
        g_pSceneManager->Render();
    if (g_pInterface)
        g_pInterface->Render();
}

void AppShutDown() {
    g_ViewLayerStack.clear();
    // A quit in the middle of a script keeps nothing of what it did so far: the saved profile is the one
    // from before it began, and the script runs whole when the player comes back to it. This is decided
    // while the interpreter and the dialogue box still say what runs.
    if (g_pState && CState::IsScriptInFlight())
        g_pState->RollBackToSettledProfile();
    // Nothing queues a command during the teardown.
    DeleteSingleton(g_pEventLoop);
    // The scenes go while the state and the bar are still there: a mini-game open at quit writes its
    // block into the profile, which is then saved with the bar's meters.
    DeleteSingleton(g_pSceneManager);
    // The options dialog's volumes and boxes take effect at once and are written only when it closes: a quit
    // with it open keeps them too.
    if (g_pState) {
        g_pState->CommitProfile();
        g_pState->SaveChangedOptions();
    }
    // The state goes before anything whose teardown could save the profile again.
    DeleteSingleton(g_pState);
    DeleteSingleton(g_pInterface);
    DeleteSingleton(g_pFontManager);
    DeleteSingleton(g_pInventory);
    DeleteSingleton(g_pNodeInfo);
    DeleteSingleton(g_pDialogue);
    DeleteSingleton(g_pTutorial);
    DeleteSingleton(g_pAudioManager);
    DeleteSingleton(g_pTheoraVideoManager);
    DeleteSingleton(g_pTextureManager);
    DeleteSingleton(g_pFileCache);
    ParticlePoolFree();
}

// g_bPaused belongs to the window's event handling.
void AppPause() {
    if (g_pAudioManager)
        g_pAudioManager->PauseAll();
}

void AppResume() {
    g_bPaused = 0;
    if (g_pAudioManager)
        g_pAudioManager->ResumeAll();
}

// The inventory bar, interface, scenes, textures, dialogue box, tutorial and fonts release and restore
// their device resources in this order; each joins here as it exists.
void AppOnLostDevice() {
    if (g_pInventory)
        g_pInventory->OnLostDevice();
    if (g_pInterface)
        g_pInterface->OnLostDevice();
    if (g_pSceneManager)
        g_pSceneManager->ReleaseDeviceObjects();
    if (g_pTextureManager)
        g_pTextureManager->OnLostDevice();
    if (g_pDialogue)
        g_pDialogue->OnLostDevice();
    if (g_pTutorial)
        g_pTutorial->ReleaseDeviceObjects();
    if (g_pFontManager)
        g_pFontManager->OnLostDevice();
}

void AppOnResetDevice() {
    if (g_pInventory)
        g_pInventory->OnResetDevice();
    if (g_pInterface)
        g_pInterface->OnResetDevice();
    if (g_pSceneManager)
        g_pSceneManager->RestoreDeviceObjects();
    if (g_pTextureManager)
        g_pTextureManager->OnResetDevice();
    if (g_pDialogue)
        g_pDialogue->OnResetDevice();
    if (g_pTutorial)
        g_pTutorial->RestoreDeviceObjects();
    if (g_pFontManager)
        g_pFontManager->OnResetDevice();
}
