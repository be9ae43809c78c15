// The per-frame half of CScene: fades, timed scripts, the idle glint, hints, shaking and drawing.
#include "scene/Scene.h"

#include "core/EventLoop.h"
#include "core/MathUtil.h"
#include "core/NodeInfo.h"
#include "core/Random.h"
#include "core/State.h"
#include "core/ViewLayers.h"
#include "platform/AudioManager.h"
#include "platform/RenderDevice.h"
#include "scene/CircleEmitter.h"
#include "scene/Obj.h"
#include "scene/ObjSprite.h"
#include "scene/ObjectTable.h"
#include "scene/Puzzle.h"
#include "scene/SceneManager.h"
#include "scene/SceneSeams.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {
// Darkness of the dim layer under a scene with m_nLoad set; while fading it follows the fade, e.g.
// fade alpha 128 gives 128*160/256 = 80.
constexpr int kDimAlpha = 160;
// Pixels trimmed from each side of a "_border" object's box to make the clip rectangle for the
// objects below the mid layer.
constexpr int kBorderInset = 25;
// Lifetime of the hint glow; in its last second RenderHint shrinks it.
constexpr float kHintSeconds = 11.0f;
// Added to the glint period when only one object qualifies, so a lone object glints every 6
// seconds instead of every 4.
constexpr float kSingleGlintDelay = 2.0f;
constexpr float kGlintRadius = 10.0f;

void ReportToMainLoop(const char* verb) {
    if (g_pEventLoop)
        g_pEventLoop->EventDone(verb, nullptr);
}

void RunMainScript(const char* script) {
    if (g_pEventLoop)
        g_pEventLoop->RunScript(script, nullptr);
}

void PlayEffect(const char* name) {
    if (g_pAudioManager)
        g_pAudioManager->Play(name, AUDIO_CHANNEL_EFFECTS, false, false, false, 0.0f);
}

// Only objects whose cursor is one of these ids can receive the idle glint.
bool IsGlintCursor(short cursor) {
    return cursor == 1 || cursor == 2 || cursor == 9 || cursor == 10 || cursor == 13;
}
} // namespace

// ---- Update -----------------------------------------------------------------------------------------

void CScene::Update(float seconds) {
    // Emitters go first so that the check below sees any emitter the list has just deleted.
    m_Emitters.Update(seconds);
    // The manager tells only the scenes on its stack of a deleted emitter; a scene of its own (the
    // inventory bar's) must not keep its ring past the list's deletion either.
    if (m_pHintSparkle && !m_Emitters.Contains(m_pHintSparkle))
        m_pHintSparkle = nullptr;
    // Hint, glint and shake run for every scene on the stack, also under the current one and on
    // the frame a fade-out ends.
    UpdateHint(seconds);
    UpdateGlint(seconds);
    if (m_bShaking)
        ShakeStep(seconds);

    // At kFadeSpeed 750 a fade-out from 255 takes about a third of a second; reaching 0 marks the
    // scene closing and returns at once, so its objects and timers get no further update before
    // the manager deletes it.
    if (m_bFadingOut) {
        m_fFadeAlpha -= seconds * m_fFadeSpeed;
        if (m_fFadeAlpha <= 0) {
            m_fFadeAlpha = 0;
            m_bFadingOut = 0;
            if (m_bReportScene && g_pEventLoop) {
                g_pEventLoop->EventDone("scene", nullptr);
                m_bReportScene = 0;
            }
            m_bClosing = 1;
            return;
        }
    }
    // Alpha is reset to 0 at the end, which does not hide the scene: GetAlpha and Render read
    // m_fFadeAlpha only while a fade flag is set. The "scene" report goes out once, whichever fade
    // ends first.
    if (m_bFadingIn) {
        m_fFadeAlpha += seconds * m_fFadeSpeed;
        if (m_fFadeAlpha >= 255) {
            m_fFadeAlpha = 0;
            m_bFadingIn = 0;
            if (m_bReportScene && g_pEventLoop) {
                g_pEventLoop->EventDone("scene", nullptr);
                m_bReportScene = 0;
            }
        }
    }

    // A scene that is not the current one updates only its video objects; timers, overlay, movie
    // and glint wait until it is current again.
    if (this != g_pCurrentScene) {
        // Video objects keep playing under a scene opened on top.
        for (size_t i = 0; m_pObjects && i < m_pObjects->Objects().size(); ++i)
            if (m_pObjects->Objects()[i]->GetTag() == ObjTag::Movie)
                m_pObjects->Objects()[i]->Update(seconds);
        return;
    }
    // By index: an update may add objects to the table.
    for (size_t i = 0; m_pObjects && i < m_pObjects->Objects().size(); ++i)
        m_pObjects->Objects()[i]->Update(seconds);
    // Timed scripts do not count down during a fade.
    if (!m_bFadingIn && !m_bFadingOut)
        UpdateTimers(seconds);
    if (m_pPuzzle)
        m_pPuzzle->Update(seconds);
    UpdateMovie(seconds);
    // Panel scenes never glint; after each glint the timer is reloaded before ShowIdleGlint may
    // lengthen it.
    if (!m_nScroll && m_fGlintTimer > 0) {
        m_fGlintTimer -= seconds;
        if (m_fGlintTimer <= 0) {
            m_fGlintTimer = kGlintPeriod;
            ShowIdleGlint();
        }
    }
}

