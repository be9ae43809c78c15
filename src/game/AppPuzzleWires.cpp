#include "game/AppPuzzleWires.h"

#include "core/EventLoop.h"
#include "core/PackFormat.h"
#include "core/StringUtil.h"
#include "game/AppPuzzle.h"
#include "scene/Obj.h"
#include "scene/Scene.h"

#include <cstdio>

namespace {

constexpr float kFadeSeconds = 0.5f;

void ShowAtOnce(CObj* object, float alpha) {
    if (object)
        object->FadeTo(g_pEventLoop, alpha, 0.0f);
}

void QueueFade(CObj* object, float alpha) {
    if (!object || !object->GetDefaultLabel())
        return;
    char line[160];
    std::snprintf(line, sizeof line, "fadea %s %s %f", object->GetDefaultLabel(), alpha > 0 ? "1.0" : "0.0",
                  kFadeSeconds);
    RunPuzzleScript(line);
}

} // namespace

void WiresSwitch::Set(bool switchOn, bool atOnce) {
    on = switchOn ? 1 : 0;
    const float lit = switchOn ? 1.0f : 0.0f, dark = 1.0f - lit;
    CObj* const objects[] = {light, green, red, left, right};
    const float alphas[] = {lit, lit, dark, lit, dark};
    for (int i = 0; i < 5; ++i) {
        if (atOnce)
            ShowAtOnce(objects[i], alphas[i]);
        else
            QueueFade(objects[i], alphas[i]);
    }
}

void WiresSwitch::Toggle() {
    Set(!on, false);
}

CAppPuzzleWires::~CAppPuzzleWires() {
    SaveState();
}

void CAppPuzzleWires::Init(const char* name, CScene* scene) {
    CPuzzle::Init(name, scene);
    for (int number = 1; number <= kSwitches; ++number)
        FindSwitchObjects(number);
    m_nExpected = 1;
    LoadState();
}

void CAppPuzzleWires::FindSwitchObjects(int number) {
    WiresSwitch& entry = m_switches[number - 1];
    entry.light = nullptr;
    char lightLabel[128] = "";
    CObj* hotSpot = FindNumberedPuzzleObject(*this, "%d_switch_hotspot", number);
    if (hotSpot && hotSpot->FindLabelByKey("light", lightLabel, sizeof lightLabel))
        entry.light = FindPuzzleObject(*this, lightLabel);
    entry.green = FindNumberedPuzzleObject(*this, "%d_green_on", number);
    entry.red = FindNumberedPuzzleObject(*this, "%d_red_on", number);
    entry.left = FindNumberedPuzzleObject(*this, "%d_switch_left", number);
    entry.right = FindNumberedPuzzleObject(*this, "%d_switch_right", number);
}

void CAppPuzzleWires::OnCommand(const char* command, const char* argument) {
    CPuzzle::OnCommand(command, argument);
    int number = 0;
    if (IsPuzzleCommand(command, "switch") && ReadPuzzleArgument(argument, 1, kSwitches, &number))
        Throw(number);
}

void CAppPuzzleWires::Throw(int number) {
    if (CPuzzle::IsSolved())
        return;
    WiresSwitch& entry = m_switches[number - 1];
    if (entry.on)
        return;
    entry.Toggle();
    char wanted[32];
    std::snprintf(wanted, sizeof wanted, "%d_light", m_nExpected);
    const char* lightLabel = entry.light ? entry.light->GetDefaultLabel() : nullptr;
    if (lightLabel && EqualNoCase(lightLabel, wanted))
        ++m_nExpected;
    else
        DropLitSwitches();
    if (IsSolved())
        Win();
}

// The model drops back at once; on screen the switches go dark one by one, half a second apart.
void CAppPuzzleWires::DropLitSwitches() {
    for (WiresSwitch& entry : m_switches) {
        if (!entry.on)
            continue;
        RunPuzzleScript("wait 0.5, sounda switch2");
        entry.Set(false, false);
    }
    m_nExpected = 1;
}

// A block whose expected light lies outside 1..9 is damaged: the board starts afresh rather than keep a
// number no throw could ever match.
void CAppPuzzleWires::LoadState() {
    PuzzleBlock block;
    const bool saved = LoadPuzzleBlock(*this, block);
    const int32_t expected = saved ? static_cast<int32_t>(ReadLE32(block + kSwitches)) : 1;
    const bool valid = saved && expected >= 1 && expected <= kSwitches + 1;
    for (int i = 0; i < kSwitches; ++i)
        m_switches[i].Set(valid && block[i] != 0, true);
    m_nExpected = valid ? expected : 1;
}

void CAppPuzzleWires::SaveState() {
    uint8_t layout[kLayoutSize] = {};
    for (int i = 0; i < kSwitches; ++i)
        layout[i] = m_switches[i].on;
    WriteLE32(layout + kSwitches, static_cast<uint32_t>(m_nExpected));
    SavePuzzleBlock(*this, layout, sizeof layout);
}
