// Compiled for AVX2 and only called after the processor was found to have it. Nothing here may be
// shared with other files (no templates or inline functions of the standard library), so no code
// built for AVX2 runs where it was not asked for.
#include "sys/RasterizerWide.h"

#include <immintrin.h>

namespace sys {
namespace {

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Eight pixels as two vectors of 16-bit lanes: blue and red, green and alpha (each pixel's lanes in
// its own 32 bits, the lower channel first).
struct Channels {
    __m256i br, ga;
};

inline Channels Split(__m256i pixels) {
    return Channels{_mm256_and_si256(pixels, _mm256_set1_epi32(0x00FF00FF)), _mm256_srli_epi16(pixels, 8)};
}

inline __m256i Join(const Channels& c) {
    return _mm256_or_si256(_mm256_or_si256(c.br, _mm256_slli_epi16(c.ga, 8)),
                           _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
}

// round(x / 255) in each 16-bit lane, for x up to 255 * 255.
inline __m256i Div255(__m256i x) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// (a * wa + b * wb) >> 8 in each 16-bit lane, the weights summing to 256.
inline __m256i Lerp(__m256i a, __m256i b, __m256i wa, __m256i wb) {
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, wa), _mm256_mullo_epi16(b, wb)), 8);
}

// A weight 0..255 from bits 8..15 of each 32-bit position, in both 16-bit halves.
inline __m256i Weight(__m256i position) {
    const __m256i byteOne = _mm256_setr_epi8(1, -1, 1, -1, 5, -1, 5, -1, 9, -1, 9, -1, 13, -1, 13, -1, //
                                             1, -1, 1, -1, 5, -1, 5, -1, 9, -1, 9, -1, 13, -1, 13, -1);
    return _mm256_shuffle_epi8(position, byteOne);
}

// The diffuse colour's channels, as Split lays out pixels.
inline Channels DiffuseChannels(uint32_t argb) {
    return Split(_mm256_set1_epi32(static_cast<int>(argb)));
}

// Lanes [0, count) of eight.
inline __m256i FirstLanes(int count) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// Modulates the samples by the diffuse colour (when tinted), blends them over the eight pixels at dst
// and stores those whose lanes are set in `live`. A pixel whose sample's alpha (after modulation) is 0
// keeps its value.
template <Blend B, bool Tinted>
inline void BlendStore(uint32_t* dst, Channels s, const Channels& diffuse, __m256i live) {
    int liveLanes = _mm256_movemask_ps(_mm256_castsi256_ps(live));
    if (liveLanes == 0)
        return;
    if constexpr (Tinted) {
        s.br = Div255(_mm256_mullo_epi16(s.br, diffuse.br));
        s.ga = Div255(_mm256_mullo_epi16(s.ga, diffuse.ga));
    }
    const bool whole = liveLanes == 0xFF;
    __m256i old = whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst))
                        : _mm256_maskload_epi32(reinterpret_cast<const int*>(dst), live);
    Channels t = Split(old);
    __m256i alpha = _mm256_srli_epi32(s.ga, 16);
    const __m256i full = _mm256_set1_epi16(255);
    Channels out;
    if constexpr (B == Blend::Alpha) {
        __m256i a = _mm256_or_si256(alpha, _mm256_slli_epi32(alpha, 16));
        __m256i ia = _mm256_sub_epi16(full, a);
        out.br = Div255(_mm256_add_epi16(_mm256_mullo_epi16(s.br, a), _mm256_mullo_epi16(t.br, ia)));
        out.ga = Div255(_mm256_add_epi16(_mm256_mullo_epi16(s.ga, a), _mm256_mullo_epi16(t.ga, ia)));
    } else if constexpr (B == Blend::Additive) {
        out.br = _mm256_min_epu16(_mm256_add_epi16(s.br, t.br), full);
        out.ga = _mm256_min_epu16(_mm256_add_epi16(s.ga, t.ga), full);
    } else if constexpr (B == Blend::Multiply) {
        out.br = Div255(_mm256_mullo_epi16(t.br, s.br));
        out.ga = Div255(_mm256_mullo_epi16(t.ga, s.ga));
    } else if constexpr (B == Blend::Screen) {
        out.br = _mm256_add_epi16(Div255(_mm256_mullo_epi16(s.br, _mm256_sub_epi16(full, t.br))), t.br);
        out.ga = _mm256_add_epi16(Div255(_mm256_mullo_epi16(s.ga, _mm256_sub_epi16(full, t.ga))), t.ga);
    } else {
        out = s;
    }
    __m256i keep = _mm256_cmpeq_epi32(alpha, _mm256_setzero_si256()); // the alpha test
    __m256i result = _mm256_blendv_epi8(Join(out), old, keep);
    if (whole)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), result);
    else
        _mm256_maskstore_epi32(reinterpret_cast<int*>(dst), live, result);
}

