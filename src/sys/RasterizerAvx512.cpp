// Compiled for AVX-512 (F, BW and DQ) and only called after the processor was found to have it. As in the
// AVX2 file, nothing here may be shared with other files.
#include "sys/RasterizerWide.h"

// GCC 12's own 512-bit intrinsics trip its maybe-uninitialized warning (an undefined vector they pass
// through); nothing of ours is concerned. clang has no such warning.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

namespace sys {
namespace {

bool HasAvx512() {
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512dq");
    return has;
}

// Sixteen pixels as two vectors of 16-bit lanes: blue and red, green and alpha (each pixel's lanes in
// its own 32 bits, the lower channel first).
struct Channels {
    __m512i br, ga;
};

inline Channels Split(__m512i pixels) {
    return Channels{_mm512_and_si512(pixels, _mm512_set1_epi32(0x00FF00FF)), _mm512_srli_epi16(pixels, 8)};
}

inline __m512i Join(const Channels& c) {
    return _mm512_or_si512(_mm512_or_si512(c.br, _mm512_slli_epi16(c.ga, 8)),
                           _mm512_set1_epi32(static_cast<int>(0xFF000000u)));
}

// round(x / 255) in each 16-bit lane, for x up to 255 * 255.
inline __m512i Div255(__m512i x) {
    return _mm512_mulhi_epu16(_mm512_add_epi16(x, _mm512_set1_epi16(128)), _mm512_set1_epi16(257));
}

// (a * wa + b * wb) >> 8 in each 16-bit lane, the weights summing to 256.
inline __m512i Lerp(__m512i a, __m512i b, __m512i wa, __m512i wb) {
    return _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(a, wa), _mm512_mullo_epi16(b, wb)), 8);
}

// A weight 0..255 from bits 8..15 of each 32-bit position, in both 16-bit halves.
inline __m512i Weight(__m512i position) {
    const __m512i byteOne = _mm512_set4_epi32(0x800D800D, 0x80098009, 0x80058005, 0x80018001);
    return _mm512_shuffle_epi8(position, byteOne);
}

// Texels of sixteen samples, split into channels; lanes outside `live` are not read and come out 0.
// `Opaque` marks every texel opaque, for images whose alpha bytes mean nothing.
template <bool Opaque> inline Channels Texels(const int* texels, __m512i index, __mmask16 live) {
    __m512i p = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), live, index, texels, 4);
    if constexpr (Opaque)
        p = _mm512_or_si512(p, _mm512_set1_epi32(static_cast<int>(0xFF000000u)));
    return Split(p);
}

// The one-pixel loop's blend of the samples over the pixels at dst, for the pixels in `live`. A
// pixel whose sample's alpha (after modulation) is 0 keeps its value.
template <Blend B, bool Tinted>
inline void BlendStore(uint32_t* dst, Channels s, const Channels& tint, __mmask16 live) {
    if constexpr (Tinted) {
        s.br = Div255(_mm512_mullo_epi16(s.br, tint.br));
        s.ga = Div255(_mm512_mullo_epi16(s.ga, tint.ga));
    }
    __m512i alpha = _mm512_srli_epi32(s.ga, 16);
    __mmask16 drawn = live & _mm512_test_epi32_mask(alpha, alpha); // the alpha test
    if (!drawn)
        return;
    Channels out;
    const __m512i full = _mm512_set1_epi16(255);
    if constexpr (B == Blend::Opaque) {
        out = s;
    } else {
        Channels t = Split(_mm512_maskz_loadu_epi32(drawn, dst));
        if constexpr (B == Blend::Alpha) {
            __m512i a = _mm512_or_si512(alpha, _mm512_slli_epi32(alpha, 16));
            __m512i ia = _mm512_sub_epi16(full, a);
            out.br = Div255(_mm512_add_epi16(_mm512_mullo_epi16(s.br, a), _mm512_mullo_epi16(t.br, ia)));
            out.ga = Div255(_mm512_add_epi16(_mm512_mullo_epi16(s.ga, a), _mm512_mullo_epi16(t.ga, ia)));
        } else if constexpr (B == Blend::Additive) {
            out.br = _mm512_min_epu16(_mm512_add_epi16(s.br, t.br), full);
            out.ga = _mm512_min_epu16(_mm512_add_epi16(s.ga, t.ga), full);
        } else if constexpr (B == Blend::Multiply) {
            out.br = Div255(_mm512_mullo_epi16(t.br, s.br));
            out.ga = Div255(_mm512_mullo_epi16(t.ga, s.ga));
        } else {
            out.br = _mm512_add_epi16(Div255(_mm512_mullo_epi16(s.br, _mm512_sub_epi16(full, t.br))), t.br);
            out.ga = _mm512_add_epi16(Div255(_mm512_mullo_epi16(s.ga, _mm512_sub_epi16(full, t.ga))), t.ga);
        }
    }
    _mm512_mask_storeu_epi32(dst, drawn, Join(out));
}

