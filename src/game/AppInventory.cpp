#include "game/AppInventory.h"

#include "core/Conditions.h"
#include "core/DebugLog.h"
#include "core/EventLoop.h"
#include "core/FileCache.h"
#include "core/MathUtil.h"
#include "core/State.h"
#include "core/StringUtil.h"
#include "core/ViewLayers.h"
#include "platform/AudioManager.h"
#include "platform/RenderDevice.h"
#include "scene/Obj.h"
#include "scene/ObjParticles.h"
#include "scene/ObjSprite.h"
#include "scene/Puzzle.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "ui/Dialogue.h"
#include "ui/Interface.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kBarSceneFile = "interface\\uibar.kvi";
constexpr const char* kTakeSound = "sounds\\inv_take.ogg";
constexpr const char* kPenaltySound = "sounds\\demon_short.ogg";
constexpr const char* kToTheMainMenu = "scene change menu_main";
constexpr int kEscapeKey = 27;

// Consumption lasts a third of a second.
constexpr float kConsumeRate = 3.0f;
constexpr float kFlightStartProgress = 0.25f;
constexpr float kFlightToMiddleRate = 0.45f;
constexpr float kWaitingProgress = 99.0f;
constexpr float kLandingProgress = 0.5f;
// The miss penalty counts down from 90 and drains the hint meter at the same pace.
constexpr float kPenaltyRate = 10.0f;

// Item icons are 256 by 260 pictures; in the bar they are drawn at a fifth of that, centred on the place.
constexpr int16_t kIconOffsetX = (256 - CAppInventory::kSlotWidth) / 2;
constexpr int16_t kIconOffsetY = (260 - CAppInventory::kSlotHeight) / 2;
constexpr int16_t kAltIconOffsetX = 12;
constexpr int16_t kAltIconOffsetY = 7;
constexpr float kAltIconScale = 0.95f;

constexpr RECT kGaugeClip{922, 675, 1003, 758};
constexpr int kGaugeHeight = 83;
constexpr float kHandleEmptyDegrees = -225.0f;
constexpr float kHandleFullScale = 1.1f;

constexpr size_t kActionSize = 2048;

CObjSprite* NewSprite(const char* path) {
    auto* sprite = new CObjSprite();
    sprite->Load(path);
    return sprite;
}

bool SceneNameContains(const CScene* scene, const char* part, bool ignoreCase) {
    if (!scene)
        return false;
    if (!ignoreCase)
        return std::strstr(scene->GetPath(), part) != nullptr;
    char path[256];
    char pattern[64];
    CopyBounded(path, sizeof path, scene->GetPath());
    CopyBounded(pattern, sizeof pattern, part);
    return StrStrNoCase(path, pattern) != nullptr;
}

// The take effects are particle systems in the game's data; an object file that holds anything else gives
// no effect.
CObjParticles* AsParticles(CObj* object) {
    return object && object->GetTag() == ObjTag::Particles ? static_cast<CObjParticles*>(object) : nullptr;
}

CPuzzle* PuzzleOf(const CScene* scene) {
    return scene ? scene->GetPuzzle() : nullptr;
}

bool IsDragging(const CScene* scene) {
    CPuzzle* puzzle = PuzzleOf(scene);
    return puzzle && puzzle->IsDragging();
}

bool InputAllowed() {
    return !g_pInterface || g_pInterface->IsInputAllowed();
}

void PlayEffect(const char* name) {
    if (g_pAudioManager)
        g_pAudioManager->Play(name, AUDIO_CHANNEL_EFFECTS, false, false, false, 0.0f);
}

} // namespace

CAppInventory::CAppInventory() {
    if (g_pState) {
        const ProfileRecord& profile = g_pState->GetCurrentProfile();
        m_fHintCharge = std::min(float(profile.hintCharge), kFullCharge);
        m_fSkipCharge = std::min(float(profile.skipCharge), kFullCharge);
    }
    m_pBarScene = new CScene();
    if (!m_pBarScene->Load(kBarSceneFile)) {
        // Items and meters still work; nothing is drawn and no click lands on the bar. A game whose packs
        // hold no bar plays without one; a bar file they hold but cannot give is damage the player hears of.
        if (g_pFileCache && g_pFileCache->FileExists(kBarSceneFile))
            CScene::TellUnreadable(kBarSceneFile, "Without the bar, Escape leads back to the main menu.");
        else
            DebugLog("inventory bar: %s is not in the packs, no bar is shown", kBarSceneFile);
        delete m_pBarScene;
        m_pBarScene = nullptr;
        return;
    }
    SetUpBarScene();
}

