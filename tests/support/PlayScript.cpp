/*
 * Runs queued player steps from the stepped window's step function, looking at the front step at
 * most once a frame. A step's condition is checked against its frame budget. After a step acts,
 * two settle frames pass before the next one is looked at. The first stall ends the run for good.
 */
#include "PlayScript.h"

#include <memory>
#include <utility>

PlayScript& PlayScript::Then(std::string what, Condition ready, Action act, int maxFrames) {
    m_steps.push_back(Step{std::move(what), std::move(ready), std::move(act), maxFrames, nullptr});
    return *this;
}

PlayScript& PlayScript::Until(std::string what, Condition done, Condition ready, Action act, int maxFrames) {
    m_steps.push_back(Step{std::move(what), std::move(ready), std::move(act), maxFrames, std::move(done)});
    return *this;
}

PlayScript& PlayScript::After(int frames, std::string what, Action act) {
    // The counter is shared so every copy of the condition counts down the same value, once for
    // each frame it is checked. The budget is the wait plus 10.
    auto left = std::make_shared<int>(frames);
    return Then(
        std::move(what), [left] { return --*left <= 0; }, std::move(act), frames + 10);
}

bool PlayScript::operator()(SteppedWindow& window) {
    // Once stalled, every later call reports the run as over.
    if (!m_stalled.empty())
        return true;
    if (m_settle > 0) {
        --m_settle;
        return false;
    }
    if (m_steps.empty())
        return true;
    Step& step = m_steps.front();
    // A repeating step is dropped as soon as done holds, before ready is checked again, and that
    // frame is spent.
    if (step.done && step.done()) {
        m_steps.pop_front();
        m_waited = 0;
        return false;
    }
    if (!step.ready()) {
        // With the default budget of 2000, the 2001st failed check stalls the run.
        if (++m_waited > step.maxFrames) {
            m_stalled = step.what;
            return true;
        }
        return false;
    }
    m_last = step.what;
    if (step.act)
        step.act(window);
    // A repeating step stays at the front, so it acts again whenever ready holds, until done
    // holds.
    if (!step.done)
        m_steps.pop_front();
    m_waited = 0;
    m_settle = kSettleFrames;
    return false;
}
