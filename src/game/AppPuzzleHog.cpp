/*
 * Extends the base hidden-object game with this game's find list, find feedback and completion.
 * Init sizes two effect tables by list position and fills them from the scene with hidden, paused
 * effects; the second layer is loaded only under water. OnItemFound moves a position's effects to
 * the found item's centre and restarts them, and Update hides each particle effect once it
 * finishes. DrawItemList lays the list out column by column, and DrawEntry decides for each entry
 * whether and how its label shows. OnComplete runs at most once, picks result 1 or 2 from the node
 * tag and runs the matching node event.
 */
#include "game/AppPuzzleHog.h"

#include "core/EventLoop.h"
#include "core/MathUtil.h"
#include "core/NodeInfo.h"
#include "core/State.h"
#include "game/AppInventory.h"
#include "platform/AudioManager.h"
#include "scene/Obj.h"
#include "scene/ObjParticles.h"
#include "scene/Scene.h"
#include "ui/Inventory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const char kFindSound[] = "sounds\\hog_find.ogg";
const char kWinSound[] = "sounds\\hog_win.ogg";
const char kFirstLayerFile[] = "scenes\\objects\\uw_hog_find_layer_one.kvo";
const char kSecondLayerFile[] = "scenes\\objects\\uw_hog_find_layer_two.kvo";

// Plays on the effects channel; does nothing when there is no audio manager.
void PlaySound(const char* name) {
    if (g_pAudioManager)
        g_pAudioManager->Play(name, AUDIO_CHANNEL_EFFECTS, false, false, false, 0.0f);
}

// The creator handed to the scene's registry for both overlay words.
CPuzzle* Create() {
    return new CAppPuzzleHog();
}

// A loaded effect waits, hidden and spawning nothing, for its position to be found.
CObj* LoadEffect(CScene* scene, const char* path) {
    // With no scene, or a failed load, the result is null; PlayEffect later skips null effects.
    CObj* effect = scene ? scene->LoadObjects(path) : nullptr;
    if (!effect)
        return nullptr;
    // Only particle effects are paused; any other object is just hidden.
    if (auto* particles = dynamic_cast<CObjParticles*>(effect))
        particles->Pause();
    effect->Hide();
    return effect;
}

} // namespace

void CAppPuzzleHog::Register() {
    CScene::RegisterPuzzle("puzzle_hog", Create);
    CScene::RegisterPuzzle("puz_hog", Create);
}

CAppPuzzleHog::CAppPuzzleHog() {
    m_rcListPanel = kListPanel;
}

// The effects stay in the scene's table, which deletes them.
CAppPuzzleHog::~CAppPuzzleHog() {
    m_FirstLayer.clear();
    m_SecondLayer.clear();
}

// One pair of effects per list position: a group's members share their position's effect. Whether
// the game lies under water is the hosting scene's own name, asked of no bar.
void CAppPuzzleHog::Init(const char* name, CScene* scene) {
    CPuzzleHog::Init(name, scene);
    const bool underwater = CAppInventory::IsUnderwaterScene(scene);
    // A list with no entries gets no effects, and a negative list length is clamped to zero
    // effects.
    const size_t positions = m_entries.empty() ? 0 : size_t(std::max<int16_t>(m_nListLength, 0));
    // Both vectors get the same length, so the bounds checks in OnItemFound hold for both. Out of
    // water, the second layer stays all null.
    m_FirstLayer.assign(positions, nullptr);
    m_SecondLayer.assign(positions, nullptr);
    for (size_t i = 0; i < positions; ++i) {
        m_FirstLayer[i] = LoadEffect(scene, kFirstLayerFile);
        if (underwater)
            m_SecondLayer[i] = LoadEffect(scene, kSecondLayerFile);
    }
}

void CAppPuzzleHog::Update(float seconds) {
    CPuzzleHog::Update(seconds);
    for (const std::vector<CObj*>* layer : {&m_FirstLayer, &m_SecondLayer})
        for (CObj* effect : *layer) {
            auto* particles = dynamic_cast<CObjParticles*>(effect);
            // Only a visible, finished particle effect is paused and hidden, which leaves it ready
            // for PlayEffect to reset and show again.
            if (particles && particles->IsVisible() && particles->IsFinished()) {
                particles->Pause();
                particles->Hide();
            }
        }
}

void CAppPuzzleHog::DrawItemList() {
    // Cell size from the panel: (1040-326)/5 = 142 wide and (744-674)/3 = 23 high, with integer
    // division.
    const int w = (m_rcListPanel.right - m_rcListPanel.left) / kColumns;
    const int h = (m_rcListPanel.bottom - m_rcListPanel.top) / kRows;
    RECT cell{m_rcListPanel.left, m_rcListPanel.top, m_rcListPanel.left + w, m_rcListPanel.top + h};
    // Position p sits in column p/3, row p%3. The loop stops at the first position without an
    // entry, so a short list leaves later cells blank.
    for (int16_t p = 0; p < kListLength; ++p) {
        HogEntry* entry = EntryAt(p);
        if (!entry)
            break;
        DrawEntry(p, entry, cell);
        // Column by column: after a column's third row the next column starts at the top.
        if (p % kRows == kRows - 1)
            OffsetRect(&cell, w, -(kRows - 1) * h);
        else
            OffsetRect(&cell, 0, h);
    }
}