// The bar's menu button is the way from the rooms to the main menu. Without the bar's scene, Escape takes its
// place wherever the bar would show.
void CAppInventory::OnChar(int key) {
    if (key != kEscapeKey || m_pBarScene || !g_pCurrentScene || !g_pCurrentScene->ShowsInventory() ||
        !InputAllowed() || !g_pEventLoop)
        return;
    g_pEventLoop->RunScript(kToTheMainMenu, nullptr);
}

int CAppInventory::GetBackgroundHeight() const {
    return m_pBarSprite ? int(m_pBarSprite->m_nHeight) : -1;
}

void CAppInventory::SetUpBarScene() {
    m_pBarSprite = m_pBarScene->FindObject("uibar.png");
    m_pWaterBarSprite = m_pBarScene->FindObject("uibar_water.png");
    m_pTooltipBack = NewSprite("interface\\cur_back1.png");
    m_pGauge = NewSprite("interface\\uibar_hint_charge.png");
    m_pWheelHandle = m_pBarScene->FindObjectByLabel("wheel_handle");
    m_pUnderwaterTakeEffect = AsParticles(m_pBarScene->LoadObjects("scenes\\objects\\uw_take_item.kvo"));
    m_pOtherTakeEffect = AsParticles(m_pBarScene->LoadObjects("scenes\\objects\\fb_take_item.kvo"));
    for (CObjParticles* effect : {m_pUnderwaterTakeEffect, m_pOtherTakeEffect}) {
        if (!effect)
            continue;
        effect->Pause();
        effect->Hide();
    }
}

CAppInventory::~CAppInventory() {
    DeleteTemporaryItem();
    delete m_pTooltipBack;
    m_pTooltipBack = nullptr;
    delete m_pGauge;
    m_pGauge = nullptr;
}

// ---- Helpers ---------------------------------------------------------------------------------------

bool CAppInventory::IsInBar(const InventoryItem* item) {
    return item && item->state >= 1 && item->state <= kLastPlace;
}

bool CAppInventory::IsUnderwaterScene(const CScene* scene) {
    return SceneNameContains(scene, "uw", true);
}

int CAppInventory::CountBarItems() const {
    int count = 0;
    for (const InventoryItem* item : m_items)
        if (IsInBar(item) && item != m_pConsumedItem)
            ++count;
    return count;
}

bool CAppInventory::IsInHog() const {
    CScene* top = g_pSceneManager ? g_pSceneManager->GetTopActiveScene() : nullptr;
    CPuzzle* puzzle = PuzzleOf(top);
    return puzzle && puzzle->IsHiddenObjectGame();
}

bool CAppInventory::IsJournalOpen() const {
    return SceneNameContains(m_pCurrentScene, "journal_base", false);
}

// A solved puzzle has nothing left to skip: its scene is an ordinary one to the bar, with the hint lamp.
bool CAppInventory::IsPuzzleScene(const CScene* scene) {
    CPuzzle* puzzle = PuzzleOf(scene);
    return puzzle && !puzzle->IsHiddenObjectGame() && !puzzle->IsSkipExcluded() && !puzzle->IsSolved();
}

// The item being used up cannot be picked up again while it fades.
InventoryItem* CAppInventory::ItemAt(int16_t x, int16_t y) {
    if (m_pHeldItem || IsInHog())
        return nullptr;
    for (int i = 0; i < kVisibleSlots; ++i) {
        const int16_t left = int16_t(kSlotLeft + kSlotPitch * i);
        const RECT slot{left, m_nBarTop, left + m_nSlotWidth, m_nBarTop + m_nSlotHeight};
        if (!PtInRect(&slot, POINT{x, y}))
            continue;
        const int place = m_nFirstVisibleSlot + 1 + i;
        for (InventoryItem* item : m_items)
            if (item->state == place && IsInBar(item))
                return item == m_pConsumedItem ? nullptr : item;
        return nullptr;
    }
    return nullptr;
}

bool CAppInventory::HitBar(int16_t x, int16_t y) {
    if (IsInHog() && PtInRect(&m_rcBar, POINT{x, y}))
        return false;
    return (m_pBarSprite && m_pBarSprite->HitTest(x, y, true)) ||
           (m_pWaterBarSprite && m_pWaterBarSprite->HitTest(x, y, true));
}

