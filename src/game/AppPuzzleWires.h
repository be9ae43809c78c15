#pragma once
#include <cstdint>

#include "scene/Puzzle.h"

class CObj;

// One switch of the board and the five pictures that show it.
struct WiresSwitch {
    uint8_t on = 0;
    CObj* light = nullptr; // the numbered light this switch lights
    CObj* green = nullptr; // lit while on
    CObj* red = nullptr;   // lit while off
    CObj* left = nullptr;  // the lever in the on position
    CObj* right = nullptr; // the lever in the off position

    // At once: every picture jumps to its alpha; otherwise the fades are queued on the main interpreter.
    void Set(bool switchOn, bool atOnce);
    void Toggle();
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
    void FindSwitchObjects(int number);
    void Throw(int number);
    void DropLitSwitches();
    void LoadState();
    void SaveState();

    WiresSwitch m_switches[kSwitches];
    int32_t m_nExpected = 1;
};