inline __m256i Clamp(__m256i v, __m256i high) {
    return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), high);
}

// Four texels of eight samples, split into channels; `alphaOr` marks every texel opaque for images
// without alpha.
inline Channels Texels(const int* texels, __m256i index, __m256i alphaOr) {
    return Split(_mm256_or_si256(_mm256_i32gather_epi32(texels, index, 4), alphaOr));
}

template <Blend B, bool Tinted>
void SampleRowsAs(const WideRow* rows, int rowCount, const RasterSource& source, int32_t stepX, int32_t stepY,
                  uint32_t diffuse) {
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // The positions of the lanes from a row's first, and the step from one group of lanes to the next.
    const __m256i laneX = _mm256_mullo_epi32(lanes, _mm256_set1_epi32(stepX));
    const __m256i laneY = _mm256_mullo_epi32(lanes, _mm256_set1_epi32(stepY));
    const __m256i groupX = _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(stepX) * 8u));
    const __m256i groupY = _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(stepY) * 8u));
    const __m256i maxX = _mm256_set1_epi32(source.width - 1), maxY = _mm256_set1_epi32(source.height - 1);
    // Rows are below 2^14 and so is the stride: one 16-bit multiply-add gives a row's offset.
    const __m256i stride = _mm256_set1_epi32(source.stride);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i alphaOr = _mm256_set1_epi32(static_cast<int>(source.alphaOr));
    const __m256i whole = _mm256_set1_epi16(256);
    const Channels tint = DiffuseChannels(diffuse);
    // A pixel is drawn when its centre falls inside the image: -1/2 <= position < size - 1/2, tested
    // as one unsigned comparison of the position plus a half (signed after flipping the top bit).
    const __m256i halfFlipped = _mm256_set1_epi32(static_cast<int>(0x80008000u));
    const __m256i limitX =
        _mm256_set1_epi32(static_cast<int>((static_cast<uint32_t>(source.width) << 16) ^ 0x80000000u));
    const __m256i limitY =
        _mm256_set1_epi32(static_cast<int>((static_cast<uint32_t>(source.height) << 16) ^ 0x80000000u));
    const int* texels = reinterpret_cast<const int*>(source.pixels);
    for (const WideRow* row = rows; row != rows + rowCount; ++row) {
        uint32_t* dst = row->dst;
        const int count = row->count;
        __m256i fx = _mm256_add_epi32(_mm256_set1_epi32(row->fx), laneX);
        __m256i fy = _mm256_add_epi32(_mm256_set1_epi32(row->fy), laneY);
        for (int k = 0; k < count; k += 8) {
            __m256i live = _mm256_and_si256(_mm256_cmpgt_epi32(limitX, _mm256_add_epi32(fx, halfFlipped)),
                                            _mm256_cmpgt_epi32(limitY, _mm256_add_epi32(fy, halfFlipped)));
            if (count - k < 8)
                live = _mm256_and_si256(live, FirstLanes(count - k));
            // Lanes outside the image compute nonsense positions: clamping keeps their reads inside the
            // source, and they are not stored.
            if (!_mm256_testz_si256(live, live)) {
                __m256i ix = _mm256_srai_epi32(fx, 16), iy = _mm256_srai_epi32(fy, 16);
                __m256i x0 = Clamp(ix, maxX), x1 = Clamp(_mm256_add_epi32(ix, one), maxX);
                __m256i row0 = _mm256_madd_epi16(Clamp(iy, maxY), stride);
                __m256i row1 = _mm256_madd_epi16(Clamp(_mm256_add_epi32(iy, one), maxY), stride);
                Channels p00 = Texels(texels, _mm256_add_epi32(row0, x0), alphaOr);
                Channels p01 = Texels(texels, _mm256_add_epi32(row0, x1), alphaOr);
                Channels p10 = Texels(texels, _mm256_add_epi32(row1, x0), alphaOr);
                Channels p11 = Texels(texels, _mm256_add_epi32(row1, x1), alphaOr);
                __m256i wx = Weight(fx), wy = Weight(fy);
                __m256i ix16 = _mm256_sub_epi16(whole, wx), iy16 = _mm256_sub_epi16(whole, wy);
                // Down each column first, then across: the order the one-pixel loop rounds in.
                Channels left{Lerp(p00.br, p10.br, iy16, wy), Lerp(p00.ga, p10.ga, iy16, wy)};
                Channels right{Lerp(p01.br, p11.br, iy16, wy), Lerp(p01.ga, p11.ga, iy16, wy)};
                Channels sample{Lerp(left.br, right.br, ix16, wx), Lerp(left.ga, right.ga, ix16, wx)};
                BlendStore<B, Tinted>(dst + k, sample, tint, live);
            }
            fx = _mm256_add_epi32(fx, groupX);
            fy = _mm256_add_epi32(fy, groupY);
        }
    }
}