// The movie's Update returns true once it has ended; the end is reported to the event loop once,
// and the manager is asked to restart the music playlist that PlayMovie stopped.
void CScene::UpdateMovie(float seconds) {
    if (!m_pMovie)
        return;
    const bool ended = m_pMovie->Update(seconds);
    if (!ended || m_bMovieReported)
        return;
    if (g_pSceneManager)
        g_pSceneManager->SetMusicRestart(true);
    m_bMovieReported = 1;
    ReportToMainLoop("movie");
}

// A timer with interval 0 or less is off. Time overshot past zero is dropped rather than carried
// into the next wait.
void CScene::UpdateTimers(float seconds) {
    for (SceneTimer& timer : m_Timers) {
        if (timer.interval <= 0)
            continue;
        timer.timeLeft -= seconds;
        if (timer.timeLeft > 0)
            continue;
        // A timer that comes due while a script runs skips that turn.
        if (!timer.script.empty() && g_pEventLoop && !g_pEventLoop->IsBusy())
            g_pEventLoop->RunScript(timer.script.c_str(), nullptr);
        // Reloaded even when the script was skipped; e.g. interval 5 and randomExtra 3 make the
        // next wait between 5 and 8 seconds.
        timer.timeLeft = timer.interval + RandomFloat(0, timer.randomExtra);
    }
}

void CScene::Close(bool fade, bool report) {
    // Set first so that the end of the fade-out in Update sends the report if this call does not.
    m_bReportScene = report ? 1 : 0;
    const ISceneInterface* ui = SceneInterface();
    const bool interfaceIdle = !ui || ui->IsNotFading();
    // When the interface is itself fading, or no fade is asked for, the scene closes at once and
    // reports now.
    if (fade && interfaceIdle) {
        // The fade-out always starts from full opacity, cutting short any fade-in.
        m_fFadeAlpha = 255;
        m_bFadingIn = 0;
        m_bFadingOut = 1;
        m_fFadeSpeed = kFadeSpeed;
        return;
    }
    if (report && g_pEventLoop) {
        g_pEventLoop->EventDone("scene", nullptr);
        m_bReportScene = 0;
    }
    m_bClosing = 1;
}

// Full opacity whenever no fade is running.
int CScene::GetAlpha() const {
    return (m_bFadingIn || m_bFadingOut) ? int(m_fFadeAlpha) : 255;
}

// Any earlier movie is deleted first; a null name is passed on as an empty string, and clearing
// m_bMovieReported lets UpdateMovie report the new movie's end.
void CScene::PlayMovie(const char* name) {
    delete m_pMovie;
    m_pMovie = nullptr;
    if (g_pAudioManager)
        g_pAudioManager->StopPlaylist(AUDIO_CHANNEL_MUSIC, 0.0f);
    m_pMovie = PlayFullScreenMovie(name ? name : "");
    m_bMovieReported = 0;
}

// On a lost device, every holder of device resources is told: objects, overlay, movie, hint glow
// and emitters.
void CScene::ReleaseDeviceObjects() {
    for (size_t i = 0; m_pObjects && i < m_pObjects->Objects().size(); ++i)
        m_pObjects->Objects()[i]->ReleaseDeviceObjects();
    if (m_pPuzzle)
        m_pPuzzle->ReleaseDeviceObjects();
    if (m_pMovie)
        m_pMovie->OnLostDevice();
    if (m_pHintGlow)
        m_pHintGlow->ReleaseDeviceObjects();
    m_Emitters.ReleaseDeviceObjects();
}

