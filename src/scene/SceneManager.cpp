#include "scene/SceneManager.h"

#include "core/App.h"
#include "core/CommandHooks.h"
#include "core/DebugLog.h"
#include "core/EngineHooks.h"
#include "core/EventLoop.h"
#include "core/FileCache.h"
#include "core/StateHooks.h"
#include "core/StringUtil.h"
#include "game/AppScene.h"
#include "platform/WinMain.h"
#include "scene/ObjAnim.h"
#include "scene/ObjParticles.h"
#include "scene/Puzzle.h"
#include "scene/Scene.h"
#include "scene/SceneHooks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

CSceneManager* g_pSceneManager = nullptr;
CScene* g_pCurrentScene = nullptr;

namespace {
// A scene name must fit the scene's 32-byte fields.
constexpr size_t kMaxSceneName = 31;

// The conditions search scene paths in place; they get a copy, so a scene keeps its path's case.
char* PathCopy(const CScene* scene) {
    static char copy[256];
    if (!scene)
        return nullptr;
    std::snprintf(copy, sizeof copy, "%s", scene->GetPath());
    return copy;
}

void InstallHooks() {
    g_Hooks.restartMusic = [] {
        if (g_pSceneManager)
            g_pSceneManager->SetMusicRestart(true);
    };
    g_StateHooks.overlayTestCondition = [](const char* word, const char* argument) {
        return g_pCurrentScene && g_pCurrentScene->GetPuzzle() &&
               g_pCurrentScene->GetPuzzle()->TestCondition(word, argument);
    };
    g_StateHooks.currentScenePath = [] { return PathCopy(g_pCurrentScene); };
    g_StateHooks.bottomActiveScenePath = [] {
        return PathCopy(g_pSceneManager ? g_pSceneManager->GetBottomActiveScene() : nullptr);
    };
    // The verbs have checked each object's type tag before they call these.
    g_CommandHooks.objects.playAnimation = [](CObj* animation) { static_cast<CObjAnim*>(animation)->Play(); };
    g_CommandHooks.objects.pauseParticles = [](CObj* particles) {
        static_cast<CObjParticles*>(particles)->Pause();
    };
    g_CommandHooks.objects.resumeParticles = [](CObj* particles) {
        static_cast<CObjParticles*>(particles)->Resume();
    };
}

void RemoveHooks() {
    g_Hooks.restartMusic = nullptr;
    g_StateHooks.overlayTestCondition = nullptr;
    g_StateHooks.currentScenePath = nullptr;
    g_StateHooks.bottomActiveScenePath = nullptr;
    g_CommandHooks.objects.playAnimation = nullptr;
    g_CommandHooks.objects.pauseParticles = nullptr;
    g_CommandHooks.objects.resumeParticles = nullptr;
}
} // namespace

CSceneManager::CSceneManager() {
    g_pSceneManager = this;
    InstallHooks();
    DebugLog("FadeStatus Init 0");
}

CSceneManager::~CSceneManager() {
    while (!m_Scenes.empty())
        DeleteScene(0);
    g_pCurrentScene = nullptr;
    // The top level clears the global pointer before it deletes; the hooks are ours to remove then too.
    if (g_pSceneManager == this || !g_pSceneManager) {
        g_pSceneManager = nullptr;
        RemoveHooks();
    }
}

bool CSceneManager::BuildScenePath(const char* name, char* path, size_t pathSize) {
    if (!name)
        return false;
    const size_t length = std::strlen(name);
    const char* underscore = std::strchr(name, '_');
    if (length == 0 || length > kMaxSceneName || !underscore)
        return false;
    const int prefix = static_cast<int>(underscore - name);
    std::snprintf(path, pathSize, "scenes\\%.*s\\%s.kvi", prefix, name, name);
    return true;
}

CScene* CSceneManager::CreateScene() {
    return new CAppScene();
}

void CSceneManager::ReportScene() {
    if (g_pEventLoop)
        g_pEventLoop->EventDone("scene", nullptr);
}

