#pragma once
#include "sys/Presenter.h"

#include <array>
#include <cstdint>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace sys {

class SdlWindow;

// Presents through an SDL streaming texture, scaled with linear filtering, synchronised with the
// display's refresh; where the driver gives no refresh wait, presents are paced to about 60 a
// second, so the frame loop never spins a core. A picture the device reports unchanged is not sent
// again (a still scene then costs nothing here) unless the window asked for a repaint: `repaints`
// counts the window's exposures and mode changes.
//
// The picture is composed on the CPU, so the GPU only scales it: where the display offers no direct
// rendering (a virtual X server), OpenGL would be emulated on the CPU at a high cost in start-up
// time and memory, and SDL's own software renderer presents instead.
//
// The window may be destroyed before its presenter (the game closes it in the middle of a frame): the window
// then tells the presenter first, which frees what it made for the window and shows nothing from then on.
class SdlPresenter : public Presenter {
public:
    SdlPresenter(SdlWindow& owner, SDL_Window* window, const unsigned* repaints);
    ~SdlPresenter() override;
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;

    bool Ready() const { return m_texture != nullptr; }
    // Called by the window before it is destroyed.
    void WindowClosing();

    bool Present(const uint32_t* pixels, int pitchBytes, const Rect& visible, const uint8_t* gamma,
                 bool changed) override;
    Size OutputSize() const override;
    bool IsFullscreen() const override;

private:
    void Pace();
    bool SameSettingsAsShown(const Rect& visible, const uint8_t* gamma) const;
    void RememberSettings(const Rect& visible, const uint8_t* gamma);

    SdlWindow* m_owner = nullptr; // null once the window has gone
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    uint64_t m_lastPresent = 0; // performance-counter ticks
    const unsigned* m_repaints = nullptr;
    unsigned m_repaintsSeen = 0;
    bool m_shownAny = false;
    Rect m_shownVisible;
    std::array<uint8_t, 256> m_shownGamma{};
    bool m_shownWithGamma = false;
    int m_framesSinceSent = 0;
};

} // namespace sys
