#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/TextManager.h"
#include "scene/ConditionPair.h"
#include "scene/EmitterList.h"
#include "scene/SceneTimer.h"

class CObj;
class CObjManager;
class CObjSprite;
class CPuzzle;
class ISceneMovie;
class CBaseEmitter;
class CCircleEmitter;
struct FileStream;

// One screen of the game: a location, a close-up, a menu, a message box or a mini-game's screen. Holds
// what its scene file describes (objects, overlay screen, flags and the conditional music, entry, hint
// and timed scripts), and does the per-frame work of a scene on the stack: fades, timers, glints, hints,
// shaking and drawing in depth order across the view layers.
class CScene {
public:
    static constexpr int kMaxDrawnObjects = 1000;
    static constexpr float kFadeSpeed = 750.0f;
    static constexpr float kGlintPeriod = 4.0f;
    static constexpr float kShakeStep = 0.05f;
    // Depth bands of scene objects.
    static constexpr float kMidLayerDepth = 4000.0f;
    static constexpr float kTopLayerDepth = 50000.0f;

    // Overlay screens built by the first word of a scene's overlay spec; classes register as they land.
    using PuzzleFactory = CPuzzle* (*)();
    static void RegisterPuzzle(const char* firstWord, PuzzleFactory create);

    CScene();
    virtual ~CScene();
    CScene(const CScene&) = delete;
    CScene& operator=(const CScene&) = delete;

    virtual void CreatePuzzle();
    virtual void ShowHint(CObj* object, const char* itemName);
    virtual void ClearHint();
    virtual void RenderHint();
    virtual void UpdateHint(float seconds);
    virtual void ShowGlint(int16_t x, int16_t y);
    virtual void UpdateGlint(float) {}
    virtual void ReleaseDeviceObjects();
    virtual void RestoreDeviceObjects();
    virtual void UseHint();
    virtual void OnActivate() {}

    // Loading and entering. A file cut short, or without its end marker, fails to load as a missing one
    // does; IsReadable tells so without loading the scene (no object's picture or sound is loaded).
    bool Load(const char* path);
    static bool IsReadable(const char* path);
    // Tells the log and the player that the packs lack a scene or cannot give it, in the same words for every
    // scene; what the player can still do follows, when given.
    static void TellUnreadable(const char* name, const char* whatIsLeft = nullptr);
    void AddMusic(const char* condition, const char* soundFile);
    void AddEnterEvent(const char* condition, const char* script);
    void AddHint(const char* condition, const char* script);
    void AddTimer(const char* spec, const char* script);
    void CenterOnBackground();
    void Enter(bool fade, bool report);
    void Reactivate();
    void RefreshObjects();
    // What the scene shows follows the tags and items again, as on entering it, and the bar follows it; an
    // overlay that keeps its own state keeps its objects as they are.
    void RefreshKeepingOverlayState();
    void RunEnterEvent();
    void StoreSceneInProfile();
    void SyncAmbientSounds();

    // Per frame.
    void Update(float seconds);
    void Render();
    void Close(bool fade, bool report);
    int GetAlpha() const;
    void PlayMovie(const char* name);
    void StartShake(float seconds, float amplitude);
    void StopShake();
    void ShowIdleGlint();
    void UpdateTimers(float seconds);
    bool GetHintScript(char* out, size_t outSize);

    // The overlay screen.
    void WinPuzzle();
    bool HasPuzzleEvent(char* out, size_t outSize);

    // Lookups and object files over the object table.
    CObj* FindObject(const char* namePart, int16_t n = 0, int32_t tag = 0);
    CObj* FindObjectByLabel(const char* label, int16_t n = 0);
    CObj* FindObjectByTag(int32_t tag, int16_t n = 0);
    CObj* PickObject(int16_t x, int16_t y, int16_t n, int16_t unused, bool imageTest);
    CObj* PickItem(int16_t x, int16_t y);
    CObj* LoadObjects(const char* path);
    int16_t NextFreeGroupId();
    void RemoveObject(CObj* object);

