#pragma once
#include "scene/Puzzle.h"

#include <cstdint>

// The start-up logos: the logo object as the scene file sets it up, then the loose pictures
// "logo2.jpg", "logo3.jpg", ... beside the program, each for a few seconds or until a click or a key,
// until a number has no file; then the main menu. Once a change is queued, the splash waits for it.
class CMenuSplash : public CPuzzle {
public:
    static constexpr float kLogoSeconds = 4.5f;

    CMenuSplash();
    ~CMenuSplash() override;

    void Update(float seconds) override;
    void OnClick(int16_t x, int16_t y) override;
    void OnChar(int key) override;
    void OnCommand(const char* command, const char* argument) override;

    int16_t GetLogoNumber() const { return m_nLogo; }
    float GetTimer() const { return m_fTimer; }
    bool IsChangeQueued() const { return m_bChangeQueued; }
    // The main menu is on its way: the splash has no logo left to show.
    bool IsDeadEnd() const override { return m_bMenuQueued; }

private:
    void SkipWhenNotFading();

    float m_fTimer = 0;
    int16_t m_nLogo = 1;
    bool m_bChangeQueued = false;
    bool m_bMenuQueued = false;
};
