#include "scene/SceneManager.h"

#include "core/AppGlobals.h"
#include "core/DebugLog.h"
#include "core/EventLoop.h"
#include "core/FileCache.h"
#include "core/StringUtil.h"
#include "platform/AudioManager.h"
#include "platform/GameWindow.h"
#include "scene/Puzzle.h"
#include "scene/Scene.h"
#include "scene/SceneSeams.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

CSceneManager* g_pSceneManager = nullptr;
CScene* g_pCurrentScene = nullptr;

namespace {
// A scene name must fit the scene's 32-byte fields.
constexpr size_t kMaxSceneName = 31;

} // namespace

CSceneManager::CSceneManager() {
    g_pSceneManager = this;
    DebugLog("FadeStatus Init 0");
}

CSceneManager::~CSceneManager() {
    while (!m_Scenes.empty())
        DeleteScene(0);
    g_pCurrentScene = nullptr;
    if (g_pSceneManager == this)
        g_pSceneManager = nullptr;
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
    return CreateGameScene();
}

bool CSceneManager::IsOnMovieSkipButton(float x, float y) const {
    const ISceneMovie* movie = g_pCurrentScene ? g_pCurrentScene->GetMovie() : nullptr;
    return movie && movie->IsOnSkipButton(x, y);
}

bool CSceneManager::AwaitsAnswer() const {
    return std::any_of(m_Scenes.begin(), m_Scenes.end(), [](const CScene* scene) {
        return scene->GetPuzzle() && scene->GetPuzzle()->AwaitsAnswer();
    });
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
// of it; with no scene left to play on, nothing could ever be seen again, so the game ends. A movie's own
// scene does not count: once the script that played the movie goes on, it holds nothing but black; nor does
// a screen that has no way on but the one that failed (the splash that sent the player to the main menu).
void CSceneManager::ReportUnreadableScene(const char* name) {
    CScene::TellUnreadable(name);
    const CScene* shown = GetTopShownScene();
    const CPuzzle* overlay = shown ? shown->GetPuzzle() : nullptr;
    if (!shown || shown->IsMovieOnly() || (overlay && overlay->IsDeadEnd())) {
        EndGameOnFailure();
        return;
    }
    RefreshStayingScenes();
}

// The script that asked for the scene may have changed what the scenes show for the new scene's entry to
// show it, as the chapter's end clears the tag that hid the bar through the farewell, then changes to the
// credits. With no new scene entered, the scenes that stay show it now, the bar with them; bottom first, so
// the bar ends with the top scene that shows it.
void CSceneManager::RefreshStayingScenes() {
    for (size_t i = 0; i < m_Scenes.size(); ++i)
        if (!m_Scenes[i]->IsLeaving())
            m_Scenes[i]->RefreshKeepingOverlayState();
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
    if (CPuzzle* overlay = closing->GetPuzzle())
        overlay->OnClose();
    closing->Close(true, true);
    // The bottom scene leaves none.
    g_pCurrentScene = GetSceneBelow(closing);
    if (g_pCurrentScene)
        g_pCurrentScene->Reactivate();
}

CScene* CSceneManager::GetSceneBelow(const CScene* scene) const {
    const auto place = std::find(m_Scenes.begin(), m_Scenes.end(), scene);
    for (auto below = place; below != m_Scenes.begin() && place != m_Scenes.end();) {
        --below;
        if (!(*below)->IsLeaving())
            return *below;
    }
    return nullptr;
}

void CSceneManager::ChangeScene(const char* name, const char* argument) {
    const bool movieOnly = !name || !name[0];
    // A scene the packs hold but that cannot be read, found only at black, would leave no scene at all: it
    // is refused now, while the player still sees where they are, as the "scene" command refuses a scene
    // the packs lack.
    char path[256];
    if (!movieOnly && BuildScenePath(name, path, sizeof path) && g_pFileCache &&
        g_pFileCache->FileExists(path) && !CScene::IsReadable(path)) {
        ReportUnreadableScene(name);
        ReportScene();
        return;
    }
    if (m_bMusicRestart) {
        if (g_pAudioManager)
            g_pAudioManager->StartPlaylist(AUDIO_CHANNEL_MUSIC, 0.0f);
        m_bMusicRestart = 0;
    }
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
    if (ISceneOverlayBox* tutorial = SceneTutorialBox())
        tutorial->Render();
    ISceneInterface* ui = SceneInterface();
    if (m_fFadeLevel > 0.0f && ui)
        ui->DrawScreenFade(static_cast<int>(m_fFadeLevel));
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