// Place 99 means used up, so a bar already holding 98 items shares its last place with the new one.
int16_t CAppInventory::NewItemPlace() const {
    const int place = 1 + CountBarItems();
    if (place <= kLastPlace)
        return int16_t(place);
    DebugLog("WARNING - Inventory bar is full");
    return kLastPlace;
}

void CAppInventory::CloseSlotGap(int16_t place) {
    ClosePlace(place);
}

void CAppInventory::RefreshBar() {
    m_nShownScrollButtons = ScrollButtons();
    if (m_pBarScene)
        m_pBarScene->RefreshObjects();
}

bool CAppInventory::CanScrollLeft() const {
    return m_nFirstVisibleSlot > 0;
}

bool CAppInventory::CanScrollRight() const {
    const int count = CountBarItems();
    return count > kVisibleSlots && count - m_nFirstVisibleSlot > kVisibleSlots;
}

int CAppInventory::ScrollButtons() const {
    return (CanScrollLeft() ? 1 : 0) | (CanScrollRight() ? 2 : 0);
}

void CAppInventory::FollowScrollButtons() {
    if (ScrollButtons() != m_nShownScrollButtons)
        RefreshBar();
}

void CAppInventory::SaveAndRefresh() {
    if (g_pState)
        g_pState->SaveProfile();
    RefreshBar();
}

// ---- Using up --------------------------------------------------------------------------------------

void CAppInventory::FinishConsumption() {
    InventoryItem* item = m_pConsumedItem;
    m_pConsumedItem = nullptr;
    m_fConsumeFade = 0;
    if (!item)
        return;
    delete item->icon;
    item->icon = nullptr;
    // Only an item in the bar leaves a gap; closing one for an item never taken would take a place
    // from every item in the bar.
    if (IsInBar(item))
        CloseSlotGap(item->state);
    item->state = kUsedUp;
    SaveItem(item);
    if (m_pHeldItem == item)
        m_pHeldItem = nullptr;
    PullViewBack();
}

// One place fewer in the bar: a view that now ends past the last item moves left by one.
void CAppInventory::PullViewBack() {
    if (m_nFirstVisibleSlot > 0 && CountBarItems() - kVisibleSlots < m_nFirstVisibleSlot)
        --m_nFirstVisibleSlot;
}

void CAppInventory::FinishPendingConsumption() {
    if (m_pConsumedItem && m_fConsumeFade > 0)
        FinishConsumption();
}

void CAppInventory::UseItem(const char* name) {
    FinishPendingConsumption();
    InventoryItem* item = nullptr;
    if (!name || !name[0] || EqualNoCase(name, "this"))
        item = m_pHeldItem;
    else
        item = FindItem(name);
    if (!item)
        return;
    if (item == m_pHeldItem)
        m_pHeldItem = nullptr;
    m_pConsumedItem = item;
    m_fConsumeFade = 1.0f;
    // The profile holds the use as finished from now on, while the item fades out of its place: a save
    // during the fade, or a quit, must not bring it back.
    if (IsInBar(item))
        SaveClosedPlace(item->state);
    SaveItem(item, kUsedUp);
}

// A fade under way ends first, as for a take or a use: the profile holds that use as finished, and the
// places written here must follow from it. The place the item leaves is closed at once, so a scrolled view
// may now end past the last item.
void CAppInventory::UnuseItem(const char* name) {
    FinishPendingConsumption();
    CInventory::UnuseItem(name);
    PullViewBack();
}

void CAppInventory::OnNodeLoaded() {
    CInventory::OnNodeLoaded();
    m_nFirstVisibleSlot = 0;
    FollowScrollButtons();
}

// ---- Taking ----------------------------------------------------------------------------------------

void CAppInventory::DeleteTemporaryItem() {
    if (!m_pTemporaryItem)
        return;
    if (m_pFlightItem == m_pTemporaryItem)
        m_pFlightItem = nullptr;
    DeleteItem(m_pTemporaryItem);
    m_pTemporaryItem = nullptr;
}

