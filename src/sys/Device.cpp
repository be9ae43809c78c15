#include "sys/Device.h"

#include "sys/Rasterizer.h"
#include "sys/ThreadPool.h"
#include "sys/Window.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace sys {
namespace {

constexpr Rect kScreen{0, 0, Device::kWidth, Device::kHeight};
// Rows of one band of a frame composed on several threads: few enough that the bands even out the
// threads' work, enough that each op is set up in few bands.
constexpr int kBandRows = 32;
// Rows of one band of a frame composed on one thread: the band's pixels stay in the core's own cache
// while every op that crosses it draws, where one pass over the whole target would fetch them again
// from the shared cache for each op.
constexpr int kPassRows = 192;
// Pixels of a part of a frame composed on the calling thread alone: two bands' worth.
constexpr int64_t kSmallArea = int64_t{2} * kBandRows * Device::kWidth;

bool IsIntegerShift(const Transform2D& m) {
    return m.m11 == 1.0f && m.m22 == 1.0f && m.m12 == 0.0f && m.m21 == 0.0f && m.dx == std::floor(m.dx) &&
           m.dy == std::floor(m.dy) && std::fabs(m.dx) < 1e6f && std::fabs(m.dy) < 1e6f;
}

bool FitsFixed(const Transform2D& m) {
    constexpr float kLimit = 32767.0f;
    for (float v : {m.m11, m.m12, m.m21, m.m22, m.dx, m.dy})
        if (!(std::fabs(v) < kLimit))
            return false;
    return true;
}

// Pixels whose centres fall inside a rectangle scaled and moved (but not turned) onto the target.
Rect AxisAlignedCover(int width, int height, const Transform2D& m) {
    double x0 = m.dx, x1 = m.dx + static_cast<double>(width) * m.m11;
    double y0 = m.dy, y1 = m.dy + static_cast<double>(height) * m.m22;
    auto first = [](double a, double b) { return std::ceil(std::fmin(a, b) - 0.5); };
    auto end = [](double a, double b) { return std::ceil(std::fmax(a, b) - 0.5); };
    double left = std::fmax(first(x0, x1), -1.0), right = std::fmin(end(x0, x1), Device::kWidth + 1.0);
    double top = std::fmax(first(y0, y1), -1.0), bottom = std::fmin(end(y0, y1), Device::kHeight + 1.0);
    if (!(left < right) || !(top < bottom)) // also catches NaN
        return Rect{};
    return Rect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                static_cast<int>(bottom)};
}

// The affine map taking texel coordinates to target positions, from three corners of a quad.
bool QuadTransform(const Quad& q, int texWidth, int texHeight, Transform2D& texelToScreen) {
    const QuadCorner &c0 = q.corner[0], &c1 = q.corner[1], &c3 = q.corner[3];
    double e1x = (c1.u - c0.u) * texWidth, e1y = (c1.v - c0.v) * texHeight;
    double e2x = (c3.u - c0.u) * texWidth, e2y = (c3.v - c0.v) * texHeight;
    double det = e1x * e2y - e1y * e2x;
    if (std::fabs(det) < 1e-9)
        return false;
    double f1x = c1.x - c0.x, f1y = c1.y - c0.y, f2x = c3.x - c0.x, f2y = c3.y - c0.y;
    // Rows of the linear part L solve [e1; e2] L = [f1; f2].
    double l11 = (e2y * f1x - e1y * f2x) / det, l12 = (e2y * f1y - e1y * f2y) / det;
    double l21 = (-e2x * f1x + e1x * f2x) / det, l22 = (-e2x * f1y + e1x * f2y) / det;
    double t0x = c0.u * texWidth, t0y = c0.v * texHeight;
    texelToScreen = Transform2D{static_cast<float>(l11),
                                static_cast<float>(l12),
                                static_cast<float>(l21),
                                static_cast<float>(l22),
                                static_cast<float>(c0.x - (t0x * l11 + t0y * l21)),
                                static_cast<float>(c0.y - (t0x * l12 + t0y * l22))};
    return true;
}

