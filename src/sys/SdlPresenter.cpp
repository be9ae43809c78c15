/*
 * Shows the device's ARGB frames in an SDL window by one of two paths chosen once, at
 * construction: a renderer with a streaming texture of the device's size that the card scales to
 * the window, or the window's own 32-bit surface written directly. Present dispatches to whichever
 * path was set up. Each path sends only the part its tracker (m_surface or m_shown) reports, and
 * each successful present ends in Pace. WindowClosing releases the SDL objects and drops the
 * window and owner, after which Present returns false; the destructor first tells the owner the
 * presenter is gone.
 */
#include "sys/SdlPresenter.h"

#include "sys/Device.h"
#include "sys/SdlWindow.h"
#include "sys/X11Server.h"

#include <SDL.h>
#include <cstring>

namespace sys {
namespace {

// The frame length Pace aims for, 60 presents a second.
constexpr double kFrameSeconds = 1.0 / 60.0;

} // namespace

SdlPresenter::SdlPresenter(SdlWindow& owner, SDL_Window* window, const unsigned* repaints)
    : m_owner(&owner), m_window(window), m_repaints(repaints) {
    // A driver the user names is SDL's to pick.
    if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) || X11RendersDirectly(window))
        m_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // No accelerated renderer was tried, or it failed. The surface path is taken when the window's
    // surface has the frames' pixel layout, and a software renderer is the last resort; if that
    // also fails, Present returns false.
    if (!m_renderer) {
        // The window's surface is then plain memory sent to the window, which SDL would otherwise back with
        // an OpenGL renderer of its own.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        m_onSurface = UsableSurface() != nullptr;
        if (m_onSurface)
            return;
        m_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!m_renderer)
        return;
    // Sized to the device, not the window: SDL_RenderCopy scales it to the output, linearly.
    m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  Device::kWidth, Device::kHeight);
    if (m_texture)
        SDL_SetTextureScaleMode(m_texture, SDL_ScaleModeLinear);
}

SdlPresenter::~SdlPresenter() {
    // The owner is told first, while m_owner is still set; WindowClosing clears it.
    if (m_owner)
        m_owner->PresenterGone(this);
    WindowClosing();
}

// Can run before the destructor. Afterwards Present takes neither path and returns false, and
// Shown passes sizes through unchanged.
void SdlPresenter::WindowClosing() {
    if (m_texture)
        SDL_DestroyTexture(m_texture);
    if (m_renderer)
        SDL_DestroyRenderer(m_renderer);
    m_texture = nullptr;
    m_renderer = nullptr;
    m_onSurface = false;
    m_window = nullptr;
    m_owner = nullptr;
    m_repaints = nullptr;
}

SDL_Surface* SdlPresenter::UsableSurface() const {
    SDL_Surface* surface = m_window ? SDL_GetWindowSurface(m_window) : nullptr;
    // Only a 4-byte pixel with red, green and blue where the ARGB8888 frames have them is
    // accepted, so rows go across without conversion.
    if (!surface || !surface->format || surface->format->BytesPerPixel != 4 ||
        surface->format->Rmask != 0x00FF0000u || surface->format->Gmask != 0x0000FF00u ||
        surface->format->Bmask != 0x000000FFu)
        return nullptr;
    return surface;
}

bool SdlPresenter::Present(const uint32_t* pixels, int pitchBytes, const Rect& visible, const uint8_t* gamma,
                           const Rect& changed) {
    if (m_onSurface)
        return PresentOnSurface(pixels, pitchBytes, visible, gamma, changed);
    if (m_texture)
        return PresentThroughTexture(pixels, pitchBytes, visible, gamma, changed);
    return false;
}

bool SdlPresenter::PresentOnSurface(const uint32_t* pixels, int pitchBytes, const Rect& visible,
                                    const uint8_t* gamma, const Rect& changed) {
    SDL_Surface* surface = UsableSurface();
    const bool locked = surface && (!SDL_MUSTLOCK(surface) || SDL_LockSurface(surface) == 0);
    SurfaceSender::Surface memory;
    if (locked)
        memory = SurfaceSender::Surface{static_cast<uint32_t*>(surface->pixels), surface->pitch,
                                        Shown(Size{surface->w, surface->h})};
    // Send is called even when the surface could not be locked, then with no memory to write to.
    const Rect area =
        m_surface.Send(locked ? &memory : nullptr, Repaints(), pixels, pitchBytes, visible, gamma, changed);
    if (!locked)
        return false;
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    if (!area.IsEmpty()) {
        const SDL_Rect rect{area.left, area.top, area.Width(), area.Height()};
        // If the window was not updated, the sender's record of what is shown is dropped.
        if (SDL_UpdateWindowSurfaceRects(m_window, &rect, 1) != 0)
            m_surface.Forget();
    }
    Pace();
    return true;
}

