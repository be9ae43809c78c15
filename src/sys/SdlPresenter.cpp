#include "sys/SdlPresenter.h"

#include "sys/Device.h"
#include "sys/SdlWindow.h"
#include "sys/X11Server.h"

#include <SDL.h>
#include <cstring>

namespace sys {
namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

void CopyRows(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, const Rect& area,
              const uint8_t* gamma) {
    for (int y = area.top; y < area.bottom; ++y) {
        const uint8_t* from = src + static_cast<size_t>(y) * srcPitch + static_cast<size_t>(area.left) * 4;
        uint8_t* to = dst + static_cast<size_t>(y - area.top) * dstPitch;
        size_t bytes = static_cast<size_t>(area.Width()) * 4;
        if (!gamma) {
            std::memcpy(to, from, bytes);
            continue;
        }
        for (size_t i = 0; i < bytes; i += 4) { // byte 3 of each little-endian pixel is alpha
            to[i] = gamma[from[i]];
            to[i + 1] = gamma[from[i + 1]];
            to[i + 2] = gamma[from[i + 2]];
            to[i + 3] = from[i + 3];
        }
    }
}

SDL_Renderer* CreateRenderer(SDL_Window* window) {
    // A driver the user names is SDL's to pick.
    if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) || X11RendersDirectly(window)) {
        if (SDL_Renderer* renderer =
                SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC))
            return renderer;
    }
    // The software renderer draws into the window's surface, which SDL would otherwise back with an
    // OpenGL renderer of its own.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

} // namespace

SdlPresenter::SdlPresenter(SdlWindow& owner, SDL_Window* window, const unsigned* repaints)
    : m_owner(&owner), m_window(window), m_repaints(repaints), m_repaintsSeen(repaints ? *repaints : 0) {
    m_renderer = CreateRenderer(window);
    if (!m_renderer)
        return;
    m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  Device::kWidth, Device::kHeight);
    if (m_texture)
        SDL_SetTextureScaleMode(m_texture, SDL_ScaleModeLinear);
}

SdlPresenter::~SdlPresenter() {
    if (m_owner)
        m_owner->PresenterGone(this);
    WindowClosing();
}

void SdlPresenter::WindowClosing() {
    if (m_texture)
        SDL_DestroyTexture(m_texture);
    if (m_renderer)
        SDL_DestroyRenderer(m_renderer);
    m_texture = nullptr;
    m_renderer = nullptr;
    m_window = nullptr;
    m_owner = nullptr;
    m_repaints = nullptr;
}

bool SdlPresenter::SameSettingsAsShown(const Rect& visible, const uint8_t* gamma) const {
    if (!m_shownAny || !(visible == m_shownVisible) || (gamma != nullptr) != m_shownWithGamma)
        return false;
    return !gamma || std::memcmp(gamma, m_shownGamma.data(), m_shownGamma.size()) == 0;
}

void SdlPresenter::RememberSettings(const Rect& visible, const uint8_t* gamma) {
    m_shownAny = true;
    m_shownVisible = visible;
    m_shownWithGamma = gamma != nullptr;
    if (gamma)
        std::memcpy(m_shownGamma.data(), gamma, m_shownGamma.size());
}

bool SdlPresenter::Present(const uint32_t* pixels, int pitchBytes, const Rect& visible, const uint8_t* gamma,
                           bool changed) {
    if (!m_texture)
        return false;
    bool repaint = m_repaints && *m_repaints != m_repaintsSeen;
    // Every five seconds the picture goes out anyway, in case an exposure went unreported.
    if (!changed && !repaint && m_framesSinceSent < 300 && SameSettingsAsShown(visible, gamma)) {
        ++m_framesSinceSent;
        Pace();
        return true;
    }
    m_repaintsSeen = m_repaints ? *m_repaints : 0;
    m_framesSinceSent = 0;
    RememberSettings(visible, gamma);
    SDL_Rect area{visible.left, visible.top, visible.Width(), visible.Height()};
    void* locked = nullptr;
    int lockedPitch = 0;
    if (SDL_LockTexture(m_texture, &area, &locked, &lockedPitch) != 0)
        return false;
    CopyRows(static_cast<uint8_t*>(locked), lockedPitch, reinterpret_cast<const uint8_t*>(pixels), pitchBytes,
             visible, gamma);
    SDL_UnlockTexture(m_texture);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    SDL_RenderCopy(m_renderer, m_texture, &area, nullptr);
    SDL_RenderPresent(m_renderer);
    Pace();
    return true;
}

void SdlPresenter::Pace() {
    uint64_t frequency = SDL_GetPerformanceFrequency();
    uint64_t now = SDL_GetPerformanceCounter();
    double since = m_lastPresent ? static_cast<double>(now - m_lastPresent) / frequency : kFrameSeconds;
    // A refresh wait already spent most of the frame; only a driver without one comes back early.
    if (since < kFrameSeconds * 0.9) {
        SDL_Delay(static_cast<Uint32>((kFrameSeconds - since) * 1000.0));
        now = SDL_GetPerformanceCounter();
    }
    m_lastPresent = now;
}

Size SdlPresenter::OutputSize() const {
    Size size;
    if (m_renderer)
        SDL_GetRendererOutputSize(m_renderer, &size.width, &size.height);
    return size;
}

bool SdlPresenter::IsFullscreen() const {
    return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0;
}

} // namespace sys
