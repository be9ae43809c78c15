#pragma once
#include <cstdint>

#include "scene/Puzzle.h"

class CObj;

// One switch of the board and the five pictures that show it.
struct WiresSwitch {
    uint8_t on = 0;
    int32_t lightNumber = 0; // the number in its light's label ("3_light")
    CObj* light = nullptr;   // the numbered light this switch lights
    CObj* green = nullptr;   // lit while on
    CObj* red = nullptr;     // lit while off
    CObj* left = nullptr;    // the lever in the on position
    CObj* right = nullptr;   // the lever in the off position

    // At once: every picture jumps to its alpha; otherwise they fade there.
    void Set(bool switchOn, bool atOnce);
    void Toggle();
    // Fades the pictures to the state the switch is in.
    void Show(float seconds);
};

// Eight switches, each lighting one of eight numbered lights, thrown in the order of the lights' numbers.
// A switch thrown out of turn drops every lit switch back, one after another.
class CAppPuzzleWires : public CPuzzle {
public:
    static constexpr int kSwitches = 8;
    // The on flags of the eight switches, then the expected light number as int32.
    static constexpr int kLayoutSize = kSwitches + 4;

    CAppPuzzleWires() = default;
    ~CAppPuzzleWires() override;

    void OnCommand(const char* command, const char* argument) override;
    void Init(const char* name, CScene* scene) override;

    // Every light has been lit in order.
    bool IsSolved() const { return m_nExpected > kSwitches; }
    int GetExpected() const { return m_nExpected; }
    const WiresSwitch& GetSwitch(int number) const { return m_switches[number - 1]; }

private:
    const char* FindSwitchObjects(int number);
    const char* CheckLightNumbers() const;
    void Throw(int number);
    void DropLitSwitches();
    bool RestoreState();
    void LoadState();
    void SaveState();

    WiresSwitch m_switches[kSwitches];
    int32_t m_nExpected = 1;
    // False when the scene's board was refused: the game then does nothing and saves nothing.
    bool m_bReady = false;
};
