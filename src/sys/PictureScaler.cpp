#include "sys/PictureScaler.h"

#include <algorithm>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace sys {
namespace {

int64_t FloorDivide(int64_t a, int64_t b) {
    int64_t q = a / b;
    return q * b > a ? q - 1 : q;
}

// The weighted mean of two pixels' channels, the weight of the second in 256ths: both for the rows and
// for the columns, so every channel is rounded down the same way twice.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t weight) {
    return (a * (256 - weight) + b * weight) >> 8;
}

#if defined(__x86_64__)
bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// The wide loops do the one-pixel loops' integer arithmetic, lane for lane: a channel times its weight
// fits 16 bits (255 times 256), and so does the sum of the two, shifted down by 8 as Mix does.

// Four picture columns of two rows blended, four channels a pixel.
__attribute__((target("avx2"))) inline __m256i MixFourAvx2(const uint32_t* above, const uint32_t* below,
                                                           __m256i keep, __m256i take) {
    const __m256i a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(above)));
    const __m256i b = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(below)));
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, keep), _mm256_mullo_epi16(b, take)), 8);
}

// Pixels [x, end) of two rows blended into `blended` (four channels a pixel), eight at a time; the pixel the
// loop stopped at.
__attribute__((target("avx2"))) int BlendColumnsAvx2(const uint32_t* above, const uint32_t* below,
                                                     uint32_t weight, uint16_t* blended, int x, int end) {
    const __m256i keep = _mm256_set1_epi16(static_cast<short>(256 - weight));
    const __m256i take = _mm256_set1_epi16(static_cast<short>(weight));
    for (; x + 8 <= end; x += 8) {
        uint16_t* to = blended + x * 4;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), MixFourAvx2(above + x, below + x, keep, take));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 16),
                            MixFourAvx2(above + x + 4, below + x + 4, keep, take));
    }
    return x;
}

// Two output pixels, one a lane, each the sum of its two weighted picture pixels in the lane's low half:
// each reads its two picture pixels, side by side, in one load.
__attribute__((target("avx2"))) inline __m256i WeightedPairAvx2(const uint16_t* blended,
                                                                const ptrdiff_t* columnOffsets,
                                                                const uint16_t* columnWeights,
                                                                ptrdiff_t first, int column) {
    const __m128i one =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(blended + (columnOffsets[column] - first)));
    const __m128i next =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(blended + (columnOffsets[column + 1] - first)));
    const __m256i mixed =
        _mm256_mullo_epi16(_mm256_inserti128_si256(_mm256_castsi128_si256(one), next, 1),
                           _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columnWeights + column * 8)));
    return _mm256_add_epi16(mixed, _mm256_srli_si256(mixed, 8));
}

// Four output pixels from `column`, in the low halves of the lanes: the first and third in the first lane,
// the second and fourth in the second.
__attribute__((target("avx2"))) inline __m256i FourAvx2(const uint16_t* blended,
                                                        const ptrdiff_t* columnOffsets,
                                                        const uint16_t* columnWeights, ptrdiff_t first,
                                                        int column) {
    return _mm256_srli_epi16(
        _mm256_unpacklo_epi64(WeightedPairAvx2(blended, columnOffsets, columnWeights, first, column),
                              WeightedPairAvx2(blended, columnOffsets, columnWeights, first, column + 2)),
        8);
}

// Output pixels [o, right) of a row from the blended columns, eight at a time; the pixel the loop stopped
// at. `columnOffsets` and `first` are in the blended row's 16-bit channels.
__attribute__((target("avx2"))) int ScaleColumnsAvx2(const uint16_t* blended, const ptrdiff_t* columnOffsets,
                                                     const uint16_t* columnWeights, ptrdiff_t first,
                                                     uint32_t* out, int o, int right) {
    const __m256i inOrder = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    for (; o + 8 <= right; o += 8) {
        const __m256i packed = _mm256_permutevar8x32_epi32(
            _mm256_packus_epi16(FourAvx2(blended, columnOffsets, columnWeights, first, o),
                                FourAvx2(blended, columnOffsets, columnWeights, first, o + 4)),
            inOrder);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + o), _mm256_or_si256(packed, opaque));
    }
    return o;
}
#endif

} // namespace