// A script waiting for the flight it started would wait for ever once another flight takes its place:
// a listener other than the new one hears "take" now.
void CAppInventory::AbandonFlight(CEventLoop* nextListener) {
    if (m_nFlightState == FlightNone && !m_pFlightItem)
        return;
    CEventLoop* listener = m_pFlightListener;
    m_pFlightListener = nullptr;
    if (m_pFlightItem && m_pFlightItem != m_pTemporaryItem) {
        delete m_pFlightItem->partIcon;
        m_pFlightItem->partIcon = nullptr;
    }
    DeleteTemporaryItem();
    m_pFlightItem = nullptr;
    m_nFlightState = FlightNone;
    m_fFlightProgress = 0;
    if (listener && listener != nextListener)
        listener->EventDone("take", nullptr);
}

void CAppInventory::StartFlight(InventoryItem* item, CEventLoop* listener, Point start, Point middle,
                                Point end) {
    m_pFlightItem = item;
    m_fFlightProgress = kFlightStartProgress;
    m_nFlightState = FlightToMiddle;
    m_pFlightListener = listener;
    m_FlightStart = start;
    m_FlightMiddle = middle;
    m_FlightEnd = end;
}

void CAppInventory::StartTakeEffect(int16_t x, int16_t y) {
    CObjParticles* effect =
        TestCondition("underwater", nullptr) ? m_pUnderwaterTakeEffect : m_pOtherTakeEffect;
    if (!effect)
        return;
    effect->m_vPos.x = x;
    effect->m_vPos.y = y;
    effect->Reset(-1);
    effect->Show();
}

void CAppInventory::TakeItem(const char* name, CEventLoop* listener, bool show, int16_t x, int16_t y,
                             int16_t part) {
    FinishPendingConsumption();
    InventoryItem* item = FindItem(name);
    // Only a waiting "take" (one with its flight shown) listens for the landing.
    CEventLoop* waiting = show ? listener : nullptr;
    if (item) {
        // A place outside the bar (never taken, used up, or out of range in a damaged profile) makes
        // the item new to the bar.
        const int16_t slot = IsInBar(item) ? item->state : NewItemPlace();
        int16_t slotX = kSlotLeft;
        if (slot <= kVisibleSlots) {
            if (m_nFirstVisibleSlot < slot)
                slotX = int16_t(kSlotLeft + kSlotPitch * (slot - m_nFirstVisibleSlot - 1));
            else
                m_nFirstVisibleSlot = int16_t(slot - 1);
        } else {
            m_nFirstVisibleSlot = int16_t(slot - kVisibleSlots);
            slotX = int16_t(kSlotLeft + kSlotPitch * (kVisibleSlots - 1));
        }
        if (item->partCount > 1 && g_pState && !g_pState->IsTutorialOff() && g_pEventLoop) {
            char condition[] = "!tag tut_set";
            if (EvaluateConditionList(condition))
                g_pEventLoop->RunScript("tag tut_set, tutorial set", nullptr);
        }
        if (show)
            PlayEffect(kTakeSound);
        item->state = slot;
        AddPart(item, part);
        SaveItem(item);
        LoadIcons(item);
        if (show) {
            AbandonFlight(waiting);
            if (part > 0 && !item->partIcon) {
                char path[64];
                std::snprintf(path, sizeof path, "inventory\\%s_%d.png", item->name, int(part));
                item->partIcon = NewSprite(path);
            }
            StartFlight(item, waiting, {int16_t(x - 128), int16_t(y - 128)}, {555, int16_t(kBarTop / 2)},
                        {int16_t(slotX - 128 + 44), int16_t(kBarTop - 130 + 41)});
        }
    } else {
        AbandonFlight(waiting);
        m_pTemporaryItem = new InventoryItem();
        CopyBounded(m_pTemporaryItem->name, sizeof m_pTemporaryItem->name, name ? name : "");
        char path[300];
        std::snprintf(path, sizeof path, "inventory\\%s.png", name ? name : "");
        m_pTemporaryItem->icon = NewSprite(path);
        const int16_t hw = int16_t(m_pTemporaryItem->icon->m_nWidth / 2);
        const int16_t hh = int16_t(m_pTemporaryItem->icon->m_nHeight / 2);
        StartFlight(m_pTemporaryItem, waiting, {int16_t(x - hw), int16_t(y - hh)},
                    {int16_t(683 - hw), int16_t(335 - hh)}, {int16_t(250 - hw), int16_t(690 - hh)});
        if (show)
            PlayEffect(kTakeSound);
    }
    StartTakeEffect(x, y);
}

// ---- The flight ------------------------------------------------------------------------------------

