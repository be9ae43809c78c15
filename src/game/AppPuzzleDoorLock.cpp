#include "game/AppPuzzleDoorLock.h"

#include "core/DebugLog.h"
#include "core/PackFormat.h"
#include "core/Random.h"
#include "game/AppPuzzle.h"
#include "scene/Obj.h"

#include <utility>

namespace {

const char kPressSound[] = "sounds\\cross_down.ogg";
const char kResetSound[] = "sounds\\button_right.ogg";
constexpr float kLightSeconds = 0.1f;

} // namespace

void LockButton::Set(CObj* imageObject, CObj* hotSpotObject, int32_t buttonRank) {
    image = imageObject;
    hotSpot = hotSpotObject;
    rank = buttonRank;
    Release();
}

void LockButton::Press() {
    pressed = 1;
    if (image)
        image->FadeTo(nullptr, 1.0f, kLightSeconds);
}

void LockButton::Release() {
    pressed = 0;
    if (image)
        image->FadeTo(nullptr, 0.0f, kLightSeconds);
}

CAppPuzzleDoorLock::CAppPuzzleDoorLock() {
    // Coming back from a scene opened above the lock leaves the lit buttons lit.
    m_bKeepState = 1;
    m_buttons.reserve(10);
}

CAppPuzzleDoorLock::~CAppPuzzleDoorLock() {
    SaveState();
}

void CAppPuzzleDoorLock::Init(const char* name, CScene* scene) {
    CPuzzle::Init(name, scene);
    AddButtons();
    if (m_buttons.empty()) {
        RefusePuzzleScene(*this, "the scene has no button with both its picture and its hot spot");
        return;
    }
    m_pHandle = FindPuzzleObject(*this, "handle_down");
    if (m_pHandle)
        m_pHandle->FadeTo(nullptr, 0.0f, 0.0f);
    LoadOrScramble();
}

// Buttons are numbered from 1 without gaps; the first number without both objects ends the row. The
// block holds 25 buttons, so a longer row is cut there rather than saved past the block.
void CAppPuzzleDoorLock::AddButtons() {
    for (int k = 1;; ++k) {
        CObj* image = FindNumberedPuzzleObject(*this, "image_%d_", k);
        CObj* hotSpot = FindNumberedPuzzleObject(*this, "hotspot_%d_", k);
        if (!image || !hotSpot)
            break;
        if (k > kMaxButtons) {
            DebugLog("puz_doorlock: only %d buttons fit the saved block", kMaxButtons);
            break;
        }
        LockButton button;
        button.Set(image, hotSpot, k);
        m_buttons.push_back(button);
    }
}

void CAppPuzzleDoorLock::LoadOrScramble() {
    // Every order is playable and none is solved before a press, so one shuffle is enough.
    if (!RestoreFromBlock())
        Scramble();
}

// The order comes back; the pictures stay dark and the sequence starts again. A block whose ranks are not
// 1..N each once (a damaged block, or a lock the artist has changed since) could never be opened: it
// counts as no saved state.
bool CAppPuzzleDoorLock::RestoreFromBlock() {
    PuzzleBlock block;
    if (!LoadPuzzleBlock(*this, block))
        return false;
    const int count = GetButtonCount();
    std::vector<bool> seen(count + 1, false);
    for (int i = 0; i < count; ++i) {
        const int32_t rank = static_cast<int32_t>(ReadLE32(block + kBytesPerButton * i + 1));
        if (rank < 1 || rank > count || seen[rank])
            return false;
        seen[rank] = true;
    }
    for (int i = 0; i < count; ++i) {
        const uint8_t* field = block + kBytesPerButton * i;
        m_buttons[i].pressed = field[0];
        m_buttons[i].rank = static_cast<int32_t>(ReadLE32(field + 1));
    }
    return true;
}

void CAppPuzzleDoorLock::Scramble() {
    const int count = GetButtonCount();
    for (int i = 0; i < count; ++i) {
        const int a = RandomInt(0, count - 1);
        const int b = RandomInt(0, count - 1);
        std::swap(m_buttons[a].rank, m_buttons[b].rank);
    }
}

void CAppPuzzleDoorLock::OnCommand(const char* command, const char* argument) {
    CPuzzle::OnCommand(command, argument);
    if (m_buttons.empty())
        return;
    int number = 0;
    if (IsPuzzleCommand(command, "button") && ReadPuzzleArgument(argument, 1, GetButtonCount(), &number))
        Press(number);
    else if (IsPuzzleCommand(command, "reset"))
        Reset();
    else if (IsPuzzleCommand(command, "handle"))
        TurnHandle();
}

// Once open, the lock takes no more presses: a second run through the order would turn the handle again.
void CAppPuzzleDoorLock::Press(int number) {
    if (CPuzzle::IsSolved())
        return;
    LockButton& button = m_buttons[number - 1];
    PlayPuzzleSound(kPressSound);
    button.Press();
    if (button.rank != m_nNext) {
        RunPuzzleScript("wait .5, action reset");
        return;
    }
    ++m_nNext;
    if (m_nNext > GetButtonCount()) {
        // Queued before the win's own lines, so the handle turns before the node event runs. The lock
        // turns it itself when the line asks: naming it "this" would take "this" from the rest of the
        // button's script, and a name could find another picture whose name holds the handle's label.
        if (m_pHandle)
            RunPuzzleScript("wait .25, sounda door_open1a, action handle, wait .5");
        else
            RunPuzzleScript("wait .25, sounda door_open1a");
        Win();
    }
}

// The turned handle fades in over half a second, as a script's "fade in" would; only an open lock turns it.
void CAppPuzzleDoorLock::TurnHandle() {
    if (CPuzzle::IsSolved() && m_pHandle)
        m_pHandle->FadeIn(nullptr);
}

void CAppPuzzleDoorLock::Reset() {
    PlayPuzzleSound(kResetSound);
    m_nNext = 1;
    for (LockButton& button : m_buttons)
        button.Release();
}

bool CAppPuzzleDoorLock::IsSkipBlocked() {
    return PuzzleConditionHolds("!used screwdriver");
}

void CAppPuzzleDoorLock::Update(float seconds) {
    CPuzzle::Update(seconds);
}

void CAppPuzzleDoorLock::Render() {
    CPuzzle::Render();
}

void CAppPuzzleDoorLock::SaveState() {
    if (m_buttons.empty())
        return;
    uint8_t layout[kBytesPerButton * kMaxButtons] = {};
    for (int i = 0; i < GetButtonCount(); ++i) {
        uint8_t* field = layout + kBytesPerButton * i;
        field[0] = m_buttons[i].pressed;
        WriteLE32(field + 1, static_cast<uint32_t>(m_buttons[i].rank));
    }
    SavePuzzleBlock(*this, layout, kBytesPerButton * m_buttons.size());
}