std::vector<PictureScaler::Tap> PictureScaler::Taps(int pictureFrom, int pictureCount, int outputCount) {
    std::vector<Tap> taps(static_cast<size_t>(std::max(outputCount, 0)));
    for (int o = 0; o < outputCount; ++o) {
        // The output pixel's centre in the picture, less half a pixel, in 256ths of a picture pixel.
        const int64_t twice = (2 * int64_t{o} + 1) * pictureCount - outputCount;
        const int64_t position = FloorDivide(twice * 256, 2 * int64_t{outputCount});
        const int64_t whole = FloorDivide(position, 256);
        Tap& tap = taps[static_cast<size_t>(o)];
        if (whole < 0) { // before the first pixel's centre: the edge pixel
            tap = Tap{0, 0, 0};
        } else if (whole >= pictureCount - 1) {
            tap = Tap{pictureCount - 1, pictureCount - 1, 0};
        } else {
            tap = Tap{static_cast<int>(whole), static_cast<int>(whole) + 1,
                      static_cast<uint32_t>(position - whole * 256)};
        }
        tap.first += pictureFrom;
        tap.second += pictureFrom;
    }
    return taps;
}

void PictureScaler::Fit(const Rect& visible, Size output) {
    if (visible == m_visible && output.width == m_output.width && output.height == m_output.height)
        return;
    m_visible = visible;
    m_output = output;
    m_identity = visible.Width() == output.width && visible.Height() == output.height;
    m_columns = Taps(visible.left, visible.Width(), output.width);
    m_rows = Taps(visible.top, visible.Height(), output.height);
    m_columnOffsets.resize(m_columns.size());
    m_columnWeights.resize(m_columns.size() * 8);
    for (size_t o = 0; o < m_columns.size(); ++o)
        m_columnOffsets[o] = ptrdiff_t{m_columns[o].first} * 4;
    for (size_t o = 0; o < m_columns.size(); ++o)
        for (size_t c = 0; c < 4; ++c) {
            m_columnWeights[o * 8 + c] = static_cast<uint16_t>(256 - m_columns[o].weight);
            m_columnWeights[o * 8 + 4 + c] = static_cast<uint16_t>(m_columns[o].weight);
        }
}

void PictureScaler::Reading(const std::vector<Tap>& taps, int first, int end, int& from, int& to) {
    // Both picture indices of the taps grow with the output index.
    const int count = static_cast<int>(taps.size());
    from = 0;
    while (from < count && taps[static_cast<size_t>(from)].second < first)
        ++from;
    to = count;
    while (to > from && taps[static_cast<size_t>(to - 1)].first >= end)
        --to;
}

Rect PictureScaler::OutputArea(const Rect& changed) const {
    const Rect part = changed.Intersect(m_visible);
    if (part.IsEmpty())
        return Rect{};
    Rect area;
    Reading(m_columns, part.left, part.right, area.left, area.right);
    Reading(m_rows, part.top, part.bottom, area.top, area.bottom);
    return area.IsEmpty() ? Rect{} : area;
}

void PictureScaler::Scale(const uint32_t* picture, int picturePitch, uint32_t* output, int outputPitch,
                          const Rect& area, const uint8_t* gamma) {
    const Rect part = area.Intersect(Rect{0, 0, m_output.width, m_output.height});
    if (part.IsEmpty() || m_visible.IsEmpty())
        return;
    auto pictureRow = [&](int y) {
        return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(picture) +
                                                 static_cast<size_t>(y) * picturePitch);
    };
    auto outputRow = [&](int y) {
        return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(output) +
                                           static_cast<size_t>(y) * outputPitch);
    };
    if (m_identity) {
        for (int y = part.top; y < part.bottom; ++y) {
            const uint32_t* from = pictureRow(m_rows[static_cast<size_t>(y)].first) + m_visible.left;
            uint32_t* out = outputRow(y);
            if (gamma) {
                m_gamma.Map(from + part.left, out + part.left, part.Width(), gamma);
                from = out;
            }
            CopyOpaque(from, out, part.left, part.right);
        }
        return;
    }
    // The picture columns the output's [left, right) read, the same for every row.
    const int first = m_columns[static_cast<size_t>(part.left)].first;
    const int count = m_columns[static_cast<size_t>(part.right - 1)].second + 1 - first;
    // The picture may have changed since the last call: no row mapped then is kept.
    for (MappedRow& mapped : m_mapped)
        mapped.y = -1;
    for (int y = part.top; y < part.bottom; ++y) {
        const Tap& row = m_rows[static_cast<size_t>(y)];
        const uint32_t* above = pictureRow(row.first) + first;
        const uint32_t* below = pictureRow(row.second) + first;
        if (gamma) {
            above = Mapped(row.first, row.second, above, count, gamma);
            below = Mapped(row.second, row.first, below, count, gamma);
        }
        ScaleRow(above, below, row.weight, first, count, outputRow(y), part.left, part.right);
    }
}

