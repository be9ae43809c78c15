// The input half of the interface layer: the handlers the window's event routing calls, the input
// gate and the close-up rule.
#include "ui/Interface.h"

#include "core/DebugLog.h"
#include "core/EventLoop.h"
#include "core/MathUtil.h"
#include "core/StringUtil.h"
#include "core/ViewLayers.h"
#include "platform/AudioManager.h"
#include "scene/Obj.h"
#include "scene/Puzzle.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "ui/Dialogue.h"
#include "ui/Inventory.h"
#include "ui/Tutorial.h"

#include <cstring>

bool g_bDragging = false;

namespace {

constexpr float kScreenWidth = 1366.0f;
constexpr float kScreenHeight = 768.0f;
// Script lines the game writes stay far below this; a longer action is cut, never overrun.
constexpr size_t kActionSize = 2048;

struct LayerPoint {
    int16_t x = 0;
    int16_t y = 0;
};

// The event's own position seen through a layer, with the same arithmetic as UpdateMouseLayers, so a
// handler never works with a layer position older than its event.
LayerPoint ToLayer(int layer, uint16_t x, uint16_t y) {
    const float scale = g_ViewScale[layer] != 0 ? g_ViewScale[layer] : 1.0f;
    return {int16_t(int((x + g_ViewOffsetX[layer]) / scale)),
            int16_t(int((y + g_ViewOffsetY[layer]) / scale))};
}

int SceneLayer() {
    if (g_pCurrentScene && g_pCurrentScene->FindObject("_border", 0, 0))
        return VIEW_LAYER_CLOSEUP;
    return VIEW_LAYER_SCENE;
}

CPuzzle* CurrentPuzzle() {
    return g_pCurrentScene ? g_pCurrentScene->GetPuzzle() : nullptr;
}

bool ShowsBar() {
    return g_pCurrentScene && g_pCurrentScene->ShowsInventory();
}

void DropHeldItem() {
    if (g_pInventory)
        g_pInventory->DropHeldItem();
    g_bDragging = false;
}

void RunOnMainLoop(const char* line, CObj* thisObject) {
    if (g_pEventLoop)
        g_pEventLoop->RunScript(line, thisObject);
}

void ClearSceneHint() {
    if (g_pCurrentScene)
        g_pCurrentScene->ClearHint();
}

bool TutorialShowsTips() {
    return g_pTutorial && g_pTutorial->IsShowingTips();
}

// A tip on screen has its own gate; a conversation holds the player's input unless it waits in text mode.
bool BoxesLetInputThrough() {
    if (g_pTutorial && g_pTutorial->IsActive() && !g_pTutorial->IsInputAllowed())
        return false;
    if (g_pDialogue && g_pDialogue->IsActive() && !g_pDialogue->WaitsInTextMode())
        return false;
    return true;
}

} // namespace

// The boxes are asked themselves: a conversation or a tip that a dialogue line's script started reports to
// that line's interpreter, so the main one may be idle while it is on screen.
bool CInterface::IsInputAllowed() const {
    if (!g_pCurrentScene || m_nFadeMode != 0)
        return false;
    if (g_pCurrentScene->IsFadingIn() || g_pCurrentScene->IsFadingOut())
        return false;
    if (g_pEventLoop && g_pEventLoop->IsBusy() && !g_pEventLoop->IsWaitingForUser())
        return false;
    return BoxesLetInputThrough();
}

