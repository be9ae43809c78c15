#include "game/AppPuzzleWatch.h"

#include "core/PackFormat.h"
#include "core/Random.h"
#include "game/AppPuzzle.h"
#include "scene/Obj.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr float kStepDegrees = 30.0f;
constexpr float kRadiansToDegrees = 57.295776f;
constexpr float kTurnSeconds = 0.3f;
constexpr float kLightSeconds = 0.3f;
constexpr float kLeverDegrees = 30.0f;
constexpr float kLeverSeconds = 0.2f;

// The hand each switch turns, and the hands each light couples (numbers from 1).
constexpr int kSwitchHand[CAppPuzzleWatch::kSwitches] = {1, 3, 7, 9};
constexpr int kLightHands[CAppPuzzleWatch::kLights][4] = {
    {1, 2}, {2, 3}, {1, 2, 4, 5}, {2, 3, 5, 6}, {4, 5, 7, 8}, {5, 6, 8, 9}, {7, 8}, {8, 9},
};
// Of each pair only one light can be lit.
constexpr int kPartner[CAppPuzzleWatch::kLights] = {3, 4, 1, 2, 7, 8, 5, 6};

void RotateAboutPivot(CObj* sprite, bool clockwise, float degrees, float seconds) {
    sprite->RotateTo(nullptr, true, clockwise, degrees, static_cast<short>(sprite->m_vPivot[0].x),
                     static_cast<short>(sprite->m_vPivot[0].y), seconds);
}

float ReadLEFloat(const uint8_t* p) {
    const uint32_t bits = ReadLE32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void WriteLEFloat(uint8_t* p, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteLE32(p, bits);
}

// Whether the angle (radians) shows the position, whole turns aside.
bool AngleShowsPosition(float radians, int position) {
    if (!std::isfinite(radians))
        return false;
    const float offset = std::fmod(radians * kRadiansToDegrees - kStepDegrees * position, 360.0f);
    const float distance = std::fabs(offset);
    return distance < 0.5f || distance > 359.5f;
}

} // namespace

void WatchHand::Turn(bool clockwise) {
    if (turned)
        return;
    if (sprite) {
        const float angle = sprite->m_vRot[0].z * kRadiansToDegrees;
        RotateAboutPivot(sprite, clockwise, angle + (clockwise ? kStepDegrees : -kStepDegrees), kTurnSeconds);
    }
    position = static_cast<int16_t>((position + (clockwise ? 1 : CAppPuzzleWatch::kPositions - 1)) %
                                    CAppPuzzleWatch::kPositions);
    turned = 1;
    for (WatchLight* light : lights)
        if (light->lit)
            for (WatchHand* hand : light->hands)
                hand->Turn(clockwise);
}

void WatchLight::Toggle() {
    lit = !lit;
    if (sprite)
        sprite->FadeTo(nullptr, lit ? 1.0f : 0.0f, kLightSeconds);
}

// The lever swings itself, with nobody told when it stops: handing it to the interpreter as "this" would take
// "this" from the rest of the clicked object's script. A wait on the interpreter for each half of the swing
// holds the player's input back meanwhile.
void WatchSwitch::Throw(bool clockwise) {
    if (sprite) {
        swingsClockwise = clockwise;
        swingingOut = true;
        RotateAboutPivot(sprite, clockwise, clockwise ? kLeverDegrees : -kLeverDegrees, kLeverSeconds);
        char line[64];
        std::snprintf(line, sizeof line, "wait %g, wait %g", kLeverSeconds, kLeverSeconds); // out, back
        RunPuzzleScript(line);
    }
    if (hand)
        hand->Turn(clockwise);
}

// The scene updates its objects before the watch, so the lever turns back in the frame it comes to the end
// of its swing out.
void WatchSwitch::Update() {
    if (!swingingOut || sprite->m_rotation[0].active)
        return;
    swingingOut = false;
    RotateAboutPivot(sprite, !swingsClockwise, 0.0f, kLeverSeconds);
}

CAppPuzzleWatch::~CAppPuzzleWatch() {
    SaveState();
}

void CAppPuzzleWatch::Update(float seconds) {
    CPuzzle::Update(seconds);
    for (WatchSwitch& lever : m_switches)
        lever.Update();
}

void CAppPuzzleWatch::Init(const char* name, CScene* scene) {
    CPuzzle::Init(name, scene);
    if (!FindSprites()) {
        RefusePuzzleScene(*this, "the scene lacks a switch, a light or a hand");
        return;
    }
    m_bReady = true;
    for (WatchHand& hand : m_hands) {
        hand.position = 0;
        hand.turned = 0;
    }
    for (WatchLight& light : m_lights) {
        light.lit = 0;
        if (light.sprite)
            light.sprite->FadeTo(nullptr, 0.0f, 0.0f);
    }
    Link();
    LoadState();
}

bool CAppPuzzleWatch::FindSprites() {
    bool found = true;
    for (int k = 1; k <= kSwitches; ++k) {
        m_switches[k - 1].sprite = FindNumberedPuzzleObject(*this, "%d_switch", k);
        found = found && m_switches[k - 1].sprite;
    }
    for (int k = 1; k <= kLights; ++k) {
        m_lights[k - 1].sprite = FindNumberedPuzzleObject(*this, "%d_lights", k);
        found = found && m_lights[k - 1].sprite;
    }
    for (int k = 1; k <= kHands; ++k) {
        m_hands[k - 1].sprite = FindNumberedPuzzleObject(*this, "%d_hand", k);
        found = found && m_hands[k - 1].sprite;
    }
    return found;
}

