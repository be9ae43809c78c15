#include "game/AppScene.h"

#include "core/MathUtil.h"
#include "core/Rect.h"
#include "core/StringUtil.h"
#include "core/TextFile.h"
#include "game/AppPuzzle.h"
#include "game/AppPuzzleFactory.h"
#include "platform/AudioManager.h"
#include "scene/Obj.h"
#include "scene/ObjParticles.h"
#include "scene/ObjSprite.h"
#include "scene/ObjectTable.h"
#include "scene/Puzzle.h"
#include "ui/Inventory.h"

#include <algorithm>
#include <cstdio>

namespace {

const char kHintObjects[] = "scenes\\objects\\hint.kvo";
const char kGlintObjects[] = "scenes\\objects\\glint.kvo";
const char kHintSound[] = "sounds\\hint.ogg";

CScene* BarScene() {
    return g_pInventory ? g_pInventory->m_pBarScene : nullptr;
}

// The hint and glint objects are particle systems, unless an object file says otherwise.
CObjParticles* AsParticles(CObj* object) {
    return object && object->GetTag() == ObjTag::Particles ? static_cast<CObjParticles*>(object) : nullptr;
}

// Removes the object from the scene when the scene still holds it, and forgets it either way: the bar's
// scene may have dropped its objects since.
void RemoveFromScene(CScene* scene, CObj*& object) {
    if (object && scene && scene->GetObjects()) {
        const std::vector<CObj*>& held = scene->GetObjects()->Objects();
        if (std::find(held.begin(), held.end(), object) != held.end())
            scene->RemoveObject(object);
    }
    object = nullptr;
}

void PauseParticles(CObj* object) {
    if (CObjParticles* particles = AsParticles(object))
        particles->Pause();
}

// The box a hint covers: w, h and the centre, halves on whole numbers. In 64 bits: a box from the data may
// span more than an int holds.
struct HintBox {
    int64_t w = 0, h = 0, cx = 0, cy = 0;
};

HintBox HintBoxOf(CObj* target) {
    RECT bounds;
    if (target->HasPolygon())
        target->GetPolygonBounds(&bounds);
    else if (!IsRectEmpty(&target->m_rcHit))
        bounds = target->m_rcHit;
    else
        return {target->m_nWidth, target->m_nHeight, TruncateTo<int>(target->m_nWidth / 2 + target->m_vPos.x),
                TruncateTo<int>(target->m_nHeight / 2 + target->m_vPos.y)};
    const int64_t w = int64_t{bounds.right} - bounds.left;
    const int64_t h = int64_t{bounds.bottom} - bounds.top;
    return {w, h, bounds.left + w / 2, bounds.top + h / 2};
}

int32_t HeldToInt(int64_t value) {
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// A particle system starts its particles inside a non-empty hit rectangle, whose edges stay in the int
// range.
void PlaceParticles(CObj* particles, int64_t x, int64_t y, int64_t halfWidth, int64_t halfHeight) {
    particles->m_vPos.x = static_cast<float>(x);
    particles->m_vPos.y = static_cast<float>(y);
    SetRect(&particles->m_rcHit, HeldToInt(x - halfWidth), HeldToInt(y - halfHeight),
            HeldToInt(x + halfWidth), HeldToInt(y + halfHeight));
}

} // namespace

// The hint on the bar outlives nothing it points at, but left behind it would never be replaced.
CAppScene::~CAppScene() {
    RemoveFromScene(BarScene(), m_pBarHintObject);
}

void CAppScene::CreatePuzzle() {
    if (!m_szPuzzleSpec[0])
        return;
    char words[4][32];
    SplitFields(m_szPuzzleSpec, " ", words[0], words[1], words[2], words[3]);
    if (m_pPuzzle || !words[0][0])
        return;
    CPuzzle* puzzle = CreateAppPuzzle(words[0]);
    if (!puzzle) {
        CScene::CreatePuzzle();
        return;
    }
    m_pPuzzle = puzzle;
    puzzle->Init(words[0], this);
}

void CAppScene::ShowHint(CObj* target, const char* itemName) {
    if (!target)
        return;
    PlayPuzzleSound(kHintSound);
    HintBox box = HintBoxOf(target);
    ClearHint();
    RemoveFromScene(this, m_pSceneHintObject);
    RemoveFromScene(BarScene(), m_pBarHintObject);
    box.w = std::max<int64_t>(box.w, kMinHintSize);
    box.h = std::max<int64_t>(box.h, kMinHintSize);
    m_pSceneHintObject = LoadObjects(kHintObjects);
    if (m_pSceneHintObject)
        PlaceParticles(m_pSceneHintObject, box.cx, box.cy, box.w / 2, box.h / 2);
    if (itemName && *itemName)
        ShowBarHint(itemName);
}

void CAppScene::ShowBarHint(const char* itemName) {
    if (!g_pInventory)
        return;
    g_pInventory->SetHighlight(itemName);
    int16_t x = 0, y = 0;
    if (!g_pInventory->GetHighlightedItemPos(&x, &y))
        return;
    CScene* bar = BarScene();
    m_pBarHintObject = bar ? bar->LoadObjects(kHintObjects) : nullptr;
    if (!m_pBarHintObject)
        return;
    if (CObjParticles* particles = AsParticles(m_pBarHintObject))
        particles->m_nCount = kBarHintParticles;
    PlaceParticles(m_pBarHintObject, x, y, kBarHintHalfSize, kBarHintHalfSize);
}

// Particles in flight live out their life; the objects stay until the next hint replaces them.
void CAppScene::ClearHint() {
    PauseParticles(m_pSceneHintObject);
    PauseParticles(m_pBarHintObject);
    delete m_pHintGlow;
    m_pHintGlow = nullptr;
    m_fHintTimer = 0;
    if (g_pInventory)
        g_pInventory->ClearHighlight();
}

void CAppScene::ShowGlint(int16_t x, int16_t y) {
    RemoveFromScene(this, m_pGlintObject);
    m_pGlintObject = LoadObjects(kGlintObjects);
    if (m_pGlintObject) {
        m_pGlintObject->m_vPos.x = x;
        m_pGlintObject->m_vPos.y = y;
    }
}

void CAppScene::UpdateGlint(float) {
    const CObjParticles* glint = AsParticles(m_pGlintObject);
    if (glint && glint->IsFinished())
        RemoveFromScene(this, m_pGlintObject);
}

void CAppScene::OnActivate() {
    // Scenes opened above another one (messages, close-ups, mini-games) leave the music alone.
    if (!g_pAudioManager || m_nDepth > 0)
        return;
    // The search lower-cases in place; the scene keeps its path as it was opened.
    char path[sizeof m_szPath];
    std::snprintf(path, sizeof path, "%s", m_szPath);
    char underworld[] = "uw_";
    char menu[] = "menu_";
    const bool firstHalf = StrStrNoCase(path, underworld) || StrStrNoCase(path, menu);
    g_pAudioManager->SetMusicHalf(firstHalf ? 0 : 1);
}
