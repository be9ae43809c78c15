#include "sys/Rasterizer.h"

#include "sys/RasterizerWide.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sys {
namespace {

struct Diffuse {
    uint32_t argb;
    uint32_t a, r, g, b;
    bool white;
    WideSampleRows sampleRows; // the wide loops, null where the processor lacks them or they are not wanted
    WideCopyRow copyRow;
    WidePlanRows planRows; // the wide set-up of the sampled rows, likewise
#if defined(__SSE2__)
    __m128i lanes; // b, g, r, a as 16-bit lanes
#endif
};

// Narrows [first, end) to the steps k at which f0 + k * step may lie in [lo, hi). Conservative by
// two steps on each side: the loop still tests every pixel, this only spares it the empty
// stretches. `perStep` is 1 / step (a division per row would cost more than it saves).
inline void NarrowSpan(int64_t f0, int64_t step, double perStep, int64_t lo, int64_t hi, int& first,
                       int& end) {
    if (step == 0) {
        if (f0 < lo || f0 >= hi)
            end = first;
        return;
    }
    double a = static_cast<double>(lo - f0) * perStep, b = static_cast<double>(hi - f0) * perStep;
    if (a > b)
        std::swap(a, b);
    // Truncation is off by at most one step; the margin covers it.
    double from = a - 2, to = b + 2;
    if (from > first)
        first = from >= end ? end : static_cast<int>(from);
    if (to < end)
        end = to <= first ? first : static_cast<int>(to);
}

// Nearest 16.16 fixed-point value (std::llround is a library call; this runs per row), kept within
// +-2^24 texels: a coordinate or step that large misses every texture, and the row's sums stay far
// from overflowing 64 bits.
inline int64_t ToFixed(double v) {
    constexpr double kLimit = 1099511627776.0; // 2^40
    v = std::isnan(v) ? kLimit : std::clamp(v * 65536.0, -kLimit, kLimit);
    return static_cast<int64_t>(v < 0 ? v - 0.5 : v + 0.5);
}

#if defined(__SSE2__)
// round(x / 255) in each 16-bit lane, for x up to 255 * 255.
inline __m128i Div255(__m128i x) {
    return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// The four texels around a sample, weighted by wx and wy (0..255 toward the right and lower ones),
// as b, g, r, a in the low 16-bit lanes.
// `top` and `bottom` hold two horizontally adjacent texels each in their low 64 bits.
inline __m128i Bilinear(__m128i top, __m128i bottom, uint32_t wx, uint32_t wy) {
    const __m128i zero = _mm_setzero_si128();
    top = _mm_unpacklo_epi8(top, zero);
    bottom = _mm_unpacklo_epi8(bottom, zero);
    __m128i vy = _mm_set1_epi16(static_cast<short>(wy)), iy = _mm_set1_epi16(static_cast<short>(256 - wy));
    __m128i column = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, iy), _mm_mullo_epi16(bottom, vy)), 8);
    short ix = static_cast<short>(256 - wx), vx = static_cast<short>(wx);
    __m128i row = _mm_mullo_epi16(column, _mm_setr_epi16(ix, ix, ix, ix, vx, vx, vx, vx));
    return _mm_srli_epi16(_mm_add_epi16(row, _mm_srli_si128(row, 8)), 8);
}

inline __m128i Bilinear(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t wx, uint32_t wy) {
    return Bilinear(_mm_set_epi32(0, 0, static_cast<int>(p01), static_cast<int>(p00)),
                    _mm_set_epi32(0, 0, static_cast<int>(p11), static_cast<int>(p10)), wx, wy);
}

template <Blend B> inline void BlendPixel(uint32_t& dst, uint32_t texel, const Diffuse& d);