template <Blend B>
void SampleRows(const WideRow* rows, int rowCount, const RasterSource& source, int32_t stepX, int32_t stepY,
                uint32_t diffuse) {
    if (diffuse == 0xFFFFFFFFu)
        SampleRowsAs<B, false>(rows, rowCount, source, stepX, stepY, diffuse);
    else
        SampleRowsAs<B, true>(rows, rowCount, source, stepX, stepY, diffuse);
}

template <Blend B, bool Tinted>
void CopyRowAs(uint32_t* dst, const uint32_t* texels, uint32_t alphaOr, int count, uint32_t diffuse) {
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(alphaOr));
    const Channels tint = DiffuseChannels(diffuse);
    for (int k = 0; k < count; k += 8) {
        const __m256i live = count - k >= 8 ? _mm256_set1_epi32(-1) : FirstLanes(count - k);
        __m256i p = _mm256_maskload_epi32(reinterpret_cast<const int*>(texels + k), live);
        BlendStore<B, Tinted>(dst + k, Split(_mm256_or_si256(p, alpha)), tint, live);
    }
}

template <Blend B>
void CopyRow(uint32_t* dst, const uint32_t* texels, uint32_t alphaOr, int count, uint32_t diffuse) {
    if (diffuse == 0xFFFFFFFFu)
        CopyRowAs<B, false>(dst, texels, alphaOr, count, diffuse);
    else
        CopyRowAs<B, true>(dst, texels, alphaOr, count, diffuse);
}

} // namespace

WideSampleRows Avx2Sampler(Blend blend) {
    if (!HasAvx2())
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

WideCopyRow Avx2Copier(Blend blend) {
    if (!HasAvx2())
        return nullptr;
    switch (blend) {
        case Blend::Alpha:
            return CopyRow<Blend::Alpha>;
        case Blend::Additive:
            return CopyRow<Blend::Additive>;
        case Blend::Multiply:
            return CopyRow<Blend::Multiply>;
        case Blend::Screen:
            return CopyRow<Blend::Screen>;
        case Blend::Opaque:
            return CopyRow<Blend::Opaque>;
    }
    return nullptr;
}

} // namespace sys
