#include "game/AppPuzzleClock.h"

#include "core/ViewLayers.h"
#include "game/AppPuzzle.h"
#include "platform/GameWindow.h"
#include "scene/Obj.h"
#include "scene/Scene.h"
#include "sys/Window.h"
#include "ui/Inventory.h"

#include <cmath>

namespace {

const char kClickSound[] = "sounds\\clockclick.ogg";
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kDegreesPerRadian = 57.295776f;
constexpr float kGrabDegrees = 20;
constexpr float kAlarmDegrees = -30;
constexpr float kAlarmRadians = -0.5235988f;
constexpr int kWinToleranceDegrees = 5;

void CaptureMouse(bool capture) {
    if (g_hWnd)
        g_hWnd->CaptureMouse(capture);
}

// The difference of two angles in degrees, taken the short way round the dial: -180 to 180. A hand and a
// mouse on either side of six o'clock, at 175 and -170, lie 15 degrees apart.
float WrappedDifference(float a, float b) {
    float difference = std::fmod(a - b, 360.0f);
    if (difference > 180.0f)
        difference -= 360.0f;
    else if (difference < -180.0f)
        difference += 360.0f;
    return difference;
}

} // namespace

CAppPuzzleClock::CAppPuzzleClock() {
    m_bSkipExcluded = 1;
    m_pHand = FindCurrentSceneObject("alarm_set");
    if (m_pHand) {
        m_pHand->m_vPivot[0].x = static_cast<float>(m_pHand->m_nWidth / 2);
        m_pHand->m_vPivot[0].y = static_cast<float>(m_pHand->m_nHeight / 2);
        m_pHand->m_vRot[0].z = 0;
    }
}

// The scene can close while the hand is held (a script changes the scene, the player quits): the mouse
// must not stay captured by a game that is gone.
CAppPuzzleClock::~CAppPuzzleClock() {
    if (m_nDragging)
        CaptureMouse(false);
}

void CAppPuzzleClock::Init(const char* name, CScene* scene) {
    CPuzzle::Init(name, scene);
    if (!m_pHand)
        RefusePuzzleScene(*this, "the scene has no alarm hand");
    // The bar's skip button follows the skip-excluded flag at once.
    if (g_pInventory && g_pInventory->m_pBarScene)
        g_pInventory->m_pBarScene->RefreshObjects();
}

float CAppPuzzleClock::HandAngleAt(float x, float y) {
    const int dx = kCentreX - static_cast<int>(x);
    const int dy = kCentreY - static_cast<int>(y);
    float heading = 0;
    if (dx > 0)
        heading = kHalfPi - std::atan(static_cast<float>(dy) / static_cast<float>(dx));
    else if (dx < 0)
        heading = -std::atan(static_cast<float>(dy) / static_cast<float>(dx)) - kHalfPi;
    else
        heading = dy < 0 ? kPi : 0.0f;
    return -heading;
}

bool CAppPuzzleClock::IsSkipBlocked() {
    return PuzzleConditionHolds("!used gear2") || PuzzleConditionHolds("tag alarm_set");
}

void CAppPuzzleClock::OnClick(int16_t x, int16_t y) {
    CPuzzle::OnClick(x, y);
    if (!m_pHand || IsSkipBlocked() || m_nDragging)
        return;
    TryGrab();
}

void CAppPuzzleClock::TryGrab() {
    // The mouse, not the click's point: the click may come from a layer with an offset.
    const float mouse = HandAngleAt(g_MouseX, g_MouseY) * kDegreesPerRadian;
    if (std::abs(std::trunc(WrappedDifference(mouse, m_fAngle))) > kGrabDegrees)
        return;
    m_nDragging = 1;
    PlayPuzzleSound(kClickSound);
    // The release must arrive even when the button goes up outside the window.
    CaptureMouse(true);
}

void CAppPuzzleClock::Update(float seconds) {
    CPuzzle::Update(seconds);
    if (m_nDragging && m_pHand)
        m_pHand->m_vRot[0].z = HandAngleAt(g_MouseX, g_MouseY);
}

void CAppPuzzleClock::OnMouseUp(int16_t x, int16_t y) {
    CPuzzle::OnMouseUp(x, y);
    if (m_nDragging)
        ReleaseHand();
}

void CAppPuzzleClock::ReleaseHand() {
    m_nDragging = 0;
    PlayPuzzleSound(kClickSound);
    CaptureMouse(false);
    m_fAngle = m_pHand->m_vRot[0].z * kDegreesPerRadian;
    if (std::abs(static_cast<int>(m_fAngle - kAlarmDegrees)) < kWinToleranceDegrees)
        Win();
}

void CAppPuzzleClock::Win() {
    m_fAngle = kAlarmDegrees;
    if (m_pHand)
        m_pHand->m_vRot[0].z = kAlarmRadians;
    CPuzzle::Win();
}

void CAppPuzzleClock::OnCommand(const char* command, const char* argument) {
    CPuzzle::OnCommand(command, argument);
}

void CAppPuzzleClock::Render() {
    CPuzzle::Render();
}