template <Blend B> inline void BlendLanes(uint32_t& dst, __m128i s, const Diffuse& d) {
    const __m128i zero = _mm_setzero_si128();
    if (!d.white)
        s = Div255(_mm_mullo_epi16(s, d.lanes));
    if (_mm_extract_epi16(s, 3) == 0) // the alpha test
        return;
    __m128i t = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(dst)), zero);
    const __m128i full = _mm_set1_epi16(255);
    __m128i out;
    if constexpr (B == Blend::Alpha) {
        __m128i a = _mm_shufflelo_epi16(s, 0xFF);
        out = Div255(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(t, _mm_sub_epi16(full, a))));
    } else if constexpr (B == Blend::Additive) {
        out = _mm_add_epi16(s, t); // packing saturates at 255
    } else if constexpr (B == Blend::Multiply) {
        out = Div255(_mm_mullo_epi16(t, s));
    } else if constexpr (B == Blend::Screen) {
        out = _mm_add_epi16(Div255(_mm_mullo_epi16(s, _mm_sub_epi16(full, t))), t);
    } else {
        out = s;
    }
    dst = 0xFF000000u | static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(out, out)));
}

template <Blend B> inline void BlendPixel(uint32_t& dst, uint32_t texel, const Diffuse& d) {
    BlendLanes<B>(dst, _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(texel)), _mm_setzero_si128()), d);
}

template <Blend B>
inline void BlendFiltered(uint32_t& dst, uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t wx,
                          uint32_t wy, const Diffuse& d) {
    BlendLanes<B>(dst, Bilinear(p00, p01, p10, p11, wx, wy), d);
}
#else
// Bilinear blend of two packed pixels with weight w (0..256) toward b, two channels at a time.
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t w) {
    uint32_t iw = 256 - w;
    uint32_t rb = (((a & 0x00FF00FF) * iw + (b & 0x00FF00FF) * w) >> 8) & 0x00FF00FF;
    uint32_t ag = ((((a >> 8) & 0x00FF00FF) * iw + ((b >> 8) & 0x00FF00FF) * w)) & 0xFF00FF00;
    return rb | ag;
}

// round(x / 255) for x in 0..65025
inline uint32_t Div255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

template <Blend B> inline void BlendPixel(uint32_t& dst, uint32_t texel, const Diffuse& d) {
    uint32_t a = texel >> 24, r = (texel >> 16) & 0xFF, g = (texel >> 8) & 0xFF, b = texel & 0xFF;
    if (!d.white) {
        a = Div255(a * d.a);
        r = Div255(r * d.r);
        g = Div255(g * d.g);
        b = Div255(b * d.b);
    }
    if (a == 0) // the alpha test
        return;
    uint32_t dr = (dst >> 16) & 0xFF, dg = (dst >> 8) & 0xFF, db = dst & 0xFF;
    if constexpr (B == Blend::Alpha) {
        uint32_t ia = 255 - a;
        r = Div255(r * a + dr * ia);
        g = Div255(g * a + dg * ia);
        b = Div255(b * a + db * ia);
    } else if constexpr (B == Blend::Additive) {
        r = std::min(r + dr, 255u);
        g = std::min(g + dg, 255u);
        b = std::min(b + db, 255u);
    } else if constexpr (B == Blend::Multiply) {
        r = Div255(dr * r);
        g = Div255(dg * g);
        b = Div255(db * b);
    } else if constexpr (B == Blend::Screen) {
        r = Div255(r * (255 - dr)) + dr;
        g = Div255(g * (255 - dg)) + dg;
        b = Div255(b * (255 - db)) + db;
    }
    dst = 0xFF000000u | r << 16 | g << 8 | b;
}

template <Blend B>
inline void BlendFiltered(uint32_t& dst, uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t wx,
                          uint32_t wy, const Diffuse& d) {
    BlendPixel<B>(dst, Lerp(Lerp(p00, p01, wx), Lerp(p10, p11, wx), wy), d);
}
#endif

