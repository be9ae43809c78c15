#include "game/AppPuzzleSuitcase.h"

#include "core/MathUtil.h"
#include "game/AppPuzzle.h"
#include "scene/Obj.h"

#include <cstdio>

namespace {

constexpr float kDialX[CAppPuzzleSuitcase::kDialCount] = {611, 662, 713};
const char* const kDigitNames[CAppPuzzleSuitcase::kDialCount] = {"lock_%d", "lock1_%d", "lock2_%d"};

// Slot 0 is the window; the drum runs from slot 5 at the top down to slot 4. Slots 8 and 2 are shown but
// flattened, so three digits are seen: the window's at full height and its neighbours squeezed.
struct DrumSlot {
    float y, scaleY;
    bool visible;
};
const DrumSlot kDrum[CAppPuzzleSuitcase::kSlotCount] = {
    {421, 1.0f, true},  {447, 0.65f, true}, {472, 0.0f, true},  {497, 1.0f, false}, {522, 1.0f, false},
    {297, 1.0f, false}, {322, 1.0f, false}, {347, 1.0f, false}, {372, 0.0f, true},  {397, 0.65f, true},
};
constexpr float kTweenSeconds = 0.5f;
// The digit leaving the bottom of the drum jumps to its top.
constexpr int kWrapSlot = 4;
// Rolling out of sight below the window, and into view above it.
constexpr int kHiddenAfterTurn = 2, kShownAfterTurn = 8;

} // namespace

CAppPuzzleSuitcase::CAppPuzzleSuitcase() {
    // Coming back from a scene opened above the lock leaves the drums as they are.
    m_bKeepState = 1;
    m_bReady = FindSprites();
    if (m_bReady)
        LayOutDrums();
}

CAppPuzzleSuitcase::~CAppPuzzleSuitcase() {
    SaveState();
}

bool CAppPuzzleSuitcase::FindSprites() {
    bool found = true;
    for (int d = 0; d < kDialCount; ++d)
        for (int k = 0; k < kSlotCount; ++k) {
            char name[16];
            snprintf(name, sizeof name, kDigitNames[d], k);
            m_slots[d][k] = FindCurrentSceneObject(name);
            found = found && m_slots[d][k];
        }
    return found;
}

void CAppPuzzleSuitcase::LayOutDrums() {
    for (int d = 0; d < kDialCount; ++d)
        for (int k = 0; k < kSlotCount; ++k) {
            CObj* sprite = m_slots[d][k];
            sprite->m_vPos.x = kDialX[d];
            sprite->m_vPos.y = kDrum[k].y;
            sprite->m_vScale[0].y = kDrum[k].scaleY;
            if (kDrum[k].visible)
                sprite->Show();
            else
                sprite->Hide();
        }
}

void CAppPuzzleSuitcase::Init(const char* name, CScene* scene) {
    CPuzzle::Init(name, scene);
    if (!m_bReady) {
        RefusePuzzleScene(*this, "the scene lacks a digit sprite of the dials");
        return;
    }
    LoadState();
}

// A dial shows ten digits and turns round: a value of 10 or more reads as the digit it would show.
void CAppPuzzleSuitcase::LoadState() {
    PuzzleBlock block;
    if (!LoadPuzzleBlock(*this, block))
        return;
    for (int d = 0; d < kDialCount; ++d) {
        m_values[d] = int16_t(block[d] % kSlotCount);
        for (int step = 0; step < m_values[d]; ++step)
            StepDialAtOnce(d);
    }
}

void CAppPuzzleSuitcase::SaveState() {
    if (!m_bReady)
        return;
    const uint8_t layout[kDialCount] = {uint8_t(m_values[0]), uint8_t(m_values[1]), uint8_t(m_values[2])};
    SavePuzzleBlock(*this, layout, sizeof layout);
}

