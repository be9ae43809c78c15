#include "sys/Device.h"

#include "sys/Rasterizer.h"
#include "sys/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <pixman.h>

namespace sys {
namespace {

constexpr Rect kScreen{0, 0, Device::kWidth, Device::kHeight};

// pixman colours are premultiplied and 16 bits a channel.
pixman_color_t PixmanColor(uint32_t argb) {
    uint32_t a = argb >> 24;
    auto channel = [a](uint32_t c) {
        uint32_t x = c * a + 128;
        return static_cast<uint16_t>(((x + (x >> 8)) >> 8) * 257);
    };
    return pixman_color_t{channel((argb >> 16) & 0xFF), channel((argb >> 8) & 0xFF), channel(argb & 0xFF),
                          static_cast<uint16_t>(a * 257)};
}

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

// A view of part of a texture's drawing copy, or the copy itself when the part is the whole.
pixman_image_t* SourceImage(pixman_image_t* whole, const Texture& texture, const Rect& source) {
    if (source == Rect{0, 0, texture.Width(), texture.Height()})
        return pixman_image_ref(whole);
    auto* bits = reinterpret_cast<uint8_t*>(pixman_image_get_data(whole));
    int stride = pixman_image_get_stride(whole);
    bits += static_cast<size_t>(source.top) * stride + static_cast<size_t>(source.left) * 4;
    return pixman_image_create_bits(pixman_image_get_format(whole), source.Width(), source.Height(),
                                    reinterpret_cast<uint32_t*>(bits), stride);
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
    m_target = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, m_pixels.data(), kWidth * 4);
    for (int i = 0; i < 256; ++i)
        m_gamma[i] = static_cast<uint8_t>(i);
}

Device::~Device() {
    if (m_target)
        pixman_image_unref(m_target);
}

std::unique_ptr<Device> Device::Create(Window& window) {
    std::unique_ptr<Presenter> presenter = window.CreatePresenter();
    if (!presenter)
        return nullptr;
    return std::make_unique<Device>(std::move(presenter));
}

void Device::Clear(uint32_t argb) {
    m_quadPixelsLeft = kQuadPixelsPerFrame;
    pixman_fill(m_pixels.data(), kWidth, 32, 0, 0, kWidth, kHeight, 0xFF000000u | argb);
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
    if ((argb >> 24) == 255) {
        pixman_fill(m_pixels.data(), kWidth, 32, area.left, area.top, area.Width(), area.Height(), argb);
        return;
    }
    pixman_color_t color = PixmanColor(argb);
    pixman_image_t* solid = pixman_image_create_solid_fill(&color);
    pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, m_target, 0, 0, 0, 0, area.left, area.top,
                             area.Width(), area.Height());
    pixman_image_unref(solid);
}

void Device::DrawTexture(const Texture& texture, const Transform2D& transform, uint32_t diffuse, Blend blend,
                         const Rect* source) {
    Rect whole{0, 0, texture.Width(), texture.Height()};
    Rect part = source ? source->Intersect(whole) : whole;
    if (part.IsEmpty() || (diffuse >> 24) == 0 || m_clip.IsEmpty())
        return;
    // A part clipped on its left or top keeps its place on the screen.
    // In 64 bits: a source rectangle from the data may start anywhere.
    Transform2D placed = source
                             ? Transform2D::Translation(static_cast<float>(int64_t{part.left} - source->left),
                                                        static_cast<float>(int64_t{part.top} - source->top)) *
                                   transform
                             : transform;
    // pixman's blending is premultiplied OVER: it matches ours only for alpha blending without a
    // tint. Its filtered paths are fast only for sprites that are not turned; our loop beats its
    // general path on turned ones.
    bool upright = placed.m12 == 0.0f && placed.m21 == 0.0f;
    if (blend == Blend::Alpha && (diffuse & 0xFFFFFF) == 0xFFFFFF && upright &&
        DrawWithPixman(texture, placed, diffuse, part))
        return;
    DrawWithRasterizer(texture, placed, diffuse, blend, part);
}