template <Blend B, bool Tinted, bool Opaque>
void SampleRowsAs(const WideRow* rows, int rowCount, const RasterSource& source, int32_t stepX, int32_t stepY,
                  uint32_t diffuse) {
    const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    // The positions of the lanes from a row's first, and the step from one group of lanes to the next.
    const __m512i laneX = _mm512_mullo_epi32(lanes, _mm512_set1_epi32(stepX));
    const __m512i laneY = _mm512_mullo_epi32(lanes, _mm512_set1_epi32(stepY));
    const __m512i groupX = _mm512_set1_epi32(static_cast<int>(static_cast<uint32_t>(stepX) * 16u));
    const __m512i groupY = _mm512_set1_epi32(static_cast<int>(static_cast<uint32_t>(stepY) * 16u));
    const __m512i maxX = _mm512_set1_epi32(source.width - 1), maxY = _mm512_set1_epi32(source.height - 1);
    // Rows are below 2^14 and so is the stride: one 16-bit multiply-add gives a row's offset.
    const __m512i stride = _mm512_set1_epi32(source.stride);
    const __m512i one = _mm512_set1_epi32(1), zero = _mm512_setzero_si512();
    const __m512i whole = _mm512_set1_epi16(256);
    const __m512i half = _mm512_set1_epi32(0x8000);
    const Channels tint = Split(_mm512_set1_epi32(static_cast<int>(diffuse)));
    // A pixel is drawn when its centre falls inside the image: -1/2 <= position < size - 1/2, one
    // unsigned comparison of the position plus a half.
    const __m512i limitX = _mm512_set1_epi32(static_cast<int>(static_cast<uint32_t>(source.width) << 16));
    const __m512i limitY = _mm512_set1_epi32(static_cast<int>(static_cast<uint32_t>(source.height) << 16));
    const int* texels = reinterpret_cast<const int*>(source.pixels);
    for (const WideRow* row = rows; row != rows + rowCount; ++row) {
        uint32_t* dst = row->dst;
        const int count = row->count;
        __m512i fx = _mm512_add_epi32(_mm512_set1_epi32(row->fx), laneX);
        __m512i fy = _mm512_add_epi32(_mm512_set1_epi32(row->fy), laneY);
        for (int k = 0; k < count; k += 16) {
            __mmask16 live = _mm512_cmplt_epu32_mask(_mm512_add_epi32(fx, half), limitX) &
                             _mm512_cmplt_epu32_mask(_mm512_add_epi32(fy, half), limitY);
            if (count - k < 16)
                live &= static_cast<__mmask16>((1u << (count - k)) - 1);
            // Lanes outside the image compute nonsense positions; they read nothing and are not stored.
            // Inside, a sample's upper-left texel lies from -1 to the last one on each axis, so one side
            // of each clamp is enough.
            if (live) {
                __m512i ix = _mm512_srai_epi32(fx, 16), iy = _mm512_srai_epi32(fy, 16);
                __m512i x0 = _mm512_max_epi32(ix, zero),
                        x1 = _mm512_min_epi32(_mm512_add_epi32(ix, one), maxX);
                __m512i row0 = _mm512_madd_epi16(_mm512_max_epi32(iy, zero), stride);
                __m512i row1 = _mm512_madd_epi16(_mm512_min_epi32(_mm512_add_epi32(iy, one), maxY), stride);
                Channels p00 = Texels<Opaque>(texels, _mm512_add_epi32(row0, x0), live);
                Channels p01 = Texels<Opaque>(texels, _mm512_add_epi32(row0, x1), live);
                Channels p10 = Texels<Opaque>(texels, _mm512_add_epi32(row1, x0), live);
                Channels p11 = Texels<Opaque>(texels, _mm512_add_epi32(row1, x1), live);
                __m512i wx = Weight(fx), wy = Weight(fy);
                __m512i ix16 = _mm512_sub_epi16(whole, wx), iy16 = _mm512_sub_epi16(whole, wy);
                // Down each column first, then across: the order the one-pixel loop rounds in.
                Channels left{Lerp(p00.br, p10.br, iy16, wy), Lerp(p00.ga, p10.ga, iy16, wy)};
                Channels right{Lerp(p01.br, p11.br, iy16, wy), Lerp(p01.ga, p11.ga, iy16, wy)};
                Channels sample{Lerp(left.br, right.br, ix16, wx), Lerp(left.ga, right.ga, ix16, wx)};
                BlendStore<B, Tinted>(dst + k, sample, tint, live);
            }
            fx = _mm512_add_epi32(fx, groupX);
            fy = _mm512_add_epi32(fy, groupY);
        }
    }
}