void CAppInventory::UpdateTakeAnim(float dt) {
    if (!m_pFlightItem) {
        // The flight's item went with a node load: the flight ends and its script goes on.
        if (m_nFlightState != FlightNone)
            FinishTakeAnim();
        return;
    }
    switch (m_nFlightState) {
        case FlightToMiddle:
            m_fFlightProgress += kFlightToMiddleRate * dt;
            if (m_fFlightProgress >= 1.0f) {
                const bool unknown = m_pFlightItem == m_pTemporaryItem;
                m_fFlightProgress = unknown ? kWaitingProgress : 1.0f;
                m_nFlightState = unknown ? FlightWaiting : FlightToSlot;
            }
            break;
        case FlightToSlot:
            m_fFlightProgress -= dt;
            if (m_fFlightProgress <= 0) {
                m_fFlightProgress = kLandingProgress;
                m_nFlightState = FlightLanding;
            }
            break;
        case FlightLanding:
            m_fFlightProgress -= dt;
            if (m_fFlightProgress <= 0)
                FinishTakeAnim();
            break;
        default:
            break;
    }
}

void CAppInventory::FinishTakeAnim() {
    m_fFlightProgress = 0;
    m_nFlightState = FlightNone;
    if (m_pFlightItem) {
        delete m_pFlightItem->partIcon;
        m_pFlightItem->partIcon = nullptr;
    }
    DeleteTemporaryItem();
    m_pFlightItem = nullptr;
    CEventLoop* listener = m_pFlightListener;
    m_pFlightListener = nullptr;
    // A private interpreter (a dialogue line's) that has gone meanwhile left the handle empty.
    if (listener)
        listener->EventDone("take", nullptr);
}

void CAppInventory::DrawTakeAnim() {
    InventoryItem* item = m_pFlightItem;
    if (!item)
        return;
    const float p = m_fFlightProgress;
    const bool known = item != m_pTemporaryItem;
    if (m_nFlightState == FlightLanding) {
        for (CObjSprite* sprite : {item->icon, item->partIcon})
            if (sprite)
                sprite->m_vRot[0].z = 0;
        return;
    }
    CObjSprite* sprite = item->partIcon ? item->partIcon : item->icon;
    if (!sprite)
        return;
    int alpha = m_nFlightState == FlightToMiddle ? int(255 * p) : 255;
    float scale = known ? p / 2 : std::min(p, 1.0f);
    if (m_nFlightState == FlightToSlot && scale < m_fIconScale) {
        if (known)
            scale = m_fIconScale;
        else
            alpha = int(p / m_fIconScale * 255);
    }
    const float degrees = m_nFlightState == FlightToMiddle ? 360 * p : 360 * (1 - p);
    float x = m_FlightMiddle.x, y = m_FlightMiddle.y;
    if (m_nFlightState == FlightToMiddle) {
        x = m_FlightStart.x + p * (m_FlightMiddle.x - m_FlightStart.x);
        y = m_FlightStart.y + p * (m_FlightMiddle.y - m_FlightStart.y);
    } else if (m_nFlightState == FlightToSlot) {
        x = m_FlightEnd.x + p * (m_FlightMiddle.x - m_FlightEnd.x);
        y = m_FlightEnd.y + p * (m_FlightMiddle.y - m_FlightEnd.y);
    } else {
        scale = 1.0f;
    }
    for (CObjParticles* effect : {m_pUnderwaterTakeEffect, m_pOtherTakeEffect})
        if (effect && effect->IsVisible()) {
            effect->m_vPos.x = x + sprite->m_nWidth / 2;
            effect->m_vPos.y = y + sprite->m_nHeight / 2;
        }
    sprite->m_vRot[0].z = degrees * kDegToRad;
    sprite->DrawAt(x, y, 0, short(std::clamp(alpha, 0, 255)), 0, scale);
}

void CAppInventory::UpdateTakeEffects() {
    for (CObjParticles* effect : {m_pUnderwaterTakeEffect, m_pOtherTakeEffect}) {
        if (!effect || !effect->IsFinished())
            continue;
        effect->Pause();
        effect->Hide();
    }
}

// ---- Per frame -------------------------------------------------------------------------------------