template <Blend B>
void CopyRows(const RasterTarget& target, const RasterSource& source, const Rect& area, int offsetX,
              int offsetY, const Diffuse& d) {
    for (int y = area.top; y < area.bottom; ++y) {
        uint32_t* dst = target.pixels + static_cast<size_t>(y) * target.stride;
        const uint32_t* src = source.pixels + static_cast<size_t>(y - offsetY) * source.stride;
        if (d.copyRow) {
            d.copyRow(dst + area.left, src + (area.left - offsetX), source.alphaOr, area.Width(), d.argb);
            continue;
        }
        for (int x = area.left; x < area.right; ++x)
            BlendPixel<B>(dst[x], src[x - offsetX] | source.alphaOr, d);
    }
}

// One coordinate of a row's samples, row after row: the steps k at which position + k * step lies in
// [lo, hi) as real bounds, moved on by the position's change from one row to the next. Widened by two
// steps on each side (rounding moves them by less than one) they hold every pixel to test, as
// NarrowSpan's do, for a few additions a row.
class RoughSpan {
public:
    RoughSpan(double texels, double texelsPerRow, int64_t step, int64_t lo, int64_t hi)
        : m_step(step), m_lo(lo), m_hi(hi) {
        if (step == 0)
            return;
        const double perStep = 1.0 / static_cast<double>(step);
        m_from = (static_cast<double>(lo) - texels * 65536.0) * perStep;
        m_to = (static_cast<double>(hi) - texels * 65536.0) * perStep;
        m_perRow = -texelsPerRow * 65536.0 * perStep;
    }
    // Narrows [first, end) for the row whose first position is f0; false when no pixel can be inside.
    bool Narrow(int64_t f0, int& first, int& end) const {
        if (m_step == 0)
            return f0 >= m_lo && f0 < m_hi;
        const double from = std::min(m_from, m_to) - 2, to = std::max(m_from, m_to) + 2;
        if (from > first)
            first = from >= end ? end : static_cast<int>(from);
        if (to < end)
            end = to <= first ? first : static_cast<int>(to);
        return first < end;
    }
    void NextRow() {
        m_from += m_perRow;
        m_to += m_perRow;
    }

private:
    int64_t m_step, m_lo, m_hi;
    double m_from = 0, m_to = 0, m_perRow = 0;
};

// Narrows planned rows to the columns [from, to) of the plan's area, dropping rows left empty. The positions
// move on by whole steps, in the 32-bit arithmetic the wide loop itself steps with, so every pixel keeps the
// position the whole row gives it.
int KeepColumns(WideRow* rows, int count, const WideRowPlan& plan, int from, int to) {
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        WideRow row = rows[i];
        const int first = static_cast<int>((row.dst - plan.firstPixel) % plan.stride);
        const int begin = std::max(first, from), end = std::min(first + row.count, to);
        if (begin >= end)
            continue;
        const uint32_t skip = static_cast<uint32_t>(begin - first);
        row.dst += skip;
        row.count = end - begin;
        row.fx =
            static_cast<int32_t>(static_cast<uint32_t>(row.fx) + static_cast<uint32_t>(plan.stepX) * skip);
        row.fy =
            static_cast<int32_t>(static_cast<uint32_t>(row.fy) + static_cast<uint32_t>(plan.stepY) * skip);
        rows[kept++] = row;
    }
    return kept;
}