bool SdlPresenter::PresentThroughTexture(const uint32_t* pixels, int pitchBytes, const Rect& visible,
                                         const uint8_t* gamma, const Rect& changed) {
    // The card scales the whole texture each present, whatever the window's size: only the texture's
    // pixels matter here.
    const Rect part =
        m_shown.PartToSend(ShownPicture::Showing{visible, gamma, Size{}, nullptr, Repaints()}, changed);
    // Nothing to send: the last presented frame stays on screen and only the pacing runs.
    if (part.IsEmpty()) {
        Pace();
        return true;
    }
    const SDL_Rect upload{part.left, part.top, part.Width(), part.Height()};
    void* locked = nullptr;
    int lockedPitch = 0;
    if (SDL_LockTexture(m_texture, &upload, &locked, &lockedPitch) != 0) {
        m_shown.Forget();
        return false;
    }
    // The lock maps just the uploaded part, so rows are written from its top-left while the source
    // is read at full coordinates.
    CopyRows(static_cast<uint8_t*>(locked), lockedPitch, reinterpret_cast<const uint8_t*>(pixels), pitchBytes,
             part, gamma);
    SDL_UnlockTexture(m_texture);
    // The back buffer holds nothing defined after a present: the whole picture is drawn each time.
    const SDL_Rect area{visible.left, visible.top, visible.Width(), visible.Height()};
    const Size output = OutputSize();
    const SDL_Rect shown{0, 0, output.width, output.height};
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    SDL_RenderCopy(m_renderer, m_texture, &area, &shown);
    SDL_RenderPresent(m_renderer);
    Pace();
    return true;
}

void SdlPresenter::CopyRows(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, const Rect& area,
                            const uint8_t* gamma) {
    // Example: with area left 10 and top 20, source row 20 starts at byte 20 * srcPitch + 40 and
    // goes to locked row 0.
    for (int y = area.top; y < area.bottom; ++y) {
        const uint8_t* from = src + static_cast<size_t>(y) * srcPitch + static_cast<size_t>(area.left) * 4;
        uint8_t* to = dst + static_cast<size_t>(y - area.top) * dstPitch;
        if (gamma)
            m_gamma.Map(reinterpret_cast<const uint32_t*>(from), reinterpret_cast<uint32_t*>(to),
                        area.Width(), gamma);
        else
            std::memcpy(to, from, static_cast<size_t>(area.Width()) * 4);
    }
}

void SdlPresenter::Pace() {
    uint64_t frequency = SDL_GetPerformanceFrequency();
    uint64_t now = SDL_GetPerformanceCounter();
    // The first present has no earlier time and counts as a full frame, so it never waits.
    double since = m_lastPresent ? static_cast<double>(now - m_lastPresent) / frequency : kFrameSeconds;
    // A refresh wait already spent most of the frame; only a driver without one comes back early.
    if (since < kFrameSeconds * 0.9) {
        // Example: 5 ms after the last present, below the 15 ms threshold, it sleeps (16.67 - 5)
        // ms, truncated to 11 ms.
        SDL_Delay(static_cast<Uint32>((kFrameSeconds - since) * 1000.0));
        now = SDL_GetPerformanceCounter();
    }
    m_lastPresent = now;
}

Size SdlPresenter::OutputSize() const {
    Size size;
    // The renderer's output size, or the surface's when drawing there, then narrowed by the owner
    // to the part shown; with neither, a default Size is passed on.
    if (m_renderer) {
        SDL_GetRendererOutputSize(m_renderer, &size.width, &size.height);
    } else if (SDL_Surface* surface = m_onSurface ? UsableSurface() : nullptr) {
        size = Size{surface->w, surface->h};
    }
    return Shown(size);
}

Size SdlPresenter::Shown(Size output) const {
    return m_owner ? m_owner->ShownPart(output) : output;
}

bool SdlPresenter::IsFullscreen() const {
    return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0;
}

} // namespace sys