bool CInterface::OnLButtonDown(uint16_t x, uint16_t y) {
    const LayerPoint scenePoint = ToLayer(SceneLayer(), x, y);
    const LayerPoint barPoint = ToLayer(VIEW_LAYER_INVENTORY, x, y);
    ClearSceneHint();
    if (!IsInputAllowed())
        return false;
    // A held item is used by the click that follows; a drag offered here would use it a second time.
    if (ShowsBar() && HoldsItem())
        return false;
    bool dragging = false;
    if (ShowsBar() && g_pInventory && g_pInventory->HitTest(barPoint.x, barPoint.y))
        dragging = g_pInventory->OnBeginDrag(barPoint.x, barPoint.y);
    else if (CPuzzle* puzzle = CurrentPuzzle())
        dragging = puzzle->OnBeginDrag(scenePoint.x, scenePoint.y);
    if (dragging && g_pEventLoop)
        g_pEventLoop->OnMouseDown(barPoint.x, barPoint.y);
    return dragging;
}

void CInterface::OnDragMove(uint16_t x, uint16_t y) {
    const LayerPoint barPoint = ToLayer(VIEW_LAYER_INVENTORY, x, y);
    if (g_pInventory)
        g_pInventory->OnDragMove(barPoint.x, barPoint.y);
    if (CPuzzle* puzzle = CurrentPuzzle()) {
        const LayerPoint scenePoint = ToLayer(SceneLayer(), x, y);
        puzzle->OnDragMove(scenePoint.x, scenePoint.y);
    }
}

bool CInterface::OnDrop(uint16_t x, uint16_t y) {
    const LayerPoint scenePoint = ToLayer(SceneLayer(), x, y);
    const LayerPoint barPoint = ToLayer(VIEW_LAYER_INVENTORY, x, y);
    if (!IsInputAllowed())
        return false;
    m_pHovered =
        g_pCurrentScene ? g_pCurrentScene->PickObject(scenePoint.x, scenePoint.y, 0, 0, false) : nullptr;
    if (ShowsBar() && HoldsItem()) {
        // The use took the press: a click must not follow and use the item again.
        UseHeldItem();
        return true;
    }
    const bool barDropped = g_pInventory && g_pInventory->OnDrop(barPoint.x, barPoint.y);
    CPuzzle* puzzle = CurrentPuzzle();
    const bool puzzleDropped = puzzle && puzzle->OnDrop(scenePoint.x, scenePoint.y);
    return barDropped || puzzleDropped;
}

bool CInterface::UseHeldItem() {
    if (!m_pHovered) {
        DropHeldItem();
        return true;
    }
    char action[kActionSize];
    if (m_pHovered->GetAction(action, sizeof action, true, false, false)) {
        std::string probe = action; // the search lower-cases both strings in place
        char use[] = "use ";
        if (g_pAudioManager && StrStrNoCase(probe.data(), use))
            g_pAudioManager->Play("sounds\\inv_use.ogg", AUDIO_CHANNEL_EFFECTS, false, false, false, 0.0f);
        // Appended: the script's "use" consumes the item, so it stays held until then.
        RunOnMainLoop(action, m_pHovered);
        return false;
    }
    if (m_pHovered->HasAction(true))
        RunOnMainLoop("conv inv_usewrong rand 4", nullptr);
    DropHeldItem();
    return true;
}

void CInterface::OnClick(uint16_t x, uint16_t y) {
    const LayerPoint scenePoint = ToLayer(SceneLayer(), x, y);
    const LayerPoint barPoint = ToLayer(VIEW_LAYER_INVENTORY, x, y);
    ClearSceneHint();
    // The gate is read before the interpreter hears the click: a click that ends a click-wait or a
    // dialogue line is spent there, even when the gate opens behind it. A closed gate still lets a
    // movie, a dialogue line or a click-wait react.
    const bool allowed = IsInputAllowed();
    if (g_pEventLoop)
        g_pEventLoop->OnMouseDown(int16_t(x), int16_t(y));
    if (!allowed)
        return;
    if (ShowsBar() && g_pInventory && g_pInventory->OnMouseDown(barPoint.x, barPoint.y, g_pCurrentScene))
        return;
    m_pHovered =
        g_pCurrentScene ? g_pCurrentScene->PickObject(scenePoint.x, scenePoint.y, 0, 0, false) : nullptr;
    bool handled = false;
    CPuzzle* puzzle = CurrentPuzzle();
    if (ShowsBar() && HoldsItem()) {
        UseHeldItem();
        handled = true;
    } else if (m_pHovered && (!puzzle || !puzzle->IsDragging())) {
        handled = RunObjectAction(m_pHovered);
    }
    if (handled)
        return;
    if (puzzle)
        puzzle->OnClick(scenePoint.x, scenePoint.y);
    CloseCloseUpBeside(scenePoint.x, scenePoint.y);
}