bool CSceneManager::OpenScene(const char* name, const char* argument, bool fade, bool report) {
    char path[256];
    if (!BuildScenePath(name, path, sizeof path)) {
        DebugLog("OpenScene - INVALID SCENE NAME - %s", name ? name : "(null)");
        if (report)
            ReportScene();
        return false;
    }
    CScene* scene = g_pFileCache && g_pFileCache->FileExists(path) ? CreateScene() : nullptr;
    if (!scene || !scene->Load(path)) {
        delete scene;
        ReportUnreadableScene(name);
        // A "scene" command waits for this report; without it the interpreter and the input stay locked.
        if (report)
            ReportScene();
        return false;
    }
    scene->SetDepth(g_pCurrentScene ? static_cast<int16_t>(g_pCurrentScene->GetDepth() + 1) : 0);
    scene->SetArgument(argument);
    m_Scenes.push_back(scene);
    g_pCurrentScene = scene;
    // A long load must not become one huge time step.
    AppResetTimer();
    scene->Enter(fade, report);
    return true;
}

// The packs lack the scene or cannot give its bytes: the data is damaged or incomplete. The player hears
// of it; with no scene left to show, nothing could ever be seen again, so the game ends.
void CSceneManager::ReportUnreadableScene(const char* name) {
    LogFailure("OpenScene - the scene %s cannot be read from the packs", name);
    PlayerMessageBox(std::string("The scene \"") + name +
                     "\" could not be opened: the game's data is damaged or incomplete.");
    if (!GetTopShownScene())
        EndGameOnFailure();
}

CScene* CSceneManager::GetTopShownScene() const {
    for (size_t i = m_Scenes.size(); i > 0; --i)
        if (!m_Scenes[i - 1]->IsLeaving())
            return m_Scenes[i - 1];
    return nullptr;
}

void CSceneManager::CloseScene() {
    CScene* closing = g_pCurrentScene;
    if (!closing) {
        DebugLog("CloseScene - NO CURRENT SCENE");
        ReportScene();
        return;
    }
    closing->Close(true, true);
    g_pCurrentScene = nullptr;
    const auto place = std::find(m_Scenes.begin(), m_Scenes.end(), closing);
    // The nearest scene below that is not leaving too; the bottom scene leaves none.
    for (auto below = place; below != m_Scenes.begin() && place != m_Scenes.end();) {
        --below;
        if (!(*below)->IsLeaving()) {
            g_pCurrentScene = *below;
            g_pCurrentScene->Reactivate();
            return;
        }
    }
}

void CSceneManager::ChangeScene(const char* name, const char* argument) {
    if (m_bMusicRestart) {
        if (g_SceneHooks.audio.startPlaylist)
            g_SceneHooks.audio.startPlaylist(1, 0.0f);
        m_bMusicRestart = 0;
    }
    const bool movieOnly = !name || !name[0];
    if (!g_pCurrentScene) {
        if (movieOnly)
            OpenMovieScene(argument);
        else
            OpenScene(name, argument, true, true);
        return;
    }
    std::snprintf(m_szPendingName, sizeof m_szPendingName, "%s", movieOnly ? "" : name);
    std::snprintf(m_szPendingArgument, sizeof m_szPendingArgument, "%s", argument ? argument : "");
    StartFade();
}

void CSceneManager::StartFade() {
    m_nFadeState = FadeToBlack;
    m_fFadeLevel = 0;
    DebugLog("FadeStatus Start 1");
}

void CSceneManager::CloseAll(bool fade, bool report) {
    for (size_t i = 0; i < m_Scenes.size(); ++i)
        m_Scenes[i]->Close(fade, report);
}

void CSceneManager::DeleteScene(size_t index) {
    CScene* scene = m_Scenes[index];
    m_Scenes.erase(m_Scenes.begin() + static_cast<std::ptrdiff_t>(index));
    if (g_pCurrentScene == scene)
        g_pCurrentScene = nullptr;
    delete scene;
}

