#pragma once
#include "sys/Blend.h"
#include "sys/Compositor.h"
#include "sys/DrawList.h"
#include "sys/Geometry.h"
#include "sys/Presenter.h"
#include "sys/Rasterizer.h"
#include "sys/Texture.h"
#include "sys/Transform2D.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace sys {

class Window;

// One corner of a textured quad: a target position in pixels and a texture coordinate (0..1 spans
// the whole texture).
struct QuadCorner {
    float x = 0, y = 0;
    float u = 0, v = 0;
};

// A textured quad with one diffuse colour. The corners go round the quad; the quad must be a
// parallelogram (an affine image of its texture rectangle, as every sprite and particle is), and
// corner 2 is implied by the other three.
struct Quad {
    QuadCorner corner[4];
    uint32_t argb = 0xFFFFFFFF;
};

// What a lost device answers when asked whether it can be reset.
enum class DeviceStatus { Ok, Lost, NotReset };

// The drawing device: a 1366 by 768 off-screen target of 32-bit pixels that everything is drawn
// into, and its presentation to the window. Colours are 0xAARRGGBB with straight alpha. The
// target's own alpha is always opaque.
//
// Outside a frame every drawing call changes the target at once. Between BeginFrame and EndFrame
// the calls are recorded, and EndFrame composes them, in horizontal bands on every core. Only the
// part of the picture where they draw something else than the frame before drew is composed again
// (the rest of the target still holds that picture), and a still scene costs only the recording and
// one comparison. The presenter is told which part changed.
class Device {
public:
    static constexpr int kWidth = 1366;
    static constexpr int kHeight = 768;

    // A null presenter gives a device that draws but shows nothing.
    explicit Device(std::unique_ptr<Presenter> presenter);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // The device for a window: null when the window cannot show pictures.
    static std::unique_ptr<Device> Create(Window& window);

    // Fills the whole target, whatever the clip rectangle.
    void Clear(uint32_t argb);

    // Starts recording a frame that begins with Clear (argb).
    void BeginFrame(uint32_t clearArgb);
    // Composes the part of the recorded frame that differs from the frame before; true when any was
    // composed. The picture is the one drawing each call at once gives, pixel for pixel. False too when
    // pixman could not make an image a call needed (memory ran out): the picture lacks that call, and the
    // next frame is composed afresh.
    bool EndFrame();
    // The part of the target the last EndFrame composed: empty when the frame was still.
    const Rect& LastComposedArea() const { return m_lastComposed; }
    // Whether frames are composed in bands on every core (the default) or on the calling thread alone;
    // the pictures are the same.
    void SetComposeInBands(bool banded) { m_composeInBands = banded; }
    // The rasterizer's pixel loops: the widest the processor has (the default), or narrower ones that
    // give the same pixels.
    void SetRasterLoops(RasterLoops loops) { m_rasterLoops = loops; }

    // Every drawing call below stays inside the clip rectangle (kept inside the target).
    void SetClipRect(const Rect& rect);
    void ResetClipRect();
    const Rect& ClipRect() const { return m_clip; }

    // A flat rectangle, alpha-blended.
    void FillRect(const Rect& rect, uint32_t argb);

    // The texture, or the `source` part of it, through `transform` (texture pixels, the source's
    // top-left corner at the origin, to target pixels), modulated by `diffuse`. Integer positions
    // at scale 1 copy texels exactly; anything else is filtered bilinearly.
    void DrawTexture(const Texture& texture, const Transform2D& transform, uint32_t diffuse, Blend blend,
                     const Rect* source = nullptr);

    // A batch of quads sharing a texture and a blend state (particles), in order, until the quads drawn
    // since the last Clear (one frame) have covered kMaxQuadScreens screens' worth of pixels.
    void DrawQuads(const Texture& texture, const Quad* quads, size_t count, Blend blend);
    static constexpr int kMaxQuadScreens = 16;

    // An 8-bit coverage mask (a glyph) with its top-left corner at (x, y), in one colour.
    void DrawAlphaMask(const uint8_t* alpha, int width, int height, int pitch, int x, int y, uint32_t argb);

    // The target pixel (alpha always 0xFF); 0 outside the target. Inside a frame, the target holds
    // what was composed before it began.
    uint32_t ReadPixel(int x, int y) const;
    const uint32_t* Pixels() const { return m_pixels.data(); }

    // A 16-bit ramp shared by the three colour channels, applied at presentation in full-screen only.
    // The identity ramp switches it off.
    void SetGammaRamp(const std::array<uint16_t, 256>& ramp);

    // Shows the `visible` part of the target, scaled to the whole output, telling the presenter
    // which part of the picture changed since the last present. False while the device is lost (the
    // picture is still offered to the window).
    bool Present(const Rect& visible);
    // The output's size in pixels; the target's size without a presenter.
    Size OutputSize() const;

    // Device loss. Linux has none, so only tests bring it about; the game's loss and reset paths
    // stay the same. Reset also serves the switch between windowed and full-screen output.
    DeviceStatus TestCooperativeLevel();
    bool Reset();
    bool IsLost() const { return m_lost; }
    // The next Present reports the loss; the status stays Lost for `lostPolls` tests, then NotReset.
    void SimulateLoss(int lostPolls = 0);
    // The next `count` calls of Reset fail.
    void FailResets(int count) { m_resetFailures = count; }

private:
    // Records the op into the frame, or outside a frame composes it at once. `covers` says that it
    // leaves no earlier pixel showing.
    void Record(const DrawOp& op, bool covers);
    void Record(const DrawOp& op, const Texture& texture, bool covers);
    void RecordMask(const DrawOp& op, const uint8_t* alpha, int pitch);
    // Outside a frame, the op just recorded is composed at once and forgotten.
    void ComposeOutsideFrame();
    // Composes the `area` of a frame, in bands. False when an op could not be drawn.
    bool ComposeFrame(const DrawList& list, const Rect& area);
    ComposeTarget Target();
    // DrawTexture's work; the pixels the call was recorded to cover, empty when it draws nothing.
    Rect DrawPart(const Texture& texture, const Transform2D& transform, uint32_t diffuse, Blend blend,
                  const Rect* source);

    std::unique_ptr<Presenter> m_presenter;
    std::vector<uint32_t> m_pixels;
    Rect m_clip{0, 0, kWidth, kHeight};
    DrawList m_frame;     // the frame being recorded, or one op outside frames
    DrawList m_lastFrame; // the frame last composed, kept to be compared with the next
    bool m_inFrame = false;
    bool m_lastFrameShown = false; // the target holds m_lastFrame's picture and nothing else
    Rect m_lastComposed;
    Rect m_changedSincePresent{0, 0, kWidth, kHeight};
    bool m_composeInBands = true;
    RasterLoops m_rasterLoops = RasterLoops::Widest;
    std::array<uint8_t, 256> m_gamma{};
    bool m_gammaIsIdentity = true;
    bool m_lost = false;
    int m_lostPolls = 0;
    int m_resetFailures = 0;
    static constexpr int64_t kQuadPixelsPerFrame = int64_t{kMaxQuadScreens} * kWidth * kHeight;
    int64_t m_quadPixelsLeft = kQuadPixelsPerFrame;
};

} // namespace sys