// SampleRows on the wide loops. False when the image or its steps are too large for them; nothing is
// drawn then.
bool SampleRowsWide(const RasterTarget& target, const RasterSource& source, const Rect& area,
                    const Rect& drawn, const Transform2D& inv, const Diffuse& d) {
    // Positions near the image fit in 32 bits when it is smaller than 2^14 texels a side and a step
    // is below 2^27.
    constexpr int64_t kStepLimit = int64_t(1) << 27;
    const int64_t stepX = ToFixed(inv.m11), stepY = ToFixed(inv.m12);
    if (!d.sampleRows || source.width >= (1 << 14) || source.height >= (1 << 14) || stepX >= kStepLimit ||
        stepX <= -kStepLimit || stepY >= kStepLimit || stepY <= -kStepLimit)
        return false;
    constexpr int64_t kHalf = 32768;
    const int64_t lastX = static_cast<int64_t>(source.width) << 16,
                  lastY = static_cast<int64_t>(source.height) << 16;
    const double cx = area.left + 0.5;
    const int count = area.Width();
    const int from = drawn.left - area.left, to = drawn.right - area.left;
    // Rows go to the wide loop in batches, which set up its constants once.
    WideRow batch[64]; // filled before it is read
    if (d.planRows) {
        const WideRowPlan plan{.firstPixel =
                                   target.pixels + static_cast<size_t>(drawn.top) * target.stride + area.left,
                               .stride = target.stride,
                               .top = drawn.top,
                               .count = count,
                               .cx = cx,
                               .m11 = inv.m11,
                               .m12 = inv.m12,
                               .m21 = inv.m21,
                               .m22 = inv.m22,
                               .dx = inv.dx,
                               .dy = inv.dy,
                               .stepX = stepX,
                               .stepY = stepY,
                               .loX = -kHalf,
                               .hiX = lastX - kHalf,
                               .loY = -kHalf,
                               .hiY = lastY - kHalf};
        for (int row = 0; row < drawn.Height(); row += 64) {
            int planned = d.planRows(plan, row, std::min(64, drawn.Height() - row), batch);
            if (from > 0 || to < count)
                planned = KeepColumns(batch, planned, plan, from, to);
            if (planned > 0)
                d.sampleRows(batch, planned, source, static_cast<int32_t>(stepX), static_cast<int32_t>(stepY),
                             d.argb);
        }
        return true;
    }
    RoughSpan spanX(cx * inv.m11 + (drawn.top + 0.5) * inv.m21 + inv.dx - 0.5, inv.m21, stepX, -kHalf,
                    lastX - kHalf);
    RoughSpan spanY(cx * inv.m12 + (drawn.top + 0.5) * inv.m22 + inv.dy - 0.5, inv.m22, stepY, -kHalf,
                    lastY - kHalf);
    int batched = 0;
    for (int y = drawn.top; y < drawn.bottom; ++y, spanX.NextRow(), spanY.NextRow()) {
        uint32_t* dst = target.pixels + static_cast<size_t>(y) * target.stride + area.left;
        // As in SampleRows; the wide loop tests each pixel's position itself.
        double cy = y + 0.5;
        int64_t fx0 = ToFixed(cx * inv.m11 + cy * inv.m21 + inv.dx - 0.5);
        int64_t fy0 = ToFixed(cx * inv.m12 + cy * inv.m22 + inv.dy - 0.5);
        int first = from, end = to;
        if (!spanX.Narrow(fx0, first, end) || !spanY.Narrow(fy0, first, end))
            continue;
        batch[batched++] = WideRow{dst + first, end - first, static_cast<int32_t>(fx0 + stepX * first),
                                   static_cast<int32_t>(fy0 + stepY * first)};
        if (batched == 64) {
            d.sampleRows(batch, batched, source, static_cast<int32_t>(stepX), static_cast<int32_t>(stepY),
                         d.argb);
            batched = 0;
        }
    }
    if (batched > 0)
        d.sampleRows(batch, batched, source, static_cast<int32_t>(stepX), static_cast<int32_t>(stepY),
                     d.argb);
    return true;
}