// Building each light's hands in light order gives each hand its lights in light order too.
void CAppPuzzleWatch::Link() {
    for (WatchHand& hand : m_hands)
        hand.lights.clear();
    for (int light = 0; light < kLights; ++light) {
        m_lights[light].hands.clear();
        for (int hand : kLightHands[light]) {
            if (hand == 0)
                break;
            m_lights[light].hands.push_back(&m_hands[hand - 1]);
            m_hands[hand - 1].lights.push_back(&m_lights[light]);
        }
    }
    for (int k = 0; k < kSwitches; ++k)
        m_switches[k].hand = &m_hands[kSwitchHand[k] - 1];
}

void CAppPuzzleWatch::OnCommand(const char* command, const char* argument) {
    CPuzzle::OnCommand(command, argument);
    int number = 0;
    if (!m_bReady)
        return;
    if (IsPuzzleCommand(command, "switch_up") && ReadPuzzleArgument(argument, 1, kSwitches, &number))
        ThrowSwitch(number, true);
    else if (IsPuzzleCommand(command, "switch_down") && ReadPuzzleArgument(argument, 1, kSwitches, &number))
        ThrowSwitch(number, false);
    else if (IsPuzzleCommand(command, "toggle_light") && ReadPuzzleArgument(argument, 1, kLights, &number))
        ToggleLight(number);
    else if (IsPuzzleCommand(command, "reset"))
        Randomize();
}

// Switches 1 and 3 turn clockwise when thrown up, 2 and 4 anticlockwise.
void CAppPuzzleWatch::ThrowSwitch(int number, bool up) {
    const bool clockwise = (number % 2 == 1) == up;
    m_switches[number - 1].Throw(clockwise);
    for (WatchHand& hand : m_hands)
        hand.turned = 0;
    RunPuzzleScript("wait 0.3");
    if (IsSolved())
        Win();
}

void CAppPuzzleWatch::ToggleLight(int number) {
    WatchLight& light = m_lights[number - 1];
    WatchLight& partner = m_lights[kPartner[number - 1] - 1];
    if (!light.lit && partner.lit)
        partner.Toggle();
    light.Toggle();
}

void CAppPuzzleWatch::Randomize() {
    auto scramble = [this] {
        for (WatchHand& hand : m_hands) {
            hand.position = static_cast<int16_t>(RandomInt(0, kPositions - 1));
            if (hand.sprite)
                RotateAboutPivot(hand.sprite, true, kStepDegrees * hand.position, 0.0f);
        }
    };
    ScrambleUntilUnsolved(scramble, [this] { return IsSolved(); });
}

bool CAppPuzzleWatch::IsSolved() const {
    if (!m_bReady)
        return false;
    for (const WatchHand& hand : m_hands)
        if (hand.position != 0)
            return false;
    return true;
}

void CAppPuzzleWatch::LoadState() {
    if (!RestoreState())
        Randomize();
}

// A position outside the dial marks a damaged block: the board is scrambled afresh. An angle that does
// not show its hand's position (saved in the middle of a turn) is replaced by the position's own angle,
// or the hand would point between two marks for the rest of the game.
bool CAppPuzzleWatch::RestoreState() {
    PuzzleBlock block;
    if (!LoadPuzzleBlock(*this, block))
        return false;
    for (int i = 0; i < kHands; ++i) {
        const int16_t position =
            static_cast<int16_t>(block[kBytesPerHand * i] | block[kBytesPerHand * i + 1] << 8);
        if (position < 0 || position >= kPositions)
            return false;
    }
    for (int i = 0; i < kHands; ++i) {
        const uint8_t* field = block + kBytesPerHand * i;
        WatchHand& hand = m_hands[i];
        hand.position = static_cast<int16_t>(field[0] | field[1] << 8);
        float radians = ReadLEFloat(field + 2);
        if (!AngleShowsPosition(radians, hand.position))
            radians = kStepDegrees * hand.position / kRadiansToDegrees;
        if (hand.sprite)
            hand.sprite->m_vRot[0].z = radians;
    }
    for (int i = 0; i < kLights; ++i) {
        m_lights[i].lit = block[kHands * kBytesPerHand + i] ? 1 : 0;
        if (m_lights[i].lit && m_lights[i].sprite)
            m_lights[i].sprite->FadeTo(nullptr, 1.0f, 0.0f);
    }
    return true;
}

void CAppPuzzleWatch::SaveState() {
    if (!m_bReady)
        return;
    uint8_t layout[kLayoutSize] = {};
    for (int i = 0; i < kHands; ++i) {
        uint8_t* field = layout + kBytesPerHand * i;
        const uint16_t position = static_cast<uint16_t>(m_hands[i].position);
        field[0] = static_cast<uint8_t>(position);
        field[1] = static_cast<uint8_t>(position >> 8);
        WriteLEFloat(field + 2, m_hands[i].sprite ? m_hands[i].sprite->m_vRot[0].z : 0.0f);
    }
    for (int i = 0; i < kLights; ++i)
        layout[kHands * kBytesPerHand + i] = m_lights[i].lit;
    SavePuzzleBlock(*this, layout, sizeof layout);
}