// The texel rectangle a quad's texture coordinates span, inside the texture.
Rect QuadSource(const Quad& q, int texWidth, int texHeight) {
    double minU = q.corner[0].u, maxU = minU, minV = q.corner[0].v, maxV = minV;
    for (const QuadCorner& c : q.corner) {
        minU = std::fmin(minU, c.u);
        maxU = std::fmax(maxU, c.u);
        minV = std::fmin(minV, c.v);
        maxV = std::fmax(maxV, c.v);
    }
    auto clampTo = [](double v, int limit) {
        return static_cast<int>(std::fmin(std::fmax(v, 0.0), static_cast<double>(limit)));
    };
    return Rect{clampTo(std::floor(minU * texWidth + 1e-4), texWidth),
                clampTo(std::floor(minV * texHeight + 1e-4), texHeight),
                clampTo(std::ceil(maxU * texWidth - 1e-4), texWidth),
                clampTo(std::ceil(maxV * texHeight - 1e-4), texHeight)};
}

} // namespace

Device::Device(std::unique_ptr<Presenter> presenter)
    : m_presenter(std::move(presenter)), m_pixels(static_cast<size_t>(kWidth) * kHeight, 0xFF000000u) {
    for (int i = 0; i < 256; ++i)
        m_gamma[i] = static_cast<uint8_t>(i);
}

Device::~Device() = default;

std::unique_ptr<Device> Device::Create(Window& window) {
    std::unique_ptr<Presenter> presenter = window.CreatePresenter();
    if (!presenter)
        return nullptr;
    return std::make_unique<Device>(std::move(presenter));
}

ComposeTarget Device::Target() {
    return ComposeTarget{m_pixels.data(), kWidth, kWidth, kHeight};
}

bool Device::ComposeFrame(const DrawList& list, const Rect& area) {
    ComposeTarget target = Target();
    auto band = [&area](int top, int rows) {
        return Rect{area.left, top, area.right, std::min(area.bottom, top + rows)};
    };
    // A small part (a pulsing cursor, a caret) is not worth waking the other threads for.
    const bool small = int64_t{area.Width()} * area.Height() < kSmallArea;
    if (!m_composeInBands || small) {
        bool whole = true;
        for (int top = area.top; top < area.bottom; top += kPassRows)
            whole = ComposeBand(list, target, band(top, kPassRows), m_rasterLoops) && whole;
        return whole;
    }
    // Bands go to the threads as they come free, so uneven bands even out.
    int bands = (area.Height() + kBandRows - 1) / kBandRows;
    std::atomic<bool> whole{true};
    ThreadPool::Shared().Run(bands, [&](int index) {
        if (!ComposeBand(list, target, band(area.top + index * kBandRows, kBandRows), m_rasterLoops))
            whole.store(false, std::memory_order_relaxed);
    });
    return whole.load();
}

void Device::Record(const DrawOp& op, bool covers) {
    if (covers)
        m_frame.Cover();
    m_frame.Add(op);
    ComposeOutsideFrame();
}

void Device::Record(const DrawOp& op, const Texture& texture, bool covers) {
    if (covers)
        m_frame.Cover();
    m_frame.Add(op, texture.Store());
    ComposeOutsideFrame();
}

void Device::RecordMask(const DrawOp& op, const uint8_t* alpha, int pitch) {
    m_frame.Add(op, alpha, pitch);
    ComposeOutsideFrame();
}

void Device::ComposeOutsideFrame() {
    if (m_inFrame)
        return;
    ComposeBand(m_frame, Target(), kScreen, m_rasterLoops);
    m_frame.Clear();
    m_lastFrameShown = false;
    m_changedSincePresent = kScreen;
}

void Device::Clear(uint32_t argb) {
    m_quadPixelsLeft = kQuadPixelsPerFrame;
    DrawOp op;
    op.kind = DrawOp::Kind::Clear;
    op.argb = 0xFF000000u | argb;
    op.clip = kScreen;
    op.bounds = kScreen;
    Record(op, true);
}

void Device::BeginFrame(uint32_t clearArgb) {
    m_frame.Clear();
    m_inFrame = true;
    Clear(clearArgb);
}

