#pragma once
#include "support/SteppedWindow.h"

#include <deque>
#include <functional>
#include <string>

// What a player does, step by step, in a stepped window: each step waits until what it needs is on screen
// (its condition, checked once a frame), then acts by pushing input events. A step that waits longer than its
// frame budget ends the run and is named by Stalled().
class PlayScript {
public:
    using Condition = std::function<bool()>;
    using Action = std::function<void(SteppedWindow&)>;

    // Waits for the condition, then acts.
    PlayScript& Then(std::string what, Condition ready, Action act = nullptr, int maxFrames = 2000);
    // Acts each time the condition holds, until `done` holds.
    PlayScript& Until(std::string what, Condition done, Condition ready, Action act, int maxFrames = 2000);
    // Waits the given frames of game time, then acts.
    PlayScript& After(int frames, std::string what, Action act = nullptr);

    // The stepped window's step: true once every step has run or one stalled.
    bool operator()(SteppedWindow& window);

    bool Finished() const { return m_steps.empty() && m_stalled.empty(); }
    const std::string& Stalled() const { return m_stalled; }
    // The step that ran last, for messages.
    const std::string& Last() const { return m_last; }

private:
    struct Step {
        std::string what;
        Condition ready;
        Action act;
        int maxFrames;
        Condition done; // set for a step that repeats
    };
    // Frames left before the next step is looked at: input pushed by a step is handled first.
    static constexpr int kSettleFrames = 2;

    std::deque<Step> m_steps;
    int m_waited = 0;
    int m_settle = 0;
    std::string m_stalled;
    std::string m_last;
};