template <Blend B>
void SampleRows(const WideRow* rows, int rowCount, const RasterSource& source, int32_t stepX, int32_t stepY,
                uint32_t diffuse) {
    const bool tinted = diffuse != 0xFFFFFFFFu, opaque = source.alphaOr != 0;
    if (!tinted && !opaque)
        SampleRowsAs<B, false, false>(rows, rowCount, source, stepX, stepY, diffuse);
    else if (!tinted)
        SampleRowsAs<B, false, true>(rows, rowCount, source, stepX, stepY, diffuse);
    else if (!opaque)
        SampleRowsAs<B, true, false>(rows, rowCount, source, stepX, stepY, diffuse);
    else
        SampleRowsAs<B, true, true>(rows, rowCount, source, stepX, stepY, diffuse);
}

// Nearest 16.16 fixed-point value of eight coordinates, halves away from zero, held within +-2^40 (a
// coordinate that is not a number at +2^40), as the one-row set-up makes it.
inline __m512i ToFixed(__m512d v) {
    const __m512d limit = _mm512_set1_pd(1099511627776.0);
    v = _mm512_mul_pd(v, _mm512_set1_pd(65536.0));
    const __mmask8 notANumber = _mm512_cmp_pd_mask(v, v, _CMP_UNORD_Q);
    v = _mm512_min_pd(_mm512_max_pd(v, _mm512_sub_pd(_mm512_setzero_pd(), limit)), limit);
    v = _mm512_mask_blend_pd(notANumber, v, limit);
    const __mmask8 negative = _mm512_cmp_pd_mask(v, _mm512_setzero_pd(), _CMP_LT_OQ);
    v = _mm512_add_pd(v, _mm512_mask_blend_pd(negative, _mm512_set1_pd(0.5), _mm512_set1_pd(-0.5)));
    return _mm512_cvttpd_epi64(v);
}

// The steps k of eight rows at which f0 + k * step may lie in [lo, hi), as [from, to) in real numbers,
// two steps wider on each side; an empty span where no step can.
inline void Span(__m512i f0, int64_t step, int64_t lo, int64_t hi, __m512d& from, __m512d& to) {
    const __m512d huge = _mm512_set1_pd(1e300);
    if (step == 0) {
        const __m512i low = _mm512_set1_epi64(lo), high = _mm512_set1_epi64(hi);
        const __mmask8 inside = _mm512_cmpge_epi64_mask(f0, low) & _mm512_cmplt_epi64_mask(f0, high);
        from = _mm512_mask_blend_pd(inside, huge, _mm512_sub_pd(_mm512_setzero_pd(), huge));
        to = _mm512_mask_blend_pd(inside, _mm512_sub_pd(_mm512_setzero_pd(), huge), huge);
        return;
    }
    const __m512d perStep = _mm512_set1_pd(1.0 / static_cast<double>(step));
    const __m512d start = _mm512_cvtepi64_pd(f0);
    const __m512d a = _mm512_mul_pd(_mm512_sub_pd(_mm512_set1_pd(static_cast<double>(lo)), start), perStep);
    const __m512d b = _mm512_mul_pd(_mm512_sub_pd(_mm512_set1_pd(static_cast<double>(hi)), start), perStep);
    from = _mm512_sub_pd(_mm512_min_pd(a, b), _mm512_set1_pd(2.0));
    to = _mm512_add_pd(_mm512_max_pd(a, b), _mm512_set1_pd(2.0));
}