bool Device::EndFrame() {
    if (!m_inFrame)
        return false;
    m_inFrame = false;
    // Over the last frame's picture only what differs from it is composed; anything else is composed
    // whole.
    m_lastComposed = m_lastFrameShown && m_frame.StartsCovered()
                         ? m_frame.ChangedArea(m_lastFrame).Intersect(kScreen)
                         : kScreen;
    const bool same = m_lastComposed.IsEmpty();
    bool whole = true;
    if (!same) {
        whole = ComposeFrame(m_frame, m_lastComposed);
        m_changedSincePresent = Enclosing(m_changedSincePresent, m_lastComposed);
    }
    // The last frame's stores go first, so the settling sees which textures are gone.
    m_lastFrame.Clear();
    std::swap(m_lastFrame, m_frame);
    m_lastFrame.Settle();
    // A picture that lacks part of its frame is not kept for the next one.
    m_lastFrameShown = whole && m_lastFrame.StartsCovered();
    return !same && whole;
}

void Device::SetClipRect(const Rect& rect) {
    m_clip = rect.Intersect(kScreen);
}

void Device::ResetClipRect() {
    m_clip = kScreen;
}

void Device::FillRect(const Rect& rect, uint32_t argb) {
    Rect area = rect.Intersect(m_clip);
    if (area.IsEmpty() || (argb >> 24) == 0)
        return;
    DrawOp op;
    op.kind = DrawOp::Kind::Fill;
    op.argb = argb;
    op.clip = m_clip;
    op.bounds = area;
    Record(op, (argb >> 24) == 255 && area == kScreen);
}

void Device::DrawTexture(const Texture& texture, const Transform2D& transform, uint32_t diffuse, Blend blend,
                         const Rect* source) {
    DrawPart(texture, transform, diffuse, blend, source);
}

Rect Device::DrawPart(const Texture& texture, const Transform2D& transform, uint32_t diffuse, Blend blend,
                      const Rect* source) {
    Rect whole{0, 0, texture.Width(), texture.Height()};
    Rect part = source ? source->Intersect(whole) : whole;
    if (part.IsEmpty() || (diffuse >> 24) == 0 || m_clip.IsEmpty())
        return Rect{};
    // A part clipped on its left or top keeps its place on the screen. In 64 bits: a source rectangle
    // from the data may start anywhere.
    Transform2D placed = source
                             ? Transform2D::Translation(static_cast<float>(int64_t{part.left} - source->left),
                                                        static_cast<float>(int64_t{part.top} - source->top)) *
                                   transform
                             : transform;
    DrawOp op;
    op.blend = blend;
    op.argb = diffuse;
    op.clip = m_clip;
    op.transform = placed;
    op.source = part;
    // pixman's blending is premultiplied OVER: it matches ours only for alpha blending without a
    // tint. Its filtered paths are fast only for sprites that are not turned; our loop beats its
    // general path on turned ones. Its 16.16 matrix holds magnitudes below 32768: a picture shrunk
    // beyond that is left to our own loop too.
    bool upright = placed.m12 == 0.0f && placed.m21 == 0.0f;
    Transform2D inverse;
    bool shift = IsIntegerShift(placed);
    if (blend == Blend::Alpha && (diffuse & 0xFFFFFF) == 0xFFFFFF && upright &&
        (shift || (placed.Inverse(inverse) && FitsFixed(inverse)))) {
        if (shift) {
            int ox = static_cast<int>(placed.dx), oy = static_cast<int>(placed.dy);
            op.kind = DrawOp::Kind::Copy;
            op.bounds = Rect{ox, oy, ox + part.Width(), oy + part.Height()}.Intersect(m_clip);
        } else {
            op.kind = DrawOp::Kind::Scaled;
            op.bounds = AxisAlignedCover(part.Width(), part.Height(), placed).Intersect(m_clip);
        }
        if (op.bounds.IsEmpty())
            return Rect{};
        TexelStore& store = *texture.Store();
        store.PrepareCopy();
        bool covers = op.kind == DrawOp::Kind::Copy && op.bounds == kScreen && diffuse == 0xFFFFFFFFu &&
                      store.IsOpaque();
        Record(op, texture, covers);
        return op.bounds;
    }
    op.kind = DrawOp::Kind::Rasterized;
    op.bounds = TransformedBounds(part.Width(), part.Height(), placed, m_clip);
    if (op.bounds.IsEmpty())
        return Rect{};
    Record(op, texture, false);
    return op.bounds;
}

