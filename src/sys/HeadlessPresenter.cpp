#include "sys/HeadlessPresenter.h"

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
    uint32_t centre = pixels[static_cast<size_t>(cy) * (pitchBytes / 4) + cx];
    if (gamma)
        centre = (centre & 0xFF000000u) | static_cast<uint32_t>(gamma[(centre >> 16) & 0xFF]) << 16 |
                 static_cast<uint32_t>(gamma[(centre >> 8) & 0xFF]) << 8 | gamma[centre & 0xFF];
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