bool CAppInventory::Update(float dt, CScene* scene) {
    m_pCurrentScene = scene;
    UpdateTakeEffects();
    if (m_pBarScene && g_pCurrentScene && g_pCurrentScene->ShowsInventory() && !IsDragging(g_pCurrentScene)) {
        // The bar's buttons run their scripts as objects of the current scene.
        CScene* current = g_pCurrentScene;
        g_pCurrentScene = m_pBarScene;
        m_pBarScene->Update(dt);
        g_pCurrentScene = current;
    }
    if (!scene || !scene->ShowsInventory()) {
        // Nothing of the bar is drawn here: a flight or a fade out of a place would never be seen, and the
        // "take" waiting on the flight would hold the game. Both end at once.
        if (m_nFlightState != FlightNone)
            FinishTakeAnim();
        FinishPendingConsumption();
        return false;
    }
    // A puzzle won while it is open turns the skip button into the hint lamp at once.
    const bool puzzleScene = IsPuzzleScene(m_pCurrentScene);
    if (puzzleScene != m_bPuzzleScene) {
        m_bPuzzleScene = puzzleScene;
        RefreshBar();
    }
    UpdateTakeAnim(dt);
    if (m_pConsumedItem) {
        m_fConsumeFade -= kConsumeRate * dt;
        if (m_fConsumeFade <= 0)
            FinishConsumption();
    }
    FollowScrollButtons();
    if (g_pDialogue && g_pDialogue->IsActive() && g_pDialogue->IsTalkMode())
        return false;
    UpdateMeters(dt);
    if (IsDragging(m_pCurrentScene))
        return false;
    if (!InputAllowed()) {
        m_pHoveredItem = nullptr;
        return false;
    }
    const int16_t mouseX = int16_t(int(g_MouseX));
    const int16_t mouseY = int16_t(int(g_MouseY));
    m_pHoveredItem = ItemAt(mouseX, mouseY);
    return HitBar(mouseX, mouseY);
}

bool CAppInventory::Charge(float& charge, float dt) {
    if (charge >= kFullCharge)
        return false;
    const bool casual = !g_pState || g_pState->GetMode() == 0;
    charge += casual ? dt : dt * 0.5f;
    if (charge < kFullCharge)
        return false;
    charge = kFullCharge;
    return true;
}

bool CAppInventory::SkipMeterCharges() const {
    if (!m_pCurrentScene || !m_pCurrentScene->HasPuzzleEvent(nullptr, 0))
        return false;
    CPuzzle* puzzle = PuzzleOf(m_pCurrentScene);
    return !puzzle || !puzzle->IsSkipBlocked();
}

void CAppInventory::UpdateMeters(float dt) {
    if (IsPuzzleScene(m_pCurrentScene)) {
        if (m_fSkipCharge < kFullCharge && SkipMeterCharges() && Charge(m_fSkipCharge, dt))
            SaveAndRefresh();
        return;
    }
    UpdateHintMeter(dt);
}

void CAppInventory::UpdateHintMeter(float dt) {
    if (!m_bPenaltyActive) {
        if (Charge(m_fHintCharge, dt))
            SaveAndRefresh();
        return;
    }
    const bool hadCharge = m_fHintCharge > 0;
    m_fPenaltyTimer -= kPenaltyRate * dt;
    if (m_fPenaltyTimer <= 0) {
        m_fHintCharge = 0;
        m_bPenaltyActive = false;
        if (g_pAudioManager)
            g_pAudioManager->StopByName(kPenaltySound, 0.0f);
    }
    const bool wasFull = m_fHintCharge >= kFullCharge;
    m_fHintCharge -= kPenaltyRate * dt;
    if (wasFull && m_pBarScene) {
        if (CObj* wheel = m_pBarScene->FindObject("wheel_full"))
            wheel->Hide();
        RefreshBar();
    }
    if (m_fHintCharge > 0)
        return;
    m_fHintCharge = 0;
    // An empty meter is written once, when it empties and when the penalty ends, not every frame.
    if (hadCharge || !m_bPenaltyActive)
        SaveAndRefresh();
}

// ---- Drawing ---------------------------------------------------------------------------------------

void CAppInventory::Render(CScene* scene) {
    m_pCurrentScene = scene;
    if (m_pBarScene)
        m_pBarScene->Render();
    if (!IsInHog())
        DrawSlots();
    if (scene)
        scene->GetTextManager().Draw();
    if (m_nFlightState != FlightNone)
        DrawTakeAnim();
    if (scene)
        DrawMeter();
}

