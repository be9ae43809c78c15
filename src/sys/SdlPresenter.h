#pragma once
#include "sys/GammaMapper.h"
#include "sys/Presenter.h"
#include "sys/ShownPicture.h"
#include "sys/SurfaceSender.h"

#include <cstdint>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace sys {

class SdlWindow;

// Presents the device's picture in an SDL window, scaled with linear filtering. Where the display has a
// graphics card, through an accelerated renderer synchronised with the display's refresh: the changed part
// of the picture is uploaded to a streaming texture, which the card scales over the whole window each
// present. Elsewhere (a virtual X server, where OpenGL would be emulated on the CPU at a high cost in
// start-up time and memory), into the window's own surface: only the part of the window that shows a
// changed part of the picture is scaled again on the CPU and sent to the window, the rest keeping what was
// sent before. A picture the device reports unchanged is not sent again (a still scene then costs nothing
// here) unless the window asked for a repaint: `repaints` counts the window's exposures, size and mode
// changes, which make the next present send everything. Where the driver gives no refresh wait, presents
// are paced to about 60 a second, so the frame loop never spins a core.
//
// The window may be destroyed before its presenter (the game closes it in the middle of a frame): the window
// then tells the presenter first, which frees what it made for the window and shows nothing from then on.
class SdlPresenter : public Presenter {
public:
    SdlPresenter(SdlWindow& owner, SDL_Window* window, const unsigned* repaints);
    ~SdlPresenter() override;
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;

    bool Ready() const { return m_texture != nullptr || m_onSurface; }
    // Called by the window before it is destroyed.
    void WindowClosing();

    bool Present(const uint32_t* pixels, int pitchBytes, const Rect& visible, const uint8_t* gamma,
                 const Rect& changed) override;
    Size OutputSize() const override;
    bool IsFullscreen() const override;

private:
    // The window's own surface, when it holds pixels of the device's layout; null otherwise.
    SDL_Surface* UsableSurface() const;
    // The part of an output of that size that the window shows.
    Size Shown(Size output) const;
    // The window's count of repaints asked for.
    unsigned Repaints() const { return m_repaints ? *m_repaints : 0u; }
    bool PresentOnSurface(const uint32_t* pixels, int pitchBytes, const Rect& visible, const uint8_t* gamma,
                          const Rect& changed);
    bool PresentThroughTexture(const uint32_t* pixels, int pitchBytes, const Rect& visible,
                               const uint8_t* gamma, const Rect& changed);
    // Rows of `area` of the picture into the locked texture, through the gamma table when there is one.
    void CopyRows(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, const Rect& area,
                  const uint8_t* gamma);
    void Pace();

    SdlWindow* m_owner = nullptr; // null once the window has gone
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    bool m_onSurface = false;   // presents into the window's surface, without a renderer
    SurfaceSender m_surface;    // when presenting into the window's surface
    uint64_t m_lastPresent = 0; // performance-counter ticks
    const unsigned* m_repaints = nullptr;
    ShownPicture m_shown; // when presenting through the texture
    GammaMapper m_gamma;  // the same
};

} // namespace sys
