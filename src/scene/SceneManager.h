#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/CoreSeams.h"

class CScene;
class CBaseEmitter;

// The stack of open scenes (bottom first) and the current scene. Opens scenes above the current one,
// closes the current one back to the one below, and changes the whole stack behind a fade to black.
// The interpreter reaches it for the movie skip button and the music restart (core/CoreSeams.h).
class CSceneManager : public IScriptScenes {
public:
    static constexpr float kFadeRate = 750.0f; // black-overlay alpha units per second
    enum FadeState : int16_t { FadeIdle = 0, FadeToBlack = 1, FadeBlack = 2, FadeFromBlack = 3 };

    CSceneManager();
    virtual ~CSceneManager();
    CSceneManager(const CSceneManager&) = delete;
    CSceneManager& operator=(const CSceneManager&) = delete;

    bool OpenScene(const char* name, const char* argument, bool fade, bool report);
    void CloseScene();
    void ChangeScene(const char* name, const char* argument);
    void StartFade();
    void CloseAll(bool fade, bool report);
    void Update(float seconds);
    void Render();
    void ReleaseDeviceObjects();
    void RestoreDeviceObjects();
    void ForgetEmitter(const CBaseEmitter* emitter);
    CScene* GetTopActiveScene() const;
    CScene* GetBottomActiveScene() const;
    // The top scene of the stack that is not leaving; null when none is left.
    CScene* GetTopShownScene() const;
    // The nearest scene below the given one that is not leaving; null when there is none, or when the scene
    // is not on the stack.
    CScene* GetSceneBelow(const CScene* scene) const;
    // A scene the packs lack or cannot give: the player is told which, and with no scene left to show the
    // game ends; otherwise the player stays where they were, with what the scenes show brought up to date.
    void ReportUnreadableScene(const char* name);
    // Copies the path of the first scene whose path contains "nav_"; out is left alone when none does.
    void GetNavScene(char* out, size_t outSize) const;
    void SwitchAtBlack();
    void OnFadeDone();

    void SetMusicRestart(bool restart) override { m_bMusicRestart = restart ? 1 : 0; }
    bool IsOnMovieSkipButton(float x, float y) const override;
    bool AwaitsAnswer() const override;
    bool NeedsMusicRestart() const { return m_bMusicRestart != 0; }
    int16_t GetFadeState() const { return m_nFadeState; }
    float GetFadeLevel() const { return m_fFadeLevel; }
    size_t GetSceneCount() const { return m_Scenes.size(); }
    CScene* GetScene(size_t index) const { return index < m_Scenes.size() ? m_Scenes[index] : nullptr; }

private:
    // Builds "scenes\<prefix>\<name>.kvi"; false for a name the stack cannot hold.
    static bool BuildScenePath(const char* name, char* path, size_t pathSize);
    CScene* CreateScene();
    void RefreshStayingScenes();
    void OpenMovieScene(const char* movie);
    void DeleteScene(size_t index);
    void ReportScene();

    std::vector<CScene*> m_Scenes;
    uint8_t m_bMusicRestart = 0;
    int16_t m_nFadeState = FadeIdle;
    float m_fFadeLevel = 0;
    char m_szPendingName[256] = {};
    char m_szPendingArgument[64] = {};
};

extern CSceneManager* g_pSceneManager;
// The scene on top that receives input and runs its timers; null before the first scene.
extern CScene* g_pCurrentScene;