void CScene::RestoreDeviceObjects() {
    for (size_t i = 0; m_pObjects && i < m_pObjects->Objects().size(); ++i)
        m_pObjects->Objects()[i]->RestoreDeviceObjects();
    if (m_pPuzzle)
        m_pPuzzle->RestoreDeviceObjects();
    if (m_pMovie)
        m_pMovie->OnResetDevice();
    if (m_pHintGlow)
        m_pHintGlow->RestoreDeviceObjects();
    m_Emitters.RestoreDeviceObjects();
}

// ---- Shake ------------------------------------------------------------------------------------------

void CScene::StartShake(float seconds, float amplitude) {
    // Offsets are drawn at once, so the very first frame already shakes.
    m_bShaking = 1;
    m_fShakeTime = seconds;
    m_fShakeStepTimer = kShakeStep;
    m_fShakeAmplitude = amplitude;
    m_ShakeOffset[0] = RandomFloat(-amplitude, amplitude);
    m_ShakeOffset[1] = RandomFloat(-amplitude, amplitude);
}

void CScene::StopShake() {
    m_bShaking = 0;
    m_ShakeOffset[0] = m_ShakeOffset[1] = m_ShakeOffset[2] = 0;
    // The event loop hears "shake" whether the shake ran out or was stopped early.
    ReportToMainLoop("shake");
}

// A new random offset every 0.05 seconds; the amplitude drops by 0.15 per step while above 1, so 4
// reaches 1 after about 20 steps, one second.
void CScene::ShakeStep(float seconds) {
    m_fShakeTime -= seconds;
    if (m_fShakeTime <= 0) {
        StopShake();
        return;
    }
    m_fShakeStepTimer -= seconds;
    if (m_fShakeStepTimer > 0)
        return;
    m_fShakeStepTimer = kShakeStep;
    // The jumps shrink towards one pixel.
    if (m_fShakeAmplitude > 1.0f)
        m_fShakeAmplitude -= 0.15f;
    m_ShakeOffset[0] = RandomFloat(-m_fShakeAmplitude, m_fShakeAmplitude);
    m_ShakeOffset[1] = RandomFloat(-m_fShakeAmplitude, m_fShakeAmplitude);
}

// ---- Drawing ----------------------------------------------------------------------------------------

CObj* CScene::FindBorder() {
    // First object whose name holds "_border" in any case; Render clips the lower layer to it.
    if (!m_pObjects)
        return nullptr;
    for (CObj* object : m_pObjects->Objects())
        if (strcasestr(object->GetName(), "_border"))
            return object;
    return nullptr;
}

// Visible objects beyond kMaxDrawnObjects are left out; Render relies on the sorted list rising in
// depth.
int CScene::CollectVisibleObjects(CObj** out) {
    int count = 0;
    for (size_t i = 0; m_pObjects && i < m_pObjects->Objects().size() && count < kMaxDrawnObjects; ++i)
        if (m_pObjects->Objects()[i]->IsVisible())
            out[count++] = m_pObjects->Objects()[i];
    SortByDepth(out, int16_t(count));
    return count;
}

// Shake and fade are applied to the object's own fields only for this draw. A fade of 0 skips
// drawing altogether; 255 keeps the object's own alpha.
void CScene::DrawObject(CObj* object, int fadeOverride, bool withShake) {
    const Vec3 position = object->m_vPos;
    const int16_t alpha = object->m_nAlpha;
    if (withShake && m_bShaking) {
        object->m_vPos.x += m_ShakeOffset[0];
        object->m_vPos.y += m_ShakeOffset[1];
    }
    if (fadeOverride != 255)
        object->m_nAlpha = int16_t(fadeOverride);
    if (fadeOverride > 0) {
        object->Render();
        object->PostRender();
    }
    // Put back exactly: adding and taking away the offset in floats could drift.
    object->m_nAlpha = alpha;
    object->m_vPos = position;
}