bool Device::DrawWithPixman(const Texture& texture, const Transform2D& transform, uint32_t diffuse,
                            const Rect& source) {
    const bool shift = IsIntegerShift(transform);
    Transform2D inv;
    // pixman's 16.16 matrix holds magnitudes below 32768; a picture shrunk beyond that (or not at all
    // invertible) is left to our own loop.
    if (!shift && (!transform.Inverse(inv) || !FitsFixed(inv)))
        return false;
    pixman_image_t* whole = texture.DrawImage();
    if (!whole)
        return false;
    pixman_image_t* src = SourceImage(whole, texture, source);
    if (!src)
        return false;
    pixman_image_t* mask = nullptr;
    if ((diffuse >> 24) != 255) {
        pixman_color_t alpha{0, 0, 0, static_cast<uint16_t>((diffuse >> 24) * 257)};
        mask = pixman_image_create_solid_fill(&alpha);
    }
    Rect area;
    int srcX = 0, srcY = 0;
    if (shift) {
        int ox = static_cast<int>(transform.dx), oy = static_cast<int>(transform.dy);
        area = Rect{ox, oy, ox + source.Width(), oy + source.Height()}.Intersect(m_clip);
        srcX = area.left - ox;
        srcY = area.top - oy;
        pixman_image_set_transform(src, nullptr);
        pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
        pixman_image_set_repeat(src, PIXMAN_REPEAT_NONE);
    } else {
        // Scaled: the pixels whose centres fall inside, samples clamped to the edge, exactly as our
        // own loop draws.
        area = AxisAlignedCover(source.Width(), source.Height(), transform).Intersect(m_clip);
        pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
        // pixman maps target positions to source positions with column vectors.
        pixman_transform_t matrix = {{{pixman_double_to_fixed(inv.m11), pixman_double_to_fixed(inv.m21),
                                       pixman_double_to_fixed(inv.dx)},
                                      {pixman_double_to_fixed(inv.m12), pixman_double_to_fixed(inv.m22),
                                       pixman_double_to_fixed(inv.dy)},
                                      {0, 0, pixman_fixed_1}}};
        pixman_image_set_transform(src, &matrix);
        pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        srcX = area.left;
        srcY = area.top;
    }
    if (!area.IsEmpty())
        pixman_image_composite32(PIXMAN_OP_OVER, src, mask, m_target, srcX, srcY, 0, 0, area.left, area.top,
                                 area.Width(), area.Height());
    if (mask)
        pixman_image_unref(mask);
    pixman_image_set_transform(src, nullptr);
    pixman_image_unref(src);
    return true;
}

void Device::DrawWithRasterizer(const Texture& texture, const Transform2D& transform, uint32_t diffuse,
                                Blend blend, const Rect& source) {
    RasterTarget target{m_pixels.data(), kWidth, m_clip};
    RasterSource src{texture.Pixels() + static_cast<size_t>(source.top) * texture.Width() + source.left,
                     texture.Width(), source.Width(), source.Height(),
                     texture.Format() == PixelFormat::X8R8G8B8 ? 0xFF000000u : 0u};
    RasterizeTexture(target, src, transform, diffuse, blend);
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
        const Rect covered = TransformedBounds(source.Width(), source.Height(), placed, m_clip);
        m_quadPixelsLeft -= int64_t{covered.Width()} * covered.Height();
        DrawTexture(texture, placed, q.argb, blend, &source);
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
    // pixman wants rows of whole 32-bit words; other masks are copied into a scratch buffer.
    const uint8_t* rows = alpha;
    int stride = pitch;
    if (pitch % 4 != 0 || reinterpret_cast<uintptr_t>(alpha) % 4 != 0) {
        stride = (width + 3) & ~3;
        m_maskScratch.assign(static_cast<size_t>(stride) * height, 0);
        for (int row = 0; row < height; ++row)
            std::memcpy(&m_maskScratch[static_cast<size_t>(row) * stride],
                        alpha + static_cast<size_t>(row) * pitch, width);
        rows = m_maskScratch.data();
    }
    pixman_image_t* mask = pixman_image_create_bits(
        PIXMAN_a8, width, height, reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(rows)), stride);
    pixman_color_t color = PixmanColor(argb);
    pixman_image_t* solid = pixman_image_create_solid_fill(&color);
    pixman_image_composite32(PIXMAN_OP_OVER, solid, mask, m_target, 0, 0, area.left - x, area.top - y,
                             area.left, area.top, area.Width(), area.Height());
    pixman_image_unref(solid);
    pixman_image_unref(mask);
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
        m_presenter->Present(m_pixels.data(), kWidth * 4, shown, gamma);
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
    return true;
}

void Device::SimulateLoss(int lostPolls) {
    m_lost = true;
    m_lostPolls = lostPolls;
}

} // namespace sys