    // Fields other screens read and set.
    CObjManager* GetObjects() const { return m_pObjects; }
    CPuzzle* GetPuzzle() const { return m_pPuzzle; }
    const char* GetPath() const { return m_szPath; }
    void SetPath(const char* path);
    const char* GetPuzzleSpec() const { return m_szPuzzleSpec; }
    const char* GetArgument() const { return m_szArgument; }
    void SetArgument(const char* argument);
    const char* GetPrevious() const { return m_szPrevious; }
    bool ShowsInventory() const { return m_nShow != 0; }
    bool HasDimLayer() const { return m_nLoad != 0; }
    bool IsPanel() const { return m_nScroll != 0; }
    bool TakesTheBar() const;
    void SetShow(int16_t show) { m_nShow = show; }
    int16_t GetDepth() const { return m_nDepth; }
    void SetDepth(int16_t depth) { m_nDepth = depth; }
    bool IsClosing() const { return m_bClosing != 0; }
    bool IsFadingIn() const { return m_bFadingIn != 0; }
    bool IsFadingOut() const { return m_bFadingOut != 0; }
    float GetFadeAlpha() const { return m_fFadeAlpha; }
    // Closed, or fading out to close.
    bool IsLeaving() const { return m_bClosing != 0 || m_bFadingOut != 0; }
    // Shown with the inventory bar and not leaving.
    bool IsActive() const { return m_nShow != 0 && !IsLeaving(); }
    bool IsMovieOnly() const { return m_bMovieOnly != 0; }
    void MakeMovieOnly();
    ISceneMovie* GetMovie() const { return m_pMovie; }
    bool IsShaking() const { return m_bShaking != 0; }
    float GetShakeOffsetX() const { return m_ShakeOffset[0]; }
    float GetShakeOffsetY() const { return m_ShakeOffset[1]; }
    float GetShakeAmplitude() const { return m_fShakeAmplitude; }
    CCircleEmitter* GetHintSparkle() const { return m_pHintSparkle; }
    CObjSprite* GetHintGlow() const { return m_pHintGlow; }
    float GetHintTimer() const { return m_fHintTimer; }
    void ForgetHintSparkle(const CBaseEmitter* emitter);
    CEmitterList& GetEmitters() { return m_Emitters; }
    float GetGlintTimer() const { return m_fGlintTimer; }
    int16_t GetGlintIndex() const { return m_nGlintIndex; }
    const ConditionPairList& GetMusicList() const { return m_MusicList; }
    const ConditionPairList& GetEnterList() const { return m_EnterList; }
    const ConditionPairList& GetHintList() const { return m_HintList; }
    const std::vector<SceneTimer>& GetTimers() const { return m_Timers; }
    // Texts the scene's overlay queues; drawn with the scene, above its objects.
    CTextManager& GetTextManager() { return m_TextManager; }

protected:
    // True when the chunks end with 'DONE' and no read was cut short by the data's end (or when the
    // object table filled up, after which the rest cannot be read in step).
    bool ReadChunks(FileStream* stream, const char* path);
    // False when the rest of the file cannot be read in step (the object table is full).
    bool ReadObject(FileStream* stream, int32_t tag);
    CObj* FindBorder();
    int CollectVisibleObjects(CObj** out);
    void DrawObject(CObj* object, int fadeOverride, bool withShake);
    void ShakeStep(float seconds);
    void UpdateMovie(float seconds);
    void RefreshTheBar();
    // The overlay sets its objects' visibility itself (a hidden-object game's finds, a lock's parts).
    bool OverlayKeepsState() const;

    char m_szPath[256] = {};
    char m_szPuzzleSpec[32] = {};
    char m_szArgument[32] = {};
    char m_szPrevious[32] = {};
    CObjManager* m_pObjects = nullptr;
    CPuzzle* m_pPuzzle = nullptr;
    ConditionPairList m_MusicList;
    ConditionPairList m_EnterList;
    ConditionPairList m_HintList;
    std::vector<SceneTimer> m_Timers;
    int16_t m_nShow = 1;
    int16_t m_nLoad = 0;
    int16_t m_nScroll = 0;
    float m_fFadeAlpha = 0;
    uint8_t m_bFadingIn = 0;
    uint8_t m_bFadingOut = 0;
    float m_fFadeSpeed = 500.0f;
    uint8_t m_bClosing = 0;
    int16_t m_nDepth = 0;
    ISceneMovie* m_pMovie = nullptr;
    uint8_t m_bMovieReported = 0;
    uint8_t m_bMovieOnly = 0;
    CEmitterList m_Emitters;
    CCircleEmitter* m_pHintSparkle = nullptr;
    CObjSprite* m_pHintGlow = nullptr;
    float m_fHintTimer = 0;
    uint8_t m_bReportScene = 0;
    float m_fGlintTimer = kGlintPeriod;
    int16_t m_nGlintIndex = -1;
    uint8_t m_bShaking = 0;
    float m_ShakeOffset[3] = {};
    float m_fShakeTime = 0;
    float m_fShakeStepTimer = 0;
    float m_fShakeAmplitude = 0;
    CTextManager m_TextManager;
};