void CAppInventory::DrawSlots() {
    int16_t x = kSlotLeft;
    for (int i = 0; i < kVisibleSlots; ++i, x = int16_t(x + kSlotPitch)) {
        const int place = m_nFirstVisibleSlot + 1 + i;
        if (place >= kUsedUp)
            return;
        InventoryItem* found = nullptr;
        for (InventoryItem* item : m_items)
            if (item->state == place) {
                found = item;
                break;
            }
        if (!found)
            return;
        DrawSlotItem(found, x, m_nBarTop);
    }
}

void CAppInventory::DrawSlotItem(InventoryItem* item, int16_t x, int16_t y) {
    const bool held = item == m_pHeldItem;
    const bool raised = held || item == m_pHoveredItem;
    int alpha = 255;
    if (item == m_pConsumedItem)
        alpha = m_fConsumeFade < 0.5f ? int(255 * m_fConsumeFade) : 128;
    else if (held)
        alpha = 128;
    else if (!IsComplete(item) || (item == m_pFlightItem && m_nFlightState != FlightLanding))
        alpha = 128;
    alpha = std::clamp(alpha, 0, 255);

    const bool inFlight = item == m_pFlightItem && m_nFlightState != FlightLanding;
    const bool shownDuringFlight = item->partCount > 1 && CountParts(item) > 1;
    if (!inFlight || shownDuringFlight) {
        if (item->alternateIcon)
            item->alternateIcon->DrawAt(float(x + kAltIconOffsetX), float(y + kAltIconOffsetY), 0,
                                        short(alpha), 0, raised ? 1.0f : kAltIconScale);
        else if (item->icon)
            item->icon->DrawAt(float(x - kIconOffsetX), float(y - kIconOffsetY), 0, short(alpha), 0,
                               raised ? m_fHoverIconScale : m_fIconScale);
    }
    if (raised)
        DrawTooltip(item, x, y);
}

void CAppInventory::DrawTooltip(InventoryItem* item, int16_t x, int16_t y) {
    char text[512];
    if (item->partCount > 1 && !IsComplete(item))
        std::snprintf(text, sizeof text, "%s (%d/%d)", item->text.c_str(), int(CountParts(item)),
                      int(item->partCount));
    else
        CopyBounded(text, sizeof text, item->text);
    if (!text[0] || !m_pCurrentScene)
        return;
    const short alpha = item == m_pHeldItem ? 128 : 255;
    ::DrawTooltip(m_pCurrentScene->GetTextManager(), m_pTooltipBack,
                  RECT{x + m_nSlotWidth - 30, y - 20, x + 500, y + 10}, text, TooltipTextWidth(text), alpha);
}

void CAppInventory::DrawMeter() {
    const bool skipMeter = IsPuzzleScene(m_pCurrentScene);
    const float charge = skipMeter ? m_fSkipCharge : m_fHintCharge;
    if (m_pWheelHandle) {
        m_pWheelHandle->m_vRot[0].z = MapRange(0, charge, kFullCharge, kHandleEmptyDegrees, 0) * kDegToRad;
        m_pWheelHandle->m_vScale[0].x = MapRange(0, charge, kFullCharge, 1.0f, kHandleFullScale);
    }
    // The gauge's place (x 922 to 1003) is a column of the find list's panel. Where the bar shows its slots
    // instead, that place lies across the seventh and the eighth, so there the meter shows on the button's
    // handle alone: only the hint meter of a hidden-object game fills the gauge.
    if (charge >= kFullCharge || !m_pGauge || !IsInHog())
        return;
    // The gauge fills from the bottom; a full meter is shown by the bar scene's own objects.
    RECT clip = kGaugeClip;
    clip.top = kGaugeClip.bottom - int(std::max(charge, 0.0f) / kFullCharge * kGaugeHeight);
    SetClipRect(clip);
    m_pGauge->DrawAt(float(kGaugeClip.left), float(kGaugeClip.top), 0, -1, 0, 0);
    ResetClipRect();
}

// ---- Device ----------------------------------------------------------------------------------------

void CAppInventory::OnLostDevice() {
    CInventory::OnLostDevice();
    for (CObjSprite* sprite : {m_pTemporaryItem ? m_pTemporaryItem->icon : nullptr, m_pTooltipBack, m_pGauge})
        if (sprite)
            sprite->ReleaseDeviceObjects();
}

void CAppInventory::OnResetDevice() {
    CInventory::OnResetDevice();
    for (CObjSprite* sprite : {m_pTemporaryItem ? m_pTemporaryItem->icon : nullptr, m_pTooltipBack, m_pGauge})
        if (sprite)
            sprite->RestoreDeviceObjects();
}

