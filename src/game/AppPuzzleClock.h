#pragma once
#include <cstdint>

#include "scene/Puzzle.h"

class CObj;

// An alarm clock whose alarm hand the player drags round the dial, once the missing gear is fitted and
// until the alarm is set; let go at eleven o'clock, it is solved. Nothing is saved: the hand starts at
// twelve on every visit, and the inventory bar never offers the skip here.
class CAppPuzzleClock : public CPuzzle {
public:
    // The dial's centre on the virtual screen.
    static constexpr int kCentreX = 683;
    static constexpr int kCentreY = 338;

    CAppPuzzleClock();
    ~CAppPuzzleClock() override;

    void Update(float seconds) override;
    void Render() override;
    void OnClick(int16_t x, int16_t y) override;
    void OnMouseUp(int16_t x, int16_t y) override;
    void OnCommand(const char* command, const char* argument) override;
    void Init(const char* name, CScene* scene) override;
    bool IsSkipBlocked() override;
    void Win() override;

    // Radians, clockwise from twelve o'clock, -pi to pi, of the direction from the dial's centre to the
    // point.
    static float HandAngleAt(float x, float y);

    float GetAngle() const { return m_fAngle; }
    bool IsHoldingHand() const { return m_nDragging != 0; }

private:
    void TryGrab();
    void ReleaseHand();

    CObj* m_pHand = nullptr;
    float m_fAngle = 0; // degrees, when the hand was last let go
    int16_t m_nDragging = 0;
};
