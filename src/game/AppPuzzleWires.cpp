#include "game/AppPuzzleWires.h"

#include "core/PackFormat.h"
#include "core/StringUtil.h"
#include "game/AppPuzzle.h"
#include "scene/Obj.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr float kFadeSeconds = 0.5f;

// The number of a light labelled "%d_light"; 0 for any other label.
int32_t LightNumber(const CObj* light) {
    const char* label = light ? light->GetDefaultLabel() : nullptr;
    if (!label)
        return 0;
    char* end = nullptr;
    const long number = std::strtol(label, &end, 10);
    if (end == label || !EqualNoCase(end, "_light") || number < 1 || number > CAppPuzzleWires::kSwitches)
        return 0;
    return static_cast<int32_t>(number);
}

} // namespace

void WiresSwitch::Set(bool switchOn, bool atOnce) {
    on = switchOn ? 1 : 0;
    Show(atOnce ? 0.0f : kFadeSeconds);
}

void WiresSwitch::Toggle() {
    Set(!on, false);
}

void WiresSwitch::Show(float seconds) {
    const float lit = on ? 1.0f : 0.0f, dark = 1.0f - lit;
    CObj* const objects[] = {light, green, red, left, right};
    const float alphas[] = {lit, lit, dark, lit, dark};
    for (int i = 0; i < 5; ++i)
        objects[i]->FadeTo(nullptr, alphas[i], seconds);
}

CAppPuzzleWires::~CAppPuzzleWires() {
    SaveState();
}

void CAppPuzzleWires::Init(const char* name, CScene* scene) {
    CPuzzle::Init(name, scene);
    for (int number = 1; number <= kSwitches; ++number)
        if (const char* fault = FindSwitchObjects(number)) {
            RefusePuzzleScene(*this, fault);
            return;
        }
    if (const char* fault = CheckLightNumbers()) {
        RefusePuzzleScene(*this, fault);
        return;
    }
    m_bReady = true;
    m_nExpected = 1;
    LoadState();
}

const char* CAppPuzzleWires::FindSwitchObjects(int number) {
    WiresSwitch& entry = m_switches[number - 1];
    char lightLabel[128] = "";
    CObj* hotSpot = FindNumberedPuzzleObject(*this, "%d_switch_hotspot", number);
    if (hotSpot && hotSpot->FindLabelByKey("light", lightLabel, sizeof lightLabel))
        entry.light = FindPuzzleObject(*this, lightLabel);
    entry.lightNumber = LightNumber(entry.light);
    entry.green = FindNumberedPuzzleObject(*this, "%d_green_on", number);
    entry.red = FindNumberedPuzzleObject(*this, "%d_red_on", number);
    entry.left = FindNumberedPuzzleObject(*this, "%d_switch_left", number);
    entry.right = FindNumberedPuzzleObject(*this, "%d_switch_right", number);
    if (!entry.light)
        return "a switch's hot spot names no light";
    if (!entry.green || !entry.red || !entry.left || !entry.right)
        return "a switch lacks a lamp or a lever";
    return nullptr;
}

// The order test asks for the switch of light 1, then 2, up to 8: each number must be some switch's light,
// or the board could never be won.
const char* CAppPuzzleWires::CheckLightNumbers() const {
    bool lit[kSwitches + 1] = {};
    for (const WiresSwitch& entry : m_switches) {
        if (entry.lightNumber == 0)
            return "a switch's light is not labelled with a number from 1 to 8";
        if (lit[entry.lightNumber])
            return "two switches light the same number";
        lit[entry.lightNumber] = true;
    }
    return nullptr;
}

void CAppPuzzleWires::OnCommand(const char* command, const char* argument) {
    CPuzzle::OnCommand(command, argument);
    int number = 0;
    if (!m_bReady || !ReadPuzzleArgument(argument, 1, kSwitches, &number))
        return;
    if (IsPuzzleCommand(command, "switch"))
        Throw(number);
    else if (IsPuzzleCommand(command, "show_switch"))
        m_switches[number - 1].Show(kFadeSeconds);
}

void CAppPuzzleWires::Throw(int number) {
    if (CPuzzle::IsSolved())
        return;
    WiresSwitch& entry = m_switches[number - 1];
    if (entry.on)
        return;
    entry.Toggle();
    if (entry.lightNumber == m_nExpected)
        ++m_nExpected;
    else
        DropLitSwitches();
    if (IsSolved())
        Win();
}

// The model drops back at once; on screen the switches go dark one by one, half a second apart. Each
// step comes back to this game as "show_switch", which fades the switch's own pictures to its state.
void CAppPuzzleWires::DropLitSwitches() {
    for (int i = 0; i < kSwitches; ++i) {
        if (!m_switches[i].on)
            continue;
        m_switches[i].on = 0;
        char line[64];
        std::snprintf(line, sizeof line, "wait 0.5, sounda switch2, action show_switch %d", i + 1);
        RunPuzzleScript(line);
    }
    m_nExpected = 1;
}

// The switches that are on are those thrown in turn: exactly the ones whose lights are numbered below the
// expected one. A block that says otherwise (damaged, or from a board the artist has changed since) would
// ignore the player's throws, and counts as no saved state.
bool CAppPuzzleWires::RestoreState() {
    PuzzleBlock block;
    if (!LoadPuzzleBlock(*this, block))
        return false;
    const int32_t expected = static_cast<int32_t>(ReadLE32(block + kSwitches));
    if (expected < 1 || expected > kSwitches + 1)
        return false;
    for (int i = 0; i < kSwitches; ++i)
        if ((block[i] != 0) != (m_switches[i].lightNumber < expected))
            return false;
    for (int i = 0; i < kSwitches; ++i)
        m_switches[i].Set(block[i] != 0, true);
    m_nExpected = expected;
    return true;
}

void CAppPuzzleWires::LoadState() {
    if (RestoreState())
        return;
    for (WiresSwitch& entry : m_switches)
        entry.Set(false, true);
    m_nExpected = 1;
}

void CAppPuzzleWires::SaveState() {
    if (!m_bReady)
        return;
    uint8_t layout[kLayoutSize] = {};
    for (int i = 0; i < kSwitches; ++i)
        layout[i] = m_switches[i].on;
    WriteLE32(layout + kSwitches, static_cast<uint32_t>(m_nExpected));
    SavePuzzleBlock(*this, layout, sizeof layout);
}