const uint32_t* PictureScaler::Mapped(int y, int keep, const uint32_t* from, int count,
                                      const uint8_t* gamma) {
    for (const MappedRow& mapped : m_mapped)
        if (mapped.y == y)
            return mapped.pixels.data();
    MappedRow& slot = m_mapped[0].y == keep ? m_mapped[1] : m_mapped[0];
    if (slot.pixels.size() < static_cast<size_t>(count))
        slot.pixels.resize(static_cast<size_t>(count));
    m_gamma.Map(from, slot.pixels.data(), count, gamma);
    slot.y = y;
    return slot.pixels.data();
}

void PictureScaler::CopyOpaque(const uint32_t* from, uint32_t* out, int left, int right) const {
    int x = left;
#if defined(__x86_64__)
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; m_loops != Loops::OnePixel && x + 4 <= right; x += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x)), opaque));
#endif
    for (; x < right; ++x)
        out[x] = 0xFF000000u | from[x];
}

void PictureScaler::BlendRows(const uint32_t* above, const uint32_t* below, uint32_t weight, int count) {
    // A pixel to spare after the last: a tap at the edge reads it with no weight. Every other one is
    // written below, so only the spare is cleared.
    const size_t spare = static_cast<size_t>(count);
    if (m_blended.size() < (spare + 1) * 4)
        m_blended.resize((spare + 1) * 4);
    uint16_t* blended = m_blended.data();
    std::fill_n(blended + spare * 4, 4, uint16_t{0});
    int x = 0;
#if defined(__x86_64__)
    if (m_loops == Loops::Widest && HasAvx2())
        x = BlendColumnsAvx2(above, below, weight, blended, x, count);
    const __m128i zero = _mm_setzero_si128();
    const __m128i keep = _mm_set1_epi16(static_cast<short>(256 - weight));
    const __m128i take = _mm_set1_epi16(static_cast<short>(weight));
    for (; m_loops != Loops::OnePixel && x + 4 <= count; x += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + x));
        const __m128i low = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), keep),
                                                         _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), take)),
                                           8);
        const __m128i high = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), keep),
                                                          _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), take)),
                                            8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(blended + x * 4), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(blended + x * 4 + 8), high);
    }
#endif
    for (; x < count; ++x)
        for (int c = 0; c < 4; ++c)
            blended[x * 4 + c] = static_cast<uint16_t>(
                Mix((above[x] >> (8 * c)) & 0xFF, (below[x] >> (8 * c)) & 0xFF, weight));
}

void PictureScaler::ScaleRow(const uint32_t* above, const uint32_t* below, uint32_t weight, int first,
                             int count, uint32_t* out, int left, int right) {
    // The picture columns the output's [left, right) read, blended between the two rows first.
    BlendRows(above, below, weight, count);
    // The tables in locals: the output row could be any memory, the vectors' own pointers too, as far as the
    // compiler knows.
    const uint16_t* blended = m_blended.data();
    const ptrdiff_t* columnOffsets = m_columnOffsets.data();
    const ptrdiff_t firstOffset = ptrdiff_t{first} * 4;
    const uint16_t* columnWeights = m_columnWeights.data();
    int o = left;
#if defined(__x86_64__)
    if (m_loops == Loops::Widest && HasAvx2())
        o = ScaleColumnsAvx2(blended, columnOffsets, columnWeights, firstOffset, out, o, right);
    // Two output pixels at a time; each reads its two picture pixels, side by side, in one load.
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    auto weighted = [&](int column) {
        const __m128i pair = _mm_loadu_si128(
            reinterpret_cast<const __m128i*>(blended + (columnOffsets[column] - firstOffset)));
        const __m128i mixed = _mm_mullo_epi16(
            pair, _mm_loadu_si128(reinterpret_cast<const __m128i*>(columnWeights + column * 8)));
        return _mm_add_epi16(mixed, _mm_srli_si128(mixed, 8));
    };
    for (; m_loops != Loops::OnePixel && o + 2 <= right; o += 2) {
        const __m128i both = _mm_srli_epi16(_mm_unpacklo_epi64(weighted(o), weighted(o + 1)), 8);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + o),
                         _mm_or_si128(_mm_packus_epi16(both, both), opaque));
    }
#endif
    for (; o < right; ++o) {
        const Tap& column = m_columns[static_cast<size_t>(o)];
        const uint16_t* p = blended + (column.first - first) * 4;
        const uint16_t* q = blended + (column.second - first) * 4;
        uint32_t pixel = 0xFF000000u;
        for (int c = 0; c < 3; ++c)
            pixel |= Mix(p[c], q[c], column.weight) << (8 * c);
        out[o] = pixel;
    }
}

} // namespace sys
