#pragma once
#include <functional>

// Calls into parts of the game that are not yet classes of their own: the interpreter's click and
// key handling reaches the dialogue box, the tutorial, the inventory bar and the current scene's
// movie through these, and the full-screen toggle reaches the presentation. An empty hook means
// the part does not exist and is skipped. Tests install fakes.
struct EngineHooks {
    // The main dialogue box takes a click while it is active.
    std::function<void(short x, short y)> dialogueClick;
    // The main dialogue box is active in text mode (not talk mode, not a caption box).
    std::function<bool()> dialogueWaitsInTextMode;
    // The main dialogue box is active in talk mode: the inventory bar's meters stand still.
    std::function<bool()> dialogueInTalkMode;
    // The tutorial takes a click while it is active.
    std::function<void(short x, short y)> tutorialClick;
    // The tutorial lets input pass while its tip is shown.
    std::function<bool()> tutorialAllowsInput;
    // The inventory bar takes a click while its take flight waits in the middle of the screen.
    std::function<void(short x, short y)> inventoryClick;
    // The current scene shows a movie and the point (virtual-screen pixels) is on its skip button.
    std::function<bool(float x, float y)> movieSkipButtonHit;
    // Sets the scene manager's music-restart flag.
    std::function<void()> restartMusic;
    // Flips the full-screen option and resets the device.
    std::function<void()> toggleFullscreen;
    // Sets the device gamma ramp for a level 0..10.
    std::function<void(int level)> setGammaLevel;
};

extern EngineHooks g_Hooks;
