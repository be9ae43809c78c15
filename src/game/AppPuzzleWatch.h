#pragma once
#include <cstdint>
#include <vector>

#include "scene/Puzzle.h"

class CObj;
struct WatchLight;

// A hand pointing at one of twelve positions 30 degrees apart, 0 at the top.
struct WatchHand {
    int16_t position = 0;
    uint8_t turned = 0; // already turned during the current throw
    CObj* sprite = nullptr;
    std::vector<WatchLight*> lights;

    // Turns this hand one position, then every hand coupled to it through a lit light, each once.
    void Turn(bool clockwise);
};

// A light between the hands; lit, it couples the hands around it.
struct WatchLight {
    uint8_t lit = 0;
    CObj* sprite = nullptr;
    std::vector<WatchHand*> hands;

    void Toggle();
};

struct WatchSwitch {
    CObj* sprite = nullptr;
    WatchHand* hand = nullptr;
    bool swingingOut = false; // turns back once out
    bool swingsClockwise = false;

    // Swings the lever out and back while its hand, and the hands coupled to it, turn.
    void Throw(bool clockwise);
    // Brings the lever back once it is out.
    void Update();
};

// Nine hands to bring to 0 with four switches, each turning one hand; lit lights couple neighbouring
// hands so that they turn together.
class CAppPuzzleWatch : public CPuzzle {
public:
    static constexpr int kSwitches = 4, kLights = 8, kHands = 9, kPositions = 12;
    // Per hand its position (int16) and its angle in radians (float32), then a lit byte per light.
    static constexpr int kBytesPerHand = 6;
    static constexpr int kLayoutSize = kHands * kBytesPerHand + kLights;

    CAppPuzzleWatch() = default;
    ~CAppPuzzleWatch() override;

    void Update(float seconds) override;
    void OnCommand(const char* command, const char* argument) override;
    void Init(const char* name, CScene* scene) override;

    void Randomize();
    // Every hand at 0 (never for a refused scene).
    bool IsSolved() const;

    const WatchHand& GetHand(int number) const { return m_hands[number - 1]; }
    const WatchLight& GetLight(int number) const { return m_lights[number - 1]; }

private:
    bool FindSprites();
    void Link();
    void ThrowSwitch(int number, bool up);
    void ToggleLight(int number);
    bool RestoreState();
    void LoadState();
    void SaveState();

    WatchSwitch m_switches[kSwitches];
    WatchLight m_lights[kLights];
    WatchHand m_hands[kHands];
    // False when the scene lacks a sprite: the game then does nothing and saves nothing.
    bool m_bReady = false;
};
