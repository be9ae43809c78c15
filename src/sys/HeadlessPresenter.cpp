/*
 * Records each frame in a headless window: the visible rectangle, whether gamma was given, the
 * middle pixel after gamma and the changed area. A present to a closed window is only counted, and
 * it returns false.
 */
#include "sys/HeadlessPresenter.h"

#include "sys/GammaMapper.h"
#include "sys/HeadlessWindow.h"

#include <cstddef>

namespace sys {

bool HeadlessPresenter::Present(const uint32_t* pixels, int pitchBytes, const Rect& visible,
                                const uint8_t* gamma, const Rect& changed) {
    if (!m_window.IsOpen()) {
        m_window.RecordPresentWhileClosed();
        return false;
    }
    int cx = (visible.left + visible.right) / 2, cy = (visible.top + visible.bottom) / 2;
    // pitchBytes / 4 turns the row stride into pixels; for visible 0,0 to 640,480 the sample is
    // row 240, column 320.
    uint32_t centre = pixels[static_cast<size_t>(cy) * (pitchBytes / 4) + cx];
    if (gamma)
        GammaMapper().Map(&centre, &centre, 1, gamma);
    m_window.RecordPresent(
        HeadlessWindow::PresentRecord{visible, gamma != nullptr, centre, !changed.IsEmpty(), changed});
    return true;
}

Size HeadlessPresenter::OutputSize() const {
    return m_window.IsFullscreen() ? m_window.DesktopSize() : m_window.ClientSize();
}

bool HeadlessPresenter::IsFullscreen() const {
    return m_window.IsFullscreen();
}

} // namespace sys
