#pragma once
#include "sys/Geometry.h"

#include <cstdint>

namespace sys {

// Shows the device's finished picture. The window makes the presenter that suits it.
class Presenter {
public:
    virtual ~Presenter() = default;

    // Scales `visible` (a part of the picture) with linear filtering over the whole output and shows
    // it. `gamma`, when not null, maps every colour byte first. `changed` holds every pixel of the
    // picture that may differ from the picture given last time (empty when none does). False when
    // nothing could be shown.
    virtual bool Present(const uint32_t* pixels, int pitchBytes, const Rect& visible, const uint8_t* gamma,
                         const Rect& changed) = 0;
    // The output's size in pixels (more than the window's size on a high-density display).
    virtual Size OutputSize() const = 0;
    virtual bool IsFullscreen() const = 0;
};

} // namespace sys