bool CInterface::RunObjectAction(CObj* object) {
    char action[kActionSize];
    object->GetAction(action, sizeof action, false, false, false);
    if (!action[0]) {
        object->OnClick(); // an animation replays, a keyframe object restarts
        return false;
    }
    if (object->GetTag() == ObjTag::HotSpot)
        object->OnClick(); // its click sound comes before the script
    if (g_pEventLoop) {
        g_pEventLoop->ClearEvents();
        g_pEventLoop->RunScript(action, object);
    }
    DebugLog("add %s", action);
    return true;
}

void CInterface::CloseCloseUpBeside(int16_t x, int16_t y) {
    CScene* scene = g_pCurrentScene;
    if (!scene || scene->GetDepth() <= 0)
        return;
    if (!scene->ShowsInventory() && !scene->FindObjectByLabel("closeup_close", 0))
        return;
    CObj* back = scene->FindObject("_back", 0, 0);
    if (!back || back->m_nWidth == int(kScreenWidth) || back->m_nHeight == int(kScreenHeight))
        return;
    // The picture's place comes from the data: held, so that its size added to it stays an int.
    const RECT place =
        HeldRect(RECT{TruncateTo<int32_t>(back->m_vPos.x), TruncateTo<int32_t>(back->m_vPos.y), 0, 0});
    RECT backRect;
    SetRect(&backRect, place.left, place.top, place.left + back->m_nWidth, place.top + back->m_nHeight);
    if (PtInRect(&backRect, POINT{x, y}))
        return;
    CObj* border = scene->FindObject("_border", 0, 0);
    if (!border || border->HitTestImage(x, y, true, false))
        return;
    char script[kActionSize];
    if (!border->GetAction(script, sizeof script, false, false, false)) {
        CObj* closer = scene->FindObjectByLabel("closeup_close", 0);
        if (!closer || !closer->GetAction(script, sizeof script, false, false, false))
            CopyBounded(script, sizeof script, "scene close");
    }
    RunOnMainLoop(script, nullptr);
}

void CInterface::OnLButtonUp(uint16_t x, uint16_t y) {
    if (CPuzzle* puzzle = CurrentPuzzle()) {
        const LayerPoint scenePoint = ToLayer(SceneLayer(), x, y);
        puzzle->OnMouseUp(scenePoint.x, scenePoint.y);
    }
}

void CInterface::OnRButtonDown(uint16_t x, uint16_t y) {
    if (!IsInputAllowed() && !TutorialShowsTips())
        return;
    if (CPuzzle* puzzle = CurrentPuzzle()) {
        const LayerPoint scenePoint = ToLayer(SceneLayer(), x, y);
        puzzle->OnRightClick(scenePoint.x, scenePoint.y);
    }
}

void CInterface::OnRButtonUp(uint16_t, uint16_t) {}

void CInterface::OnKeyUp(uint8_t key) {
    if (CPuzzle* puzzle = CurrentPuzzle())
        puzzle->OnKeyUp(key);
}

void CInterface::OnChar(uint8_t ch) {
    if (CPuzzle* puzzle = CurrentPuzzle())
        puzzle->OnChar(ch);
    if (g_pEventLoop)
        g_pEventLoop->OnChar(ch);
    const bool open = IsNotFading() && IsInputAllowed();
    if ((open || TutorialShowsTips()) && g_pInventory)
        g_pInventory->OnChar(ch);
}
