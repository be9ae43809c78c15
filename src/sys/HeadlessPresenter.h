#pragma once
#include "sys/Presenter.h"

namespace sys {

class HeadlessWindow;

// Records each present in its window; the picture itself goes nowhere. Once the window is closed it
// shows nothing, as a desktop window's presenter, and only counts the present.
class HeadlessPresenter : public Presenter {
public:
    explicit HeadlessPresenter(HeadlessWindow& window) : m_window(window) {}

    bool Present(const uint32_t* pixels, int pitchBytes, const Rect& visible, const uint8_t* gamma,
                 const Rect& changed) override;
    Size OutputSize() const override;
    bool IsFullscreen() const override;

private:
    HeadlessWindow& m_window;
};

} // namespace sys
