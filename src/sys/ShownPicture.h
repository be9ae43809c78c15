#pragma once
#include "sys/Geometry.h"

#include <array>
#include <cstdint>

namespace sys {

// How a window shows the device's picture, remembered from present to present to decide which part of the
// next picture goes out: all of its visible part when the window shows it otherwise than last time
// (another visible part, gamma ramp or output size, or a window surface made anew), when the window asked
// for a repaint (an exposure, a size or mode change), and every five seconds in case an exposure went
// unreported; otherwise only the part that changed, and nothing when nothing did.
class ShownPicture {
public:
    struct Showing {
        Rect visible;                   // the part of the picture shown
        const uint8_t* gamma = nullptr; // the ramp applied, or null
        Size output;                    // the size it is shown at, where that matters
        const void* surface = nullptr;  // the memory it is shown from, where that matters
        unsigned repaints = 0;          // the window's count of repaints asked for
    };

    // The part of the picture to send for a present; `changed` holds what changed since the last one.
    Rect PartToSend(const Showing& now, const Rect& changed);
    // What the window shows is not known (a present failed): the next present sends everything.
    void Forget() { m_known = false; }

    // Presents that send only a part, at most, before the whole picture goes out again.
    static constexpr int kPresentsBetweenWholePictures = 300;

private:
    bool SameAsShown(const Showing& now) const;

    bool m_known = false;
    Rect m_visible;
    std::array<uint8_t, 256> m_gamma{};
    bool m_withGamma = false;
    Size m_output;
    const void* m_surface = nullptr;
    unsigned m_repaints = 0;
    int m_presentsSinceWhole = 0;
};

} // namespace sys