// ---- Input -----------------------------------------------------------------------------------------

bool CAppInventory::OnMouseDown(int16_t x, int16_t y, CScene* scene) {
    if (m_pFlightItem && m_pFlightItem == m_pTemporaryItem) {
        if (m_nFlightState == FlightWaiting) {
            m_fFlightProgress = 1.0f;
            m_nFlightState = FlightToSlot;
        }
        return true;
    }
    // A screen that carries something keeps the presses outside the bar: they put it down.
    if (IsDragging(m_pCurrentScene))
        return HitBar(x, y);
    m_pCurrentScene = scene;
    if (m_pHeldItem) {
        if (!HitBar(x, y))
            return false;
        DropHeldItem();
        return true;
    }
    if (InventoryItem* item = ItemAt(x, y)) {
        m_pHeldItem = IsComplete(item) ? item : nullptr;
        return true;
    }
    if (!m_pBarScene)
        return false;
    CObj* object = m_pBarScene->PickObject(x, y, 0, 0, false);
    if (!object)
        return HitBar(x, y);
    char action[kActionSize];
    if (!object->GetAction(action, sizeof action, false, false, false) || !action[0]) {
        object->OnClick();
    } else {
        if (object->GetTag() == ObjTag::HotSpot)
            object->OnClick();
        if (g_pEventLoop) {
            g_pEventLoop->ClearEvents();
            g_pEventLoop->RunScript(action, object);
        }
    }
    return HitBar(x, y);
}

// ---- Commands and conditions -----------------------------------------------------------------------

void CAppInventory::OnCommand(const char* command, const char*) {
    if (!command)
        return;
    if (EqualNoCase(command, "hint")) {
        if (m_pCurrentScene)
            m_pCurrentScene->UseHint();
        RefreshBar();
    } else if (EqualNoCase(command, "skip")) {
        if (m_pCurrentScene)
            m_pCurrentScene->WinPuzzle();
        m_fSkipCharge = 0;
        RefreshBar();
    } else if (EqualNoCase(command, "scroll_left")) {
        if (CanScrollLeft())
            --m_nFirstVisibleSlot;
        RefreshBar();
    } else if (EqualNoCase(command, "scroll_right")) {
        if (CanScrollRight())
            ++m_nFirstVisibleSlot;
        RefreshBar();
    }
}

bool CAppInventory::TestCondition(const char* word, const char*) {
    if (!word)
        return false;
    if (EqualNoCase(word, "inhog"))
        return IsInHog();
    if (EqualNoCase(word, "skipvis"))
        return IsPuzzleScene(m_pCurrentScene);
    if (EqualNoCase(word, "hintvis"))
        return m_pCurrentScene && !IsPuzzleScene(m_pCurrentScene);
    if (EqualNoCase(word, "hint"))
        return !IsJournalOpen() && m_fHintCharge >= kFullCharge && TestCondition("hintvis", nullptr);
    if (EqualNoCase(word, "skip"))
        return !IsJournalOpen() && IsPuzzleScene(m_pCurrentScene) && m_fSkipCharge >= kFullCharge &&
               !PuzzleOf(m_pCurrentScene)->IsSkipBlocked();
    CScene* top = g_pSceneManager ? g_pSceneManager->GetTopActiveScene() : nullptr;
    if (EqualNoCase(word, "underwater"))
        return IsUnderwaterScene(top);
    if (EqualNoCase(word, "flashback"))
        return SceneNameContains(top, "fb", false);
    if (EqualNoCase(word, "scroll_left"))
        return CanScrollLeft();
    if (EqualNoCase(word, "scroll_right"))
        return CanScrollRight();
    return false;
}

bool CAppInventory::GetHighlightedItemPos(int16_t* x, int16_t* y) {
    if (!m_pHighlightedItem)
        return false;
    for (int i = 0; i < kVisibleSlots; ++i) {
        const int place = m_nFirstVisibleSlot + 1 + i;
        if (place >= kUsedUp)
            return false;
        if (m_pHighlightedItem->state == place && IsInBar(m_pHighlightedItem)) {
            if (x)
                *x = int16_t(kSlotLeft + kSlotPitch * i + kSlotWidth / 2);
            if (y)
                *y = int16_t(kBarTop + kSlotHeight / 2);
            return true;
        }
    }
    return false;
}
