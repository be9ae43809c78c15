/*
 * Asks ShownPicture which part of the picture must go out, then scales only that part into the
 * window's surface.
 */
#include "sys/SurfaceSender.h"

namespace sys {

Rect SurfaceSender::Send(const Surface* surface, unsigned repaints, const uint32_t* pixels, int pitchBytes,
                         const Rect& visible, const uint8_t* gamma, const Rect& changed) {
    // Forgetting here makes the next send that has a surface include the whole picture.
    if (!surface) {
        m_shown.Forget();
        return Rect{};
    }
    const Rect part = m_shown.PartToSend(
        ShownPicture::Showing{visible, gamma, surface->size, surface->pixels, repaints}, changed);
    if (part.IsEmpty())
        return Rect{};
    m_scaler.Fit(visible, surface->size);
    const Rect area = m_scaler.OutputArea(part);
    m_scaler.Scale(pixels, pitchBytes, surface->pixels, surface->pitchBytes, area, gamma);
    return area;
}

} // namespace sys