void Device::DrawQuads(const Texture& texture, const Quad* quads, size_t count, Blend blend) {
    if (!quads)
        return;
    // Thousands of particles each grown over the whole screen (a scale from damaged data) would take
    // seconds a frame: the quads of a frame cover at most kMaxQuadScreens screens' worth of pixels, far
    // more than any picture needs, and the quads past that are dropped.
    for (size_t i = 0; i < count && m_quadPixelsLeft > 0; ++i) {
        const Quad& q = quads[i];
        Transform2D texelToScreen;
        if (!QuadTransform(q, texture.Width(), texture.Height(), texelToScreen))
            continue;
        Rect source = QuadSource(q, texture.Width(), texture.Height());
        if (source.IsEmpty())
            continue;
        Transform2D placed =
            Transform2D::Translation(static_cast<float>(source.left), static_cast<float>(source.top)) *
            texelToScreen;
        const Rect covered = DrawPart(texture, placed, q.argb, blend, &source);
        m_quadPixelsLeft -= int64_t{covered.Width()} * covered.Height();
    }
}

void Device::DrawAlphaMask(const uint8_t* alpha, int width, int height, int pitch, int x, int y,
                           uint32_t argb) {
    if (!alpha || width <= 0 || height <= 0 || pitch < width || (argb >> 24) == 0)
        return;
    // The far edges in 64 bits, held to the int range: a text may be placed anywhere.
    auto farEdge = [](int from, int extent) {
        return static_cast<int>(std::min<int64_t>(int64_t{from} + extent, INT32_MAX));
    };
    Rect area = Rect{x, y, farEdge(x, width), farEdge(y, height)}.Intersect(m_clip);
    if (area.IsEmpty())
        return;
    DrawOp op;
    op.kind = DrawOp::Kind::Mask;
    op.argb = argb;
    op.clip = m_clip;
    op.bounds = area;
    op.maskX = x;
    op.maskY = y;
    op.maskWidth = width;
    op.maskHeight = height;
    RecordMask(op, alpha, pitch);
}

uint32_t Device::ReadPixel(int x, int y) const {
    if (!kScreen.Contains(x, y))
        return 0;
    return 0xFF000000u | m_pixels[static_cast<size_t>(y) * kWidth + x];
}

void Device::SetGammaRamp(const std::array<uint16_t, 256>& ramp) {
    m_gammaIsIdentity = true;
    for (int i = 0; i < 256; ++i) {
        m_gamma[i] = static_cast<uint8_t>(ramp[i] >> 8);
        if (m_gamma[i] != i)
            m_gammaIsIdentity = false;
    }
}

bool Device::Present(const Rect& visible) {
    Rect shown = visible.Intersect(kScreen);
    if (m_presenter && !shown.IsEmpty()) {
        const uint8_t* gamma = !m_gammaIsIdentity && m_presenter->IsFullscreen() ? m_gamma.data() : nullptr;
        m_presenter->Present(m_pixels.data(), kWidth * 4, shown, gamma, m_changedSincePresent);
        m_changedSincePresent = Rect{};
    }
    return !m_lost;
}

Size Device::OutputSize() const {
    return m_presenter ? m_presenter->OutputSize() : Size{kWidth, kHeight};
}

DeviceStatus Device::TestCooperativeLevel() {
    if (!m_lost)
        return DeviceStatus::Ok;
    if (m_lostPolls > 0) {
        --m_lostPolls;
        return DeviceStatus::Lost;
    }
    return DeviceStatus::NotReset;
}

bool Device::Reset() {
    if (m_resetFailures > 0) {
        --m_resetFailures;
        return false;
    }
    m_lost = false;
    m_lostPolls = 0;
    // A reset device shows a picture composed afresh.
    m_lastFrameShown = false;
    m_changedSincePresent = kScreen;
    return true;
}

void Device::SimulateLoss(int lostPolls) {
    m_lost = true;
    m_lostPolls = lostPolls;
}

} // namespace sys