template <Blend B>
void SampleRows(const RasterTarget& target, const RasterSource& source, const Rect& area, const Rect& drawn,
                const Transform2D& inv, const Diffuse& d) {
    constexpr int64_t kHalf = 32768;
    // A pixel is drawn when its centre falls inside the image; samples clamp to the edge texels.
    const int64_t lastX = static_cast<int64_t>(source.width) << 16,
                  lastY = static_cast<int64_t>(source.height) << 16;
    const int64_t stepX = ToFixed(inv.m11), stepY = ToFixed(inv.m12);
    const double perStepX = stepX ? 1.0 / static_cast<double>(stepX) : 0.0;
    const double perStepY = stepY ? 1.0 / static_cast<double>(stepY) : 0.0;
    const int maxX = source.width - 1, maxY = source.height - 1;
    // Every row starts its positions at the area's first column, whichever of its columns are drawn.
    const int from = drawn.left - area.left, to = drawn.right - area.left;
#if defined(__SSE2__)
    const __m128i alphaOr =
        _mm_set_epi32(0, 0, static_cast<int>(source.alphaOr), static_cast<int>(source.alphaOr));
#endif
    for (int y = drawn.top; y < drawn.bottom; ++y) {
        uint32_t* dst = target.pixels + static_cast<size_t>(y) * target.stride + area.left;
        // Texel coordinates of the first pixel centre, less half a texel so that the integer part
        // names the upper-left of the four texels sampled.
        double cx = area.left + 0.5, cy = y + 0.5;
        int64_t fx0 = ToFixed(cx * inv.m11 + cy * inv.m21 + inv.dx - 0.5);
        int64_t fy0 = ToFixed(cx * inv.m12 + cy * inv.m22 + inv.dy - 0.5);
        int first = from, end = to;
        NarrowSpan(fx0, stepX, perStepX, -kHalf, lastX - kHalf, first, end);
        NarrowSpan(fy0, stepY, perStepY, -kHalf, lastY - kHalf, first, end);
        int64_t fx = fx0 + stepX * first, fy = fy0 + stepY * first;
        for (int k = first; k < end; ++k, fx += stepX, fy += stepY) {
            if (fx < -kHalf || fy < -kHalf || fx >= lastX - kHalf || fy >= lastY - kHalf)
                continue;
            int ix = static_cast<int>(fx >> 16), iy = static_cast<int>(fy >> 16);
            uint32_t wx = static_cast<uint32_t>((fx >> 8) & 0xFF),
                     wy = static_cast<uint32_t>((fy >> 8) & 0xFF);
#if defined(__SSE2__)
            if (ix >= 0 && iy >= 0 && ix < maxX && iy < maxY) { // all four texels inside: two loads
                const uint32_t* p = source.pixels + static_cast<size_t>(iy) * source.stride + ix;
                __m128i top = _mm_or_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), alphaOr);
                __m128i bottom = _mm_or_si128(
                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + source.stride)), alphaOr);
                __m128i transparent = _mm_cmpeq_epi8(_mm_or_si128(top, bottom), _mm_setzero_si128());
                if ((_mm_movemask_epi8(transparent) & 0x88) != 0x88)
                    BlendLanes<B>(dst[k], Bilinear(top, bottom, wx, wy), d);
                continue;
            }
#endif
            int x0 = std::max(ix, 0), x1 = std::min(ix + 1, maxX);
            const uint32_t* row0 = source.pixels + static_cast<size_t>(std::max(iy, 0)) * source.stride;
            const uint32_t* row1 =
                source.pixels + static_cast<size_t>(std::min(iy + 1, maxY)) * source.stride;
            uint32_t p00 = row0[x0] | source.alphaOr, p01 = row0[x1] | source.alphaOr;
            uint32_t p10 = row1[x0] | source.alphaOr, p11 = row1[x1] | source.alphaOr;
            if (((p00 | p01 | p10 | p11) >> 24) == 0) // four transparent texels: the alpha test drops it
                continue;
            BlendFiltered<B>(dst[k], p00, p01, p10, p11, wx, wy, d);
        }
    }
}

template <Blend B>
void Rasterize(const RasterTarget& target, const RasterSource& source, const Transform2D& m, const Rect& area,
               const Rect& drawn, const Diffuse& d) {
    bool integerShift = m.m11 == 1.0f && m.m22 == 1.0f && m.m12 == 0.0f && m.m21 == 0.0f &&
                        m.dx == std::floor(m.dx) && m.dy == std::floor(m.dy) && std::fabs(m.dx) < 1e6f &&
                        std::fabs(m.dy) < 1e6f;
    if (integerShift) {
        int ox = static_cast<int>(m.dx), oy = static_cast<int>(m.dy);
        Rect covered = drawn.Intersect(Rect{ox, oy, ox + source.width, oy + source.height});
        if (!covered.IsEmpty())
            CopyRows<B>(target, source, covered, ox, oy, d);
        return;
    }
    Transform2D inv;
    if (m.Inverse(inv) && !SampleRowsWide(target, source, area, drawn, inv, d))
        SampleRows<B>(target, source, area, drawn, inv, d);
}

} // namespace