void CScene::Render() {
    ISceneInterface* ui = SceneInterface();
    if (m_nLoad && ui) {
        const bool fading = m_bFadingIn || m_bFadingOut;
        ui->DrawScreenFade(fading ? int(m_fFadeAlpha * kDimAlpha / 256) : kDimAlpha);
    }
    if (m_pMovie)
        m_pMovie->Render();
    // A movie-only scene draws the movie and its texts and nothing else.
    if (m_bMovieOnly) {
        m_TextManager.Draw();
        return;
    }

    // On the stack, not static: the inventory bar draws its own scene from inside this one.
    std::array<CObj*, kMaxDrawnObjects> drawList;
    CObj** sorted = drawList.data();
    const int count = CollectVisibleObjects(sorted);

    // With a border, the lower objects draw in the close-up view, clipped; e.g. a 600x400 border
    // at (100,50) clips to (125,75)-(675,425).
    if (CObj* border = FindBorder()) {
        PushViewLayer(VIEW_LAYER_CLOSEUP);
        RECT clip;
        clip.left = TruncateTo<int32_t>(double(border->m_vPos.x) + kBorderInset);
        clip.top = TruncateTo<int32_t>(double(border->m_vPos.y) + kBorderInset);
        clip.right = TruncateTo<int32_t>(double(border->m_vPos.x) + border->m_nWidth - kBorderInset);
        clip.bottom = TruncateTo<int32_t>(double(border->m_vPos.y) + border->m_nHeight - kBorderInset);
        SetClipRect(clip);
    } else {
        PushViewLayer(m_nScroll ? VIEW_LAYER_INVENTORY : VIEW_LAYER_SCENE);
    }
    // The bottom scene is never faded this way: the scene manager's black fade covers it.
    const int fadeOverride = ((m_bFadingIn || m_bFadingOut) && m_nDepth > 0) ? int(m_fFadeAlpha) : 255;

    // At the first object of depth 4000 or more the clip is removed and the overlay's mid layer
    // drawn beneath it; if no object reaches that depth, the mid layer follows the loop. Objects
    // from 50000 up end the loop and are drawn later, above the bar.
    bool midLayerDrawn = false;
    for (int i = 0; i < count; ++i) {
        const float depth = sorted[i]->m_vPos.z;
        if (depth >= kMidLayerDepth && (i == 0 || sorted[i - 1]->m_vPos.z < kMidLayerDepth)) {
            ResetClipRect();
            if (!midLayerDrawn) {
                midLayerDrawn = true;
                if (m_pPuzzle)
                    m_pPuzzle->RenderMidLayer();
            }
        }
        if (depth >= kTopLayerDepth)
            break;
        DrawObject(sorted[i], fadeOverride, true);
    }
    if (!midLayerDrawn) {
        ResetClipRect();
        if (m_pPuzzle)
            m_pPuzzle->RenderMidLayer();
    }
    // Hint glow and emitters draw after the clip is gone, so they are never cut by the border.
    RenderHint();
    m_Emitters.Render();
    ResetClipRect();
    PopViewLayer();

    // Panels draw only their texts here; overlay, bar, dialogue and top-depth objects belong to
    // ordinary scenes. Either branch leaves one layer pushed, popped after the texts.
    if (m_nScroll) {
        PushViewLayer(VIEW_LAYER_INVENTORY);
    } else {
        PushViewLayer(VIEW_LAYER_SCENE);
        if (m_pPuzzle)
            m_pPuzzle->Render();
        PushViewLayer(VIEW_LAYER_INVENTORY);
        ISceneBar* bar = SceneBar();
        // Only the topmost active scene draws the bar, so it appears once, above that scene's
        // overlay.
        if (m_nShow && bar && g_pSceneManager && g_pSceneManager->GetTopActiveScene() == this)
            bar->Render(this);
        if (ISceneOverlayBox* dialogue = SceneDialogueBox())
            dialogue->Render();
        PopViewLayer();
        if (m_pPuzzle)
            m_pPuzzle->RenderTop();
        // Top-depth objects draw above the bar and dialogue, without shake.
        for (int i = 0; i < count; ++i)
            if (sorted[i]->m_vPos.z >= kTopLayerDepth)
                DrawObject(sorted[i], fadeOverride, false);
    }
    m_TextManager.Draw();
    PopViewLayer();
}

// ---- Idle glint -------------------------------------------------------------------------------------

