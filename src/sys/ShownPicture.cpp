/*
 * Compares each present's showing with the one last sent whole: while they match, only the changed
 * part goes out; otherwise the whole visible part does.
 */
#include "sys/ShownPicture.h"

#include <cstring>

namespace sys {

bool ShownPicture::SameAsShown(const Showing& now) const {
    if (!m_known || !(now.visible == m_visible) || (now.gamma != nullptr) != m_withGamma ||
        now.output.width != m_output.width || now.output.height != m_output.height ||
        now.surface != m_surface || now.repaints != m_repaints)
        return false;
    // The ramps match only when all 256 bytes are equal.
    return !now.gamma || std::memcmp(now.gamma, m_gamma.data(), m_gamma.size()) == 0;
}

Rect ShownPicture::PartToSend(const Showing& now, const Rect& changed) {
    // Matching presents count up. The 301st since a whole send, like any mismatch, records the new
    // showing and sends everything.
    if (SameAsShown(now) && m_presentsSinceWhole < kPresentsBetweenWholePictures) {
        ++m_presentsSinceWhole;
        return changed.Intersect(now.visible);
    }
    m_known = true;
    m_visible = now.visible;
    m_withGamma = now.gamma != nullptr;
    if (now.gamma)
        std::memcpy(m_gamma.data(), now.gamma, m_gamma.size());
    m_output = now.output;
    m_surface = now.surface;
    m_repaints = now.repaints;
    m_presentsSinceWhole = 0;
    return now.visible;
}

} // namespace sys