Rect TransformedBounds(int width, int height, const Transform2D& m, const Rect& clip) {
    float xs[4], ys[4];
    m.Apply(0, 0, xs[0], ys[0]);
    m.Apply(static_cast<float>(width), 0, xs[1], ys[1]);
    m.Apply(0, static_cast<float>(height), xs[2], ys[2]);
    m.Apply(static_cast<float>(width), static_cast<float>(height), xs[3], ys[3]);
    float minX = *std::min_element(xs, xs + 4), maxX = *std::max_element(xs, xs + 4);
    float minY = *std::min_element(ys, ys + 4), maxY = *std::max_element(ys, ys + 4);
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY))
        return Rect{};
    // One pixel of margin for the half-texel fringe of bilinear sampling. Each edge is held inside the
    // clip on both sides before it becomes an int: a sprite far off screen must give an empty area, not a
    // bound of INT_MIN and rows without end.
    auto edge = [](double v, int low, int high) {
        return static_cast<int>(std::clamp(v, static_cast<double>(low), static_cast<double>(high)));
    };
    Rect r{edge(std::floor(minX) - 1.0, clip.left, clip.right),
           edge(std::floor(minY) - 1.0, clip.top, clip.bottom),
           edge(std::ceil(maxX) + 1.0, clip.left, clip.right),
           edge(std::ceil(maxY) + 1.0, clip.top, clip.bottom)};
    return r.IsEmpty() ? Rect{} : r;
}

void RasterizeTexture(const RasterTarget& target, const RasterSource& source, const Transform2D& toScreen,
                      uint32_t diffuse, Blend blend, RasterLoops loops) {
    if (source.width <= 0 || source.height <= 0 || (diffuse >> 24) == 0)
        return;
    const Rect area = TransformedBounds(source.width, source.height, toScreen, target.clip);
    const Rect drawn = target.part ? area.Intersect(*target.part) : area;
    if (drawn.IsEmpty())
        return;
    Diffuse d;
    d.argb = diffuse;
    d.sampleRows = nullptr;
    d.copyRow = nullptr;
    d.planRows = nullptr;
    if (loops != RasterLoops::OnePixel) {
        d.sampleRows = loops == RasterLoops::Widest ? Avx512Sampler(blend) : nullptr;
        if (d.sampleRows)
            d.planRows = Avx512RowPlanner();
        else
            d.sampleRows = Avx2Sampler(blend);
        d.copyRow = Avx2Copier(blend);
    }
    d.a = diffuse >> 24;
    d.r = (diffuse >> 16) & 0xFF;
    d.g = (diffuse >> 8) & 0xFF;
    d.b = diffuse & 0xFF;
    d.white = diffuse == 0xFFFFFFFFu;
#if defined(__SSE2__)
    d.lanes = _mm_setr_epi16(static_cast<short>(d.b), static_cast<short>(d.g), static_cast<short>(d.r),
                             static_cast<short>(d.a), 0, 0, 0, 0);
#endif
    switch (blend) {
        case Blend::Alpha:
            Rasterize<Blend::Alpha>(target, source, toScreen, area, drawn, d);
            break;
        case Blend::Additive:
            Rasterize<Blend::Additive>(target, source, toScreen, area, drawn, d);
            break;
        case Blend::Multiply:
            Rasterize<Blend::Multiply>(target, source, toScreen, area, drawn, d);
            break;
        case Blend::Screen:
            Rasterize<Blend::Screen>(target, source, toScreen, area, drawn, d);
            break;
        case Blend::Opaque:
            Rasterize<Blend::Opaque>(target, source, toScreen, area, drawn, d);
            break;
    }
}

} // namespace sys