void CScene::ShowIdleGlint() {
    // No glint over an overlay unless its spec contains "frog_", when the state's mode is not 0,
    // or while the interface blocks input.
    if (m_szPuzzleSpec[0] && !strcasestr(m_szPuzzleSpec, "frog_"))
        return;
    if (g_pState && g_pState->GetMode() != 0)
        return;
    if (const ISceneInterface* ui = SceneInterface(); ui && !ui->IsInputAllowed())
        return;
    if (!m_pObjects)
        return;
    // A candidate is visible, has a hit area (polygon or non-empty rectangle), is not an
    // unpickable hot spot, and has an action with a glint cursor.
    std::vector<CObj*> candidates;
    for (CObj* object : m_pObjects->Objects()) {
        if (!object->IsVisible())
            continue;
        if (!object->HasPolygon() && IsRectEmpty(&object->m_rcHit))
            continue;
        if (object->GetTag() == ObjTag::HotSpot && object->m_bNotPickable)
            continue;
        if (!object->GetAction(nullptr, 0, false, false, false) || !IsGlintCursor(object->GetCursor()))
            continue;
        candidates.push_back(object);
    }
    if (candidates.empty())
        return;
    // With several candidates the first glint picks a random index and later ones step through
    // them in order; e.g. with 3 candidates and index 2, the next is 0, then 1. A single candidate
    // leaves the index as it is.
    CObj* target = candidates[0];
    if (candidates.size() == 1) {
        m_fGlintTimer += kSingleGlintDelay;
    } else {
        const int count = int(candidates.size());
        if (m_nGlintIndex < 0)
            m_nGlintIndex = int16_t(RandomNext() % count);
        else
            ++m_nGlintIndex;
        // The candidates may have become fewer since the last glint.
        if (m_nGlintIndex >= count)
            m_nGlintIndex = 0;
        target = candidates[size_t(m_nGlintIndex)];
    }
    short x = 0, y = 0;
    target->GetCenter(&x, &y);
    ShowGlint(x, y);
}

// The glint is one burst: emission is switched off after the single Emit, and the emitter is
// flagged not to be kept once finished.
void CScene::ShowGlint(int16_t x, int16_t y) {
    auto* glint = new CCircleEmitter(x, y, kGlintRadius);
    glint->Setup("scenes\\effects\\particles\\partic19.tga", 1, 10.0f, 1.0f, 0.0f);
    glint->SetScale(50.0f, false, true, true, true);
    glint->SetSpin(2.0f, false);
    glint->SetLife(3.0f, 0.0f);
    glint->SetEmitting(false);
    glint->Emit();
    glint->m_bKeepWhenFinished = 0;
    m_Emitters.Add(glint);
}

// ---- Hints ------------------------------------------------------------------------------------------

void CScene::ShowHint(CObj* object, const char* itemName) {
    if (!object)
        return;
    if (!itemName)
        itemName = "";
    PlayEffect("sounds\\hint.ogg");
    // The box is the polygon's bounds, else the picture's rectangle when the hit rectangle is
    // empty, else the hit rectangle.
    RECT box;
    if (object->HasPolygon()) {
        object->GetPolygonBounds(&box);
    } else if (IsRectEmpty(&object->m_rcHit)) {
        box = object->PictureRect();
    } else {
        box = object->m_rcHit;
    }
    // A box from the data may span more than an int holds.
    const int width = TruncateTo<int>(double(box.right) - box.left);
    const int height = TruncateTo<int>(double(box.bottom) - box.top);
    const int cx = TruncateTo<int>(double(box.left) + width / 2);
    const int cy = TruncateTo<int>(double(box.top) + height / 2);
    // E.g. an 80x60 box gives max(40, 60) = 60, so radius 60 and 20 particles; a 300x300 box is
    // clamped to radius 100 and 33 particles.
    const int radius = std::clamp(std::max(width / 2, height), 35, 100);
    const int particles = std::clamp(radius / 3, 12, 50);

    // Only one hint is shown at a time: the previous sparkle is switched off and its glow deleted.
    ClearHint();
    m_pHintSparkle = new CCircleEmitter(float(cx), float(cy), float(radius));
    m_pHintSparkle->m_bRingMode = 1;
    m_pHintSparkle->Setup("scenes\\effects\\particles\\magic02.tga", int16_t(particles), 0.0f,
                          float(particles), 0.0f);
    m_pHintSparkle->SetScale(25.0f, false, false, false, false);
    m_pHintSparkle->SetModes(true, false, true);
    m_pHintSparkle->SetSpin(2.25f, true);
    m_pHintSparkle->SetLife(10.0f, 0.0f);
    m_pHintSparkle->Emit();
    m_Emitters.Add(m_pHintSparkle);
    // Without an item name only the sparkle is shown; m_fHintTimer stays 0, so the sparkle lives
    // out its own ten-second life and nothing clears it early.
    if (!itemName[0])
        return;

    char path[256];
    std::snprintf(path, sizeof path, "scenes\\node%d\\items\\%s_glow.png", g_pState ? g_pState->GetNode() : 0,
                  itemName);
    m_pHintGlow = new CObjSprite();
    m_pHintGlow->Load(path);
    m_pHintGlow->m_nBlendMode = 1;
    const int glowWidth = m_pHintGlow->m_nWidth;
    const int glowHeight = m_pHintGlow->m_nHeight;
    // The glow is centred on the box; its longer side is scaled to radius + 25, e.g. radius 60 on
    // a 170x100 picture gives 85/170 = 0.5.
    m_pHintGlow->m_vPos.x = float(double(cx) - glowWidth / 2);
    m_pHintGlow->m_vPos.y = float(double(cy) - glowHeight / 2);
    // A missing picture has no size to scale by; it draws nothing anyway.
    if (glowWidth > 0 && glowHeight > 0) {
        const float scale = float(radius + 25) / float(glowWidth > glowHeight ? glowWidth : glowHeight);
        m_pHintGlow->m_vScale[0].x = scale;
        m_pHintGlow->m_vScale[0].y = scale;
    }
    m_fHintTimer = kHintSeconds;
    // The bar lights up the same item for as long as the glow lasts.
    if (ISceneBar* bar = SceneBar())
        bar->SetHighlight(itemName);
}