bool CAppPuzzleSuitcase::IsSkipBlocked() {
    return PuzzleConditionHolds("!tag fb0_code");
}

void CAppPuzzleSuitcase::OnCommand(const char* command, const char* argument) {
    CPuzzle::OnCommand(command, argument);
    int dial = 0;
    // The dial comes from a scene script: one outside the three is refused rather than indexed with.
    if (IsPuzzleCommand(command, "turn") && ReadPuzzleArgument(argument, 0, kDialCount - 1, &dial))
        StartTurn(dial);
}

void CAppPuzzleSuitcase::StartTurn(int dial) {
    if (!m_bReady || m_fRollTimer > 0)
        return;
    CObj** slots = m_slots[dial];
    m_nActiveDial = int16_t(dial);
    // Every target is read before any tween starts, from where the sprites stand now.
    struct Target {
        short x, y;
        float scaleY;
    } targets[kSlotCount];
    for (int k = 0; k < kSlotCount; ++k) {
        const CObj& next = *slots[(k + 1) % kSlotCount];
        targets[k] = Target{TruncateTo<int16_t>(next.m_vPos.x), TruncateTo<int16_t>(next.m_vPos.y),
                            next.m_vScale[0].y};
    }
    for (int k = 0; k < kSlotCount; ++k) {
        CObj& sprite = *slots[k];
        const float seconds = k == kWrapSlot ? 0.0f : kTweenSeconds;
        sprite.MoveTo(nullptr, targets[k].x, targets[k].y, seconds, false, 0.0f);
        sprite.ScaleTo(nullptr, true, 1.0f, targets[k].scaleY, short(sprite.m_vPivot[0].x),
                       short(sprite.m_vPivot[0].y), seconds);
        if (k == kHiddenAfterTurn)
            sprite.Hide();
        else if (k == kShownAfterTurn)
            sprite.Show();
    }
    m_fRollTimer = kRollSeconds;
}

void CAppPuzzleSuitcase::Update(float seconds) {
    CPuzzle::Update(seconds);
    if (m_fRollTimer <= 0)
        return;
    m_fRollTimer -= seconds;
    if (m_fRollTimer <= 0) {
        m_fRollTimer = 0;
        CommitTurn(m_nActiveDial);
    }
}

// Each sprite now stands in the next slot down; the one from the bottom slot wrapped to the top.
void CAppPuzzleSuitcase::RotateSlots(int dial) {
    CObj** slots = m_slots[dial];
    CObj* last = slots[kSlotCount - 1];
    for (int k = kSlotCount - 1; k > 0; --k)
        slots[k] = slots[k - 1];
    slots[0] = last;
}

// Turns still roll after the lock opens; coming back to the combination wins nothing more.
void CAppPuzzleSuitcase::CommitTurn(int dial) {
    RotateSlots(dial);
    m_values[dial] = int16_t((m_values[dial] + 1) % kSlotCount);
    for (int d = 0; d < kDialCount; ++d)
        if (m_values[d] != kCombination[d])
            return;
    Win();
}

void CAppPuzzleSuitcase::StepDialAtOnce(int dial) {
    if (!m_bReady)
        return;
    CObj** slots = m_slots[dial];
    const Vec3 firstPosition = slots[0]->m_vPos;
    const float firstScaleY = slots[0]->m_vScale[0].y;
    for (int k = 0; k < kSlotCount - 1; ++k) {
        slots[k]->m_vPos = slots[k + 1]->m_vPos;
        slots[k]->m_vScale[0].y = slots[k + 1]->m_vScale[0].y;
    }
    slots[kHiddenAfterTurn]->Hide();
    slots[kShownAfterTurn]->Show();
    slots[kSlotCount - 1]->m_vPos = firstPosition;
    slots[kSlotCount - 1]->m_vScale[0].y = firstScaleY;
    RotateSlots(dial);
}

void CAppPuzzleSuitcase::Render() {
    CPuzzle::Render();
}
