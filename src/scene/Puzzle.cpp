/*
 * Implements the base overlay: it owns one object, runs a short timed win effect and records a
 * solve in the node data, the event loop and the saved state. Init stores the owner scene and name
 * and looks up the puzzle number. Win and WinRestoredBoard both set the solved flag once and end
 * in EndPlay, which resets the skip meter and clears the saved block. The win effect runs
 * StartWinEffect, then UpdateWinEffect from Update while the owner scene is current, and finally
 * FinishWinEffect, which drops the owned object and reports the "win" event done.
 */
#include "scene/Puzzle.h"

#include "core/EventLoop.h"
#include "core/NodeInfo.h"
#include "core/ProfileRecord.h"
#include "core/State.h"
#include "platform/AudioManager.h"
#include "scene/Obj.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {
const char kWinSound[] = "sounds\\puzzle_win.ogg";

void PlayWinSound() {
    if (g_pAudioManager)
        g_pAudioManager->Play(kWinSound, AUDIO_CHANNEL_EFFECTS, false, false, false, 0.0f);
}
} // namespace

CPuzzle::CPuzzle() = default;

CPuzzle::~CPuzzle() {
    delete m_pOwnedObject;
}

void CPuzzle::SetOwnedObject(CObj* object) {
    // Passing the pointer already held must not delete it, or the stored pointer would dangle.
    if (object == m_pOwnedObject)
        return;
    delete m_pOwnedObject;
    m_pOwnedObject = object;
}

CPuzzle* CPuzzle::GetOverlayBelow() const {
    CScene* below = g_pSceneManager ? g_pSceneManager->GetSceneBelow(m_pOwnerScene) : nullptr;
    return below ? below->GetPuzzle() : nullptr;
}

void CPuzzle::Update(float seconds) {
    // A scene that is not current keeps its win timer frozen until it is current again.
    if (m_pOwnerScene && m_pOwnerScene == g_pCurrentScene && m_nWinState != 0)
        UpdateWinEffect(seconds);
}

// The base win effect draws nothing; overlays that show one override this.
void CPuzzle::RenderTop() {}

void CPuzzle::ReleaseDeviceObjects() {
    if (m_pOwnedObject)
        m_pOwnedObject->ReleaseDeviceObjects();
}

void CPuzzle::RestoreDeviceObjects() {
    if (m_pOwnedObject)
        m_pOwnedObject->RestoreDeviceObjects();
}

void CPuzzle::OnCommand(const char* command, const char* /*argument*/) {
    if (command && strcasecmp(command, "win") == 0)
        StartWinEffect();
}

bool CPuzzle::TestCondition(const char* keyword, const char* /*argument*/) {
    if (keyword && strcasecmp(keyword, "cursor") == 0)
        return !HidesCursorLabel();
    return false;
}

void CPuzzle::Init(const char* name, CScene* scene) {
    m_pOwnerScene = scene;
    // Names longer than 31 characters are truncated, and a null name becomes empty.
    std::snprintf(m_szName, sizeof m_szName, "%s", name ? name : "");
    m_nPuzzleNumber = kNoPuzzleNumber;
    if (!g_pNodeInfo)
        return;
    std::string number;
    if (!g_pNodeInfo->GetNodePuzzle(m_szName, nullptr, nullptr, &number, nullptr))
        return;
    const int value = std::atoi(number.c_str());
    // Only values in 0 to kPuzzleBlocks - 1 name a block; for example "-3" keeps kNoPuzzleNumber.
    if (value >= 0 && value < ::kPuzzleBlocks)
        m_nPuzzleNumber = static_cast<int16_t>(value);
}

// Once solved, a puzzle stays won: a skip after the win, or a board played back into its winning
// arrangement, must not play the win, run the node event and empty the skip meter a second time.
void CPuzzle::Win() {
    if (m_bSolved)
        return;
    // The flag is set before the sound and node script run, so a win triggered again from that
    // script returns at once.
    m_bSolved = 1;
    PlayWinSound();
    if (g_pNodeInfo) {
        g_pNodeInfo->SetNodeTag(m_szName, 1);
        char script[1024];
        if (g_pNodeInfo->GetNodeEvent(m_szName, script) && g_pEventLoop)
            g_pEventLoop->RunScript(script, nullptr);
    }
    EndPlay();
}

void CPuzzle::WinRestoredBoard() {
    if (m_bSolved)
        return;
    // Without node info, or with a tag of 0 or less, the win was never recorded, so the full Win
    // runs.
    if (!g_pNodeInfo || g_pNodeInfo->GetNodeTag(m_szName) <= 0) {
        Win();
        return;
    }
    m_bSolved = 1;
    EndPlay();
}

// A won puzzle has nothing left to skip and keeps no block.
void CPuzzle::EndPlay() {
    if (g_pEventLoop)
        g_pEventLoop->RunScript("skip reset", nullptr);
    if (g_pState && m_nPuzzleNumber != kNoPuzzleNumber)
        g_pState->ClearPuzzleState(m_nPuzzleNumber);
}

void CPuzzle::StartWinEffect() {
    PlayWinSound();
    m_nWinState = 1;
    m_fWinTimer = 0;
}

void CPuzzle::UpdateWinEffect(float seconds) {
    if (m_nWinState != 1)
        return;
    m_fWinTimer += seconds;
    // For example, frames of 0.2 s reach 0.6 on the third update, and that update finishes the
    // effect.
    if (m_fWinTimer >= kWinEffectSeconds)
        FinishWinEffect();
}

void CPuzzle::FinishWinEffect() {
    m_nWinState = 0;
    SetOwnedObject(nullptr);
    if (g_pEventLoop)
        g_pEventLoop->EventDone("win", nullptr);
}