void CScene::ClearHint() {
    // Switched off, the list deletes it on its next update.
    if (m_pHintSparkle)
        m_pHintSparkle->m_bActive = 0;
    m_pHintSparkle = nullptr;
    delete m_pHintGlow;
    m_pHintGlow = nullptr;
    m_fHintTimer = 0;
    // The bar's highlight is cleared even when no hint was shown.
    if (ISceneBar* bar = SceneBar())
        bar->ClearHighlight();
}

// Counts down only while a glow hint is running.
void CScene::UpdateHint(float seconds) {
    if (m_fHintTimer <= 0)
        return;
    m_fHintTimer -= seconds;
    if (m_fHintTimer <= 0)
        ClearHint();
}

void CScene::RenderHint() {
    if (!m_pHintGlow || m_fHintTimer <= 0)
        return;
    const Vec3 scale = m_pHintGlow->m_vScale[0];
    // In the last second the glow shrinks with the time left, half size at 0.5 seconds; the saved
    // scale is put back afterwards so the shrinking does not compound from frame to frame.
    if (m_fHintTimer < 1.0f) {
        m_pHintGlow->m_vScale[0].x *= m_fHintTimer;
        m_pHintGlow->m_vScale[0].y *= m_fHintTimer;
    }
    m_pHintGlow->DrawAt(m_pHintGlow->m_vPos.x, m_pHintGlow->m_vPos.y, 0, -1, 0, 0);
    m_pHintGlow->m_vScale[0] = scale;
}

// The manager calls this when an emitter is deleted, so the sparkle pointer never outlives it.
void CScene::ForgetHintSparkle(const CBaseEmitter* emitter) {
    if (m_pHintSparkle == emitter)
        m_pHintSparkle = nullptr;
}

// Copies the script of the first hint whose condition holds, or an empty string, cut to outSize;
// returns whether any held.
bool CScene::GetHintScript(char* out, size_t outSize) {
    const ConditionPair* pair = FirstTruePair(m_HintList);
    if (out && outSize)
        std::snprintf(out, outSize, "%s", pair ? pair->value.c_str() : "");
    return pair != nullptr;
}

// Only the current scene answers. A scene hint comes first, then the hidden-object game's own
// hint; the charge is emptied only when a hint was actually given.
void CScene::UseHint() {
    if (this != g_pCurrentScene)
        return;
    char script[1024];
    if (GetHintScript(script, sizeof script)) {
        RunMainScript(script);
        if (ISceneBar* bar = SceneBar())
            bar->SetHintCharge(0);
    } else if (m_pPuzzle && m_pPuzzle->IsHiddenObjectGame()) {
        RunMainScript("hint hog");
        if (ISceneBar* bar = SceneBar())
            bar->SetHintCharge(0);
    } else {
        RunMainScript("conv gen_nothing");
    }
}

// ---- Overlay ------------------------------------------------------------------------------------------

void CScene::WinPuzzle() {
    // Winning is passed on only for the current scene's overlay.
    if (this == g_pCurrentScene && m_pPuzzle)
        m_pPuzzle->Win();
}

// The node's event keyed by the overlay's name is copied out when one exists; otherwise out is
// left empty.
bool CScene::HasPuzzleEvent(char* out, size_t outSize) {
    char script[1024];
    if (m_pPuzzle && g_pNodeInfo && g_pNodeInfo->GetNodeEvent(m_pPuzzle->GetName(), script)) {
        if (out && outSize)
            std::snprintf(out, outSize, "%s", script);
        return true;
    }
    if (out && outSize)
        out[0] = 0;
    return false;
}
