#pragma once
#include "sys/Event.h"
#include "sys/HeadlessWindow.h"

#include <functional>

// A headless window for end-to-end tests that act between frames: every poll without a scripted event is
// one 16 ms frame of the manual clock, in which the step may look at the game and script the next events.
// It closes once the step says it is done, or after a frame limit, so the game always ends.
class SteppedWindow : public sys::HeadlessWindow {
public:
    using Step = std::function<bool(SteppedWindow&)>; // true when done
    static constexpr int kFrameLimit = 3000;

    explicit SteppedWindow(Step step, sys::Size desktop = {1920, 1080}, int frameLimit = kFrameLimit);

    bool PollEvent(sys::Event& event) override;
    bool WaitEvent(sys::Event& event, int) override { return PollEvent(event); }
    int Frames() const { return m_frames; }
    // The clock's step for each frame from now on (16 ms unless changed), for waits of minutes of game time.
    void SetFrameMilliseconds(int milliseconds) { m_frameMilliseconds = milliseconds; }
    int FrameMilliseconds() const { return m_frameMilliseconds; }

    // A press and release at a point of the virtual screen, the mouse moving there first.
    void Click(int x, int y);
    // The button pressed at one point, held while the mouse moves to the other in steps, released there.
    void Drag(int fromX, int fromY, int toX, int toY, int steps = 8);
    // A click at one point, the mouse moving to the other in steps with the button up, a click there: how a
    // piece is picked up, carried and put down where a press starts the carrying and the next one ends it.
    void Carry(int fromX, int fromY, int toX, int toY, int steps = 8);
    // An event at a point of the virtual screen, in the window's client units.
    sys::Event MouseEvent(sys::EventType type, int x, int y) const;

private:
    // Moves from one point towards the other: `steps` events, the last one on the target.
    void MoveInSteps(int fromX, int fromY, int toX, int toY, int steps);

    Step m_step;
    int m_frameLimit;
    int m_frameMilliseconds = 16;
    int m_frames = 0;
    bool m_done = false;
    bool m_closing = false;
};

// Plays the game through WinMain on a stepped window with headless sound, on the manual clock; the exit
// status. The game folder and the save folder are the caller's. A frame presented after the window was
// closed fails the test.
int PlayThroughEntryPoint(SteppedWindow::Step step);