int PlanRows(const WideRowPlan& plan, int from, int rowCount, WideRow* rows) {
    alignas(64) int64_t fx[8], fy[8];
    alignas(32) int32_t first[8], end[8];
    const __m512d cxm11 = _mm512_set1_pd(plan.cx * plan.m11), cxm12 = _mm512_set1_pd(plan.cx * plan.m12);
    const __m512d m21 = _mm512_set1_pd(plan.m21), m22 = _mm512_set1_pd(plan.m22);
    const __m512d dx = _mm512_set1_pd(plan.dx), dy = _mm512_set1_pd(plan.dy), half = _mm512_set1_pd(0.5);
    const __m512d count = _mm512_set1_pd(plan.count);
    const __m512i stepX = _mm512_set1_epi64(plan.stepX), stepY = _mm512_set1_epi64(plan.stepY);
    int written = 0;
    for (int group = 0; group < rowCount; group += 8) {
        const int y = plan.top + from + group;
        // Row centres: y + k + 1/2, exact in doubles. The sums run in the one-row set-up's order.
        const __m512d cy =
            _mm512_add_pd(_mm512_cvtepi32_pd(_mm256_add_epi32(_mm256_set1_epi32(y),
                                                              _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7))),
                          half);
        const __m512i fx0 =
            ToFixed(_mm512_sub_pd(_mm512_add_pd(_mm512_add_pd(cxm11, _mm512_mul_pd(cy, m21)), dx), half));
        const __m512i fy0 =
            ToFixed(_mm512_sub_pd(_mm512_add_pd(_mm512_add_pd(cxm12, _mm512_mul_pd(cy, m22)), dy), half));
        __m512d fromX, toX, fromY, toY;
        Span(fx0, plan.stepX, plan.loX, plan.hiX, fromX, toX);
        Span(fy0, plan.stepY, plan.loY, plan.hiY, fromY, toY);
        // Clamped to the row before they are made integers: no conversion sees a value out of range.
        const __m512d lo =
            _mm512_min_pd(_mm512_max_pd(_mm512_max_pd(fromX, fromY), _mm512_setzero_pd()), count);
        const __m512d hi = _mm512_max_pd(_mm512_min_pd(_mm512_min_pd(toX, toY), count), lo);
        const __m256i firstPixel = _mm512_cvttpd_epi32(lo), endPixel = _mm512_cvttpd_epi32(hi);
        const __m512i firstWide = _mm512_cvtepi32_epi64(firstPixel);
        _mm512_store_si512(fx, _mm512_add_epi64(fx0, _mm512_mullo_epi64(stepX, firstWide)));
        _mm512_store_si512(fy, _mm512_add_epi64(fy0, _mm512_mullo_epi64(stepY, firstWide)));
        _mm256_store_si256(reinterpret_cast<__m256i*>(first), firstPixel);
        _mm256_store_si256(reinterpret_cast<__m256i*>(end), endPixel);
        const int lanes = rowCount - group < 8 ? rowCount - group : 8;
        for (int k = 0; k < lanes; ++k) {
            if (first[k] >= end[k])
                continue;
            uint32_t* dst = plan.firstPixel + static_cast<size_t>(from + group + k) * plan.stride + first[k];
            rows[written++] =
                WideRow{dst, end[k] - first[k], static_cast<int32_t>(fx[k]), static_cast<int32_t>(fy[k])};
        }
    }
    return written;
}

} // namespace

WidePlanRows Avx512RowPlanner() {
    return HasAvx512() ? PlanRows : nullptr;
}

WideSampleRows Avx512Sampler(Blend blend) {
    if (!HasAvx512())
        return nullptr;
    switch (blend) {
        case Blend::Alpha:
            return SampleRows<Blend::Alpha>;
        case Blend::Additive:
            return SampleRows<Blend::Additive>;
        case Blend::Multiply:
            return SampleRows<Blend::Multiply>;
        case Blend::Screen:
            return SampleRows<Blend::Screen>;
        case Blend::Opaque:
            return SampleRows<Blend::Opaque>;
    }
    return nullptr;
}

} // namespace sys
