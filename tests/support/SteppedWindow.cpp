/*
 * Drives a headless window frame by frame for end-to-end tests. PollEvent hands out queued events
 * first. When none are left, it advances the manual clock one frame and calls the step, which may
 * queue input through Click, Drag and Carry. PlayThroughEntryPoint turns on the manual clock and
 * headless sound, runs WinMain on such a window, and then turns both off again.
 */
#include "SteppedWindow.h"

#include "app/WinMain.h"
#include "platform/Display.h"
#include "sys/Clock.h"
#include "sys/SoundDevice.h"

#include <gtest/gtest.h>

#include <utility>

SteppedWindow::SteppedWindow(Step step, sys::Size desktop, int frameLimit)
    : HeadlessWindow(desktop), m_step(std::move(step)), m_frameLimit(frameLimit) {}

bool SteppedWindow::PollEvent(sys::Event& event) {
    if (HeadlessWindow::PollEvent(event))
        return true;
    // The clock and the frame count move only on polls that find nothing queued.
    sys::AdvanceManualClock(m_frameMilliseconds);
    // Past the frame limit the step is no longer called, and once done it is never called again.
    if (++m_frames > m_frameLimit || (!m_done && m_step(*this)))
        m_done = true;
    if (m_done && !m_closing) {
        m_closing = true;
        // Close is queued only once; since this poll returns false, the next poll delivers it.
        Push(sys::Event{sys::EventType::Close});
    }
    return false;
}

sys::Event SteppedWindow::MouseEvent(sys::EventType type, int x, int y) const {
    const sys::Size client = ClientSize();
    sys::Event event{type};
    // Scales from g_rcVisible's span to the client size using integer division: a visible span of
    // 0..1366 with a client 1920 wide maps x 683 to 960.
    event.x = (x - g_rcVisible.left) * client.width / (g_rcVisible.right - g_rcVisible.left);
    event.y = (y - g_rcVisible.top) * client.height / (g_rcVisible.bottom - g_rcVisible.top);
    return event;
}

void SteppedWindow::Click(int x, int y) {
    for (sys::EventType type :
         {sys::EventType::MouseMove, sys::EventType::LButtonDown, sys::EventType::LButtonUp})
        Push(MouseEvent(type, x, y));
}

void SteppedWindow::MoveInSteps(int fromX, int fromY, int toX, int toY, int steps) {
    for (int i = 1; i <= steps; ++i)
        Push(MouseEvent(sys::EventType::MouseMove, fromX + (toX - fromX) * i / steps,
                        fromY + (toY - fromY) * i / steps));
}

void SteppedWindow::Drag(int fromX, int fromY, int toX, int toY, int steps) {
    Push(MouseEvent(sys::EventType::MouseMove, fromX, fromY));
    Push(MouseEvent(sys::EventType::LButtonDown, fromX, fromY));
    MoveInSteps(fromX, fromY, toX, toY, steps);
    Push(MouseEvent(sys::EventType::LButtonUp, toX, toY));
}

void SteppedWindow::Carry(int fromX, int fromY, int toX, int toY, int steps) {
    Click(fromX, fromY);
    MoveInSteps(fromX, fromY, toX, toY, steps);
    Click(toX, toY);
}

int PlayThroughEntryPoint(SteppedWindow::Step step) {
    sys::SetManualClock(true, 1000);
    sys::SetHeadlessSound(true);
    SteppedWindow window(std::move(step));
    // These scripted events are pushed as given, not mapped through MouseEvent.
    window.Script({sys::Event{sys::EventType::FocusGained}, sys::Event{sys::EventType::MouseMove, 683, 384}});
    const int status = WinMain(window);
    EXPECT_EQ(window.PresentsWhileClosed(), 0) << "frames were presented to the closed window";
    sys::SetHeadlessSound(false);
    sys::SetManualClock(false);
    return status;
}
