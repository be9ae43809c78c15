#pragma once
#include "sys/Presenter.h"

#include <array>
#include <cstdint>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace sys {

// Presents through an SDL streaming texture, scaled with linear filtering, synchronised with the
// display's refresh; where the driver gives no refresh wait, presents are paced to about 60 a
// second, so the frame loop never spins a core. A picture identical to the one on screen is not
// sent again (a still scene then costs a comparison per frame) unless the window asked for a
// repaint: `repaints` counts the window's exposures and mode changes.
class SdlPresenter : public Presenter {
public:
    SdlPresenter(SDL_Window* window, const unsigned* repaints);
    ~SdlPresenter() override;
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;

    bool Ready() const { return m_texture != nullptr; }

    bool Present(const uint32_t* pixels, int pitchBytes, const Rect& visible, const uint8_t* gamma) override;
    Size OutputSize() const override;
    bool IsFullscreen() const override;

private:
    void Pace();
    bool SameAsShown(const uint32_t* pixels, int pitchBytes, const Rect& visible, const uint8_t* gamma) const;
    void RememberShown(const uint32_t* pixels, int pitchBytes, const Rect& visible, const uint8_t* gamma);

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    uint64_t m_lastPresent = 0; // performance-counter ticks
    const unsigned* m_repaints = nullptr;
    unsigned m_repaintsSeen = 0;
    std::vector<uint32_t> m_shown; // the picture last sent, as the device gave it
    Rect m_shownVisible;
    std::array<uint8_t, 256> m_shownGamma{};
    bool m_shownWithGamma = false;
    int m_framesSinceSent = 0;
};

} // namespace sys
