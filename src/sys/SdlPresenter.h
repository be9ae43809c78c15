#pragma once
#include "sys/Presenter.h"

#include <cstdint>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace sys {

// Presents through an SDL streaming texture, scaled with linear filtering, synchronised with the
// display's refresh; where the driver gives no refresh wait, presents are paced to about 60 a
// second, so the frame loop never spins a core.
class SdlPresenter : public Presenter {
public:
    explicit SdlPresenter(SDL_Window* window);
    ~SdlPresenter() override;
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;

    bool Ready() const { return m_texture != nullptr; }

    bool Present(const uint32_t* pixels, int pitchBytes, const Rect& visible, const uint8_t* gamma) override;
    Size OutputSize() const override;
    bool IsFullscreen() const override;

private:
    void Pace();

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    uint64_t m_lastPresent = 0; // performance-counter ticks
};

} // namespace sys
