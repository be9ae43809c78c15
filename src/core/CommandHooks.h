#pragma once
#include <cstdint>
#include <functional>

class CEventLoop;
class CObj;

// The script verbs' calls into parts of the game that are not classes of this tree yet: the interface
// layer's full-screen fade and letterbox, the inventory bar, the dialogue box, the tutorial, the object
// classes of frame animations, particles and video objects, and the window. Each owner installs its
// hooks when it lands. A verb whose hook is empty logs and completes at once, so no script waits for a
// target that does not exist. Tests install fakes.
//
// The inventory bar's item test and its meters are reached through g_StateHooks (inventoryHasItem,
// getMeterCharges, setMeterCharges), which the bar installs anyway.
struct CommandHooks {
    struct Interface {
        // Fade mode: 0 none, 1 to black (it stays 1 once black), 2 from black. Alpha 0..255.
        std::function<int()> fadeMode;
        std::function<int()> fadeAlpha;
        // Reports "fade" to the listener when the fade ends; a null listener is not told.
        std::function<void(int16_t mode, CEventLoop* listener, float rate)> startFade;
        std::function<void(int alpha)> setFadeAlpha;
        std::function<void(bool white)> setFadeWhite;
        // State 1 slides the bars in, 3 out; the listener hears "letterbox" at the end.
        std::function<void(int16_t state, CEventLoop* listener)> setLetterboxListener;
        // State 2 shows the bars at once, 0 hides them at once.
        std::function<void(int16_t state)> setLetterbox;
    } ui;

    struct Inventory {
        // With show set, the bar reports "take" to the interpreter when the item has flown in.
        std::function<void(const char* item, CEventLoop* loop, bool show, int16_t x, int16_t y, int16_t part)>
            takeItem;
        std::function<void(const char* item)> useItem;
        std::function<void(const char* item)> unuseItem;
        std::function<void()> dropHeldItem;
        std::function<void(const char* command, const char* argument)> onCommand;
    } inventory;

    struct Dialogue {
        // False when no row has the id. The box reports "conv" to the main interpreter at the end.
        std::function<bool(const char* id, bool talkMode, float seconds)> start;
    } dialogue;

    struct Tutorial {
        // False when no row has the key. The tutorial reports "tutorial" to the main interpreter when
        // the tip closes, and "waitfor" with "tutorial" as well, which ends a script waiting for it.
        std::function<bool(const char* key, bool force)> show;
        // A tip is on screen.
        std::function<bool()> tipShowing;
    } tutorial;

    // Operations of object classes the verbs check by type tag first ('2DAN', 'PART', 'MOVY').
    struct Objects {
        std::function<void(CObj* animation)> playAnimation;
        std::function<void(CObj* particles)> pauseParticles;
        std::function<void(CObj* particles)> resumeParticles;
        // Connected by ConnectMovieHooks (platform/MovieHooks.h) at start-up.
        std::function<void(CObj* movie)> pauseMovie;
        std::function<void(CObj* movie)> playMovie;
    } objects;

    // Closes the window; the message loop ends.
    std::function<void()> destroyMainWindow;
};

extern CommandHooks g_CommandHooks;