void CAppPuzzleHog::DrawEntry(int16_t position, HogEntry* entry, const RECT& cell) {
    // A null label is drawn as empty text.
    if (!m_pOwnerScene || !entry->object)
        return;
    const char* label = entry->object->GetDefaultLabel() ? entry->object->GetDefaultLabel() : "";
    char text[300];
    std::snprintf(text, sizeof text, "%s", label);
    int alpha = m_pOwnerScene->GetAlpha();
    bool fading = false;
    if (entry->multiPart) {
        // With 3 parts left the label reads "name (3)"; with 1 left it shows plainly; with 0 it
        // fades, and only while highlighted.
        const int16_t remaining = RemainingParts(position);
        if (remaining >= 2)
            std::snprintf(text, sizeof text, "%s (%d)", label, remaining);
        else if (remaining == 0)
            fading = true;
        if (fading && !IsHighlighted(position))
            return;
    } else if (entry->found) {
        // A found single item keeps its label only while it is the find just made, faded by
        // m_fLabelFade.
        if (entry != m_pJustFound)
            return;
        fading = true;
    }
    if (fading)
        alpha = int(m_fLabelFade);
    m_pOwnerScene->GetTextManager().AddText(kListFont, cell, kListColour, text, alpha, kListFormat);
}

void CAppPuzzleHog::PlayEffect(CObj* effect, CObj* item, float depth) {
    if (!effect)
        return;
    // Integer halves: an item 51 wide at x 100 gives a centre x of 125.
    const float centreX = item->m_vPos.x + float(item->m_nWidth / 2);
    const float centreY = item->m_vPos.y + float(item->m_nHeight / 2);
    // Moved, not placed, so an effect spawning over an area or a polygon takes it along.
    effect->MoveBy(TruncateTo<int16_t>(std::trunc(centreX) - std::trunc(effect->m_vPos.x)),
                   TruncateTo<int16_t>(std::trunc(centreY) - std::trunc(effect->m_vPos.y)));
    // After the whole-pixel move, the exact float centre and the layer depth are set.
    effect->m_vPos.x = centreX;
    effect->m_vPos.y = centreY;
    effect->m_vPos.z = depth;
    if (auto* particles = dynamic_cast<CObjParticles*>(effect)) {
        // The particles restart from the beginning before they resume and show.
        particles->Reset(-1);
        particles->Resume();
    }
    effect->Show();
}

void CAppPuzzleHog::OnItemFound(HogEntry* entry) {
    if (!entry)
        return;
    // The find is marked before "checkdone" is queued, so the queued completion check sees it.
    PlaySound(kFindSound);
    MarkFound(entry);
    if (g_pEventLoop)
        g_pEventLoop->RunScript("action checkdone", nullptr);
    if (!entry->object)
        return;
    entry->object->FadeTo(nullptr, 0.0f, kFindFadeSeconds);
    // A position outside the table, including a negative one wrapped by the size_t cast, plays no
    // effect.
    const size_t position = size_t(entry->position);
    if (position < m_FirstLayer.size())
        PlayEffect(m_FirstLayer[position], entry->object, kFirstEffectDepth);
    if (position < m_SecondLayer.size())
        PlayEffect(m_SecondLayer[position], entry->object, kSecondEffectDepth);
}

void CAppPuzzleHog::OnComplete(bool force) {
    // A second "checkdone" queued by a find before the first ran must not complete the game again.
    if (m_bCompleted)
        return;
    if (!force)
        for (const HogEntry* entry : m_entries)
            if (!entry->found)
                return;
    // The flag is set before the sound and scripts, so any later checkdone returns at once.
    m_bCompleted = 1;
    PlaySound(kWinSound);
    // An unknown tag reads -1: only a recorded completion counts as an earlier one.
    const int16_t result = g_pNodeInfo && g_pNodeInfo->GetNodeTag(m_szName) > 0 ? 2 : 1;
    // A forced completion skips the pause before the event.
    if (!force && g_pEventLoop)
        g_pEventLoop->RunScript("wait 1.5", nullptr);
    char eventName[48];
    // For a puzzle named hog_a this gives "hog_a1" or "hog_a2"; the buffer cuts longer names at 47
    // characters.
    std::snprintf(eventName, sizeof eventName, "%s%d", m_szName, result);
    char script[1024] = {};
    // The event runs only when the node info has a script for that name.
    if (g_pNodeInfo && g_pNodeInfo->GetNodeEvent(eventName, script) && g_pEventLoop)
        g_pEventLoop->RunScript(script, nullptr);
    const uint8_t cleared[kListLength] = {};
    // Stores an all-zero list for this puzzle number.
    if (g_pState)
        g_pState->SetHogList(m_nPuzzleNumber, cleared);
    // The tag is written last. Once it is set, a later completion reads it as above 0 and gives 2.
    if (g_pNodeInfo)
        g_pNodeInfo->SetNodeTag(m_szName, result);
}