void CSceneManager::Update(float seconds) {
    // By index: scripts and overlays run during these updates may open scenes, which appends to the list.
    size_t firstClosing = m_Scenes.size();
    bool sawClosing = false;
    for (size_t i = 0; i < m_Scenes.size(); ++i) {
        if (m_Scenes[i]->IsClosing()) {
            if (!sawClosing)
                firstClosing = i;
            sawClosing = true;
            continue;
        }
        m_Scenes[i]->Update(seconds);
    }
    if (sawClosing && firstClosing < m_Scenes.size())
        DeleteScene(firstClosing);

    switch (m_nFadeState) {
        case FadeToBlack:
            m_fFadeLevel += seconds * kFadeRate;
            if (m_fFadeLevel >= 255.0f) {
                m_fFadeLevel = 255.0f;
                m_nFadeState = FadeBlack;
            }
            break;
        case FadeBlack:
            m_nFadeState = FadeFromBlack;
            SwitchAtBlack();
            break;
        case FadeFromBlack:
            m_fFadeLevel -= seconds * kFadeRate;
            if (m_fFadeLevel <= 0.0f) {
                m_fFadeLevel = 0.0f;
                m_nFadeState = FadeIdle;
                OnFadeDone();
            }
            break;
        default:
            break;
    }
}

void CSceneManager::OpenMovieScene(const char* movie) {
    CScene* scene = CreateScene();
    scene->SetDepth(0);
    scene->MakeMovieOnly();
    scene->Load(nullptr);
    scene->SetArgument("");
    scene->SetPath("emptymoviescene");
    m_Scenes.push_back(scene);
    g_pCurrentScene = scene;
    scene->Enter(false, false);
    scene->PlayMovie(movie ? movie : "");
}

void CSceneManager::SwitchAtBlack() {
    CloseAll(false, false);
    g_pCurrentScene = nullptr;
    if (m_szPendingName[0])
        OpenScene(m_szPendingName, m_szPendingArgument, false, false);
    else
        OpenMovieScene(m_szPendingArgument);
}

void CSceneManager::OnFadeDone() {
    ReportScene();
}

void CSceneManager::Render() {
    for (size_t i = 0; i < m_Scenes.size(); ++i)
        if (!m_Scenes[i]->IsClosing())
            m_Scenes[i]->Render();
    if (g_SceneHooks.overlays.renderTutorial)
        g_SceneHooks.overlays.renderTutorial();
    if (m_fFadeLevel > 0.0f && g_SceneHooks.ui.drawFade)
        g_SceneHooks.ui.drawFade(static_cast<int>(m_fFadeLevel));
}

void CSceneManager::ReleaseDeviceObjects() {
    for (CScene* scene : m_Scenes)
        scene->ReleaseDeviceObjects();
}

void CSceneManager::RestoreDeviceObjects() {
    for (CScene* scene : m_Scenes)
        scene->RestoreDeviceObjects();
}

void CSceneManager::ForgetEmitter(const CBaseEmitter* emitter) {
    for (CScene* scene : m_Scenes)
        scene->ForgetHintSparkle(emitter);
}

CScene* CSceneManager::GetTopActiveScene() const {
    for (size_t i = m_Scenes.size(); i > 0; --i)
        if (m_Scenes[i - 1]->IsActive())
            return m_Scenes[i - 1];
    return nullptr;
}

CScene* CSceneManager::GetBottomActiveScene() const {
    for (CScene* scene : m_Scenes)
        if (scene->IsActive())
            return scene;
    return nullptr;
}

void CSceneManager::GetNavScene(char* out, size_t outSize) const {
    if (!out || outSize == 0)
        return;
    for (CScene* scene : m_Scenes) {
        // The search lower-cases both texts in place; the path keeps its case.
        char path[256];
        char needle[] = "nav_";
        std::snprintf(path, sizeof path, "%s", scene->GetPath());
        if (StrStrNoCase(path, needle)) {
            std::snprintf(out, outSize, "%s", scene->GetPath());
            return;
        }
    }
}
