#include "sys/VideoColour.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sys {

namespace {

// Studio-range BT.601 in 16.16 fixed point: Y' spans 16..235, Cb and Cr 16..240 around 128.
constexpr int kOne = 1 << 16;
constexpr int kLumaScale = 76309;   // 255 / 219 = 1.164383
constexpr int kRedFromCr = 104597;  // 1.596027
constexpr int kGreenFromCr = 53279; // 0.812968
constexpr int kGreenFromCb = 25675; // 0.391762
constexpr int kBlueFromCb = 132201; // 2.017232
// A luma term plus a chroma term, shifted down, stays within -300..560; the clamp table covers more.
constexpr int kClampBias = 512;

struct ConversionTables {
    std::array<int32_t, 256> luma{};
    std::array<int32_t, 256> redFromCr{};
    std::array<int32_t, 256> greenFromCr{};
    std::array<int32_t, 256> greenFromCb{};
    std::array<int32_t, 256> blueFromCb{};
    std::array<unsigned char, 2 * kClampBias + 256> clamp{};
};

constexpr ConversionTables MakeTables() {
    ConversionTables tables;
    for (int i = 0; i < 256; ++i) {
        tables.luma[i] = (i - 16) * kLumaScale + kOne / 2; // the half rounds the final shift
        tables.redFromCr[i] = (i - 128) * kRedFromCr;
        tables.greenFromCr[i] = -(i - 128) * kGreenFromCr;
        tables.greenFromCb[i] = -(i - 128) * kGreenFromCb;
        tables.blueFromCb[i] = (i - 128) * kBlueFromCb;
    }
    for (int i = 0; i < static_cast<int>(tables.clamp.size()); ++i)
        tables.clamp[i] =
            static_cast<unsigned char>(i < kClampBias ? 0 : (i > kClampBias + 255 ? 255 : i - kClampBias));
    return tables;
}

constexpr ConversionTables kTables = MakeTables();

// A table in place of compare-and-select: clamping is most of the work and its branches mispredict.
inline unsigned char ClampToByte(int32_t fixed) {
    return kTables.clamp[(fixed >> 16) + kClampBias];
}

template <int ShiftX, int Red, int Green, int Blue, int Alpha>
void ConvertPixels(const unsigned char* luma, const unsigned char* blue, const unsigned char* red, int firstX,
                   int from, int width, unsigned char* out) {
    for (int i = from; i < width; ++i) {
        const int chroma = (firstX + i) >> ShiftX;
        const int32_t y = kTables.luma[luma[i]];
        const int cb = blue[chroma];
        const int cr = red[chroma];
        unsigned char* pixel = out + 4 * i;
        pixel[Red] = ClampToByte(y + kTables.redFromCr[cr]);
        pixel[Green] = ClampToByte(y + kTables.greenFromCr[cr] + kTables.greenFromCb[cb]);
        pixel[Blue] = ClampToByte(y + kTables.blueFromCb[cb]);
        pixel[Alpha] = 255;
    }
}

#if defined(__SSE2__)

// Eight pixels at a time in 16-bit lanes: values shifted up by 7 times coefficients scaled by 2^14, high
// halves kept, give terms in 1/32 units, and the saturating pack clamps. A result differs from the 32-bit
// path's by one at most.
constexpr int16_t kSimdLuma = 19077;                // 1.164383 * 2^14
constexpr int16_t kSimdRedFromCr = 26149;           // 1.596027 * 2^14
constexpr int16_t kSimdGreenFromCr = 13320;         // 0.812968 * 2^14
constexpr int16_t kSimdGreenFromCb = 6419;          // 0.391762 * 2^14
constexpr int16_t kSimdBlueFromCbBeyondOne = 16666; // (2.017232 - 1) * 2^14; the whole 1 is added by a shift

// Chroma samples for eight pixels, widened to 16 bits: eight of them, or four each doubled.
template <int ShiftX> inline __m128i LoadChroma(const unsigned char* samples, int i) {
    const __m128i zero = _mm_setzero_si128();
    if constexpr (ShiftX == 0)
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(samples + i)), zero);
    int32_t four;
    std::memcpy(&four, samples + i / 2, 4);
    const __m128i packed = _mm_cvtsi32_si128(four);
    return _mm_unpacklo_epi8(_mm_unpacklo_epi8(packed, packed), zero);
}

// Converts whole groups of eight pixels and returns how many it did. The chroma rows start at the row's
// first pixel.
template <int ShiftX, Rgb32Order Order>
int ConvertPixelsSimd(const unsigned char* luma, const unsigned char* blue, const unsigned char* red,
                      int width, unsigned char* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lumaBase = _mm_set1_epi16(16);
    const __m128i chromaBase = _mm_set1_epi16(128);
    const __m128i half = _mm_set1_epi16(16);
    const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xff));
    int i = 0;
    for (; i + 8 <= width; i += 8) {
        __m128i y = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(luma + i)), zero);
        y = _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(y, lumaBase), 7), _mm_set1_epi16(kSimdLuma));
        y = _mm_add_epi16(y, half);
        const __m128i cb = _mm_slli_epi16(_mm_sub_epi16(LoadChroma<ShiftX>(blue, i), chromaBase), 7);
        const __m128i cr = _mm_slli_epi16(_mm_sub_epi16(LoadChroma<ShiftX>(red, i), chromaBase), 7);

        const __m128i r = _mm_add_epi16(y, _mm_mulhi_epi16(cr, _mm_set1_epi16(kSimdRedFromCr)));
        const __m128i g =
            _mm_sub_epi16(_mm_sub_epi16(y, _mm_mulhi_epi16(cr, _mm_set1_epi16(kSimdGreenFromCr))),
                          _mm_mulhi_epi16(cb, _mm_set1_epi16(kSimdGreenFromCb)));
        const __m128i b = _mm_add_epi16(_mm_add_epi16(y, _mm_srai_epi16(cb, 2)),
                                        _mm_mulhi_epi16(cb, _mm_set1_epi16(kSimdBlueFromCbBeyondOne)));
        const __m128i r8 = _mm_packus_epi16(_mm_srai_epi16(r, 5), zero);
        const __m128i g8 = _mm_packus_epi16(_mm_srai_epi16(g, 5), zero);
        const __m128i b8 = _mm_packus_epi16(_mm_srai_epi16(b, 5), zero);

        __m128i firstPair, secondPair; // byte pairs that interleave into whole pixels
        if constexpr (Order == Rgb32Order::Argb) {
            firstPair = _mm_unpacklo_epi8(opaque, r8);
            secondPair = _mm_unpacklo_epi8(g8, b8);
        } else if constexpr (Order == Rgb32Order::Bgra) {
            firstPair = _mm_unpacklo_epi8(b8, g8);
            secondPair = _mm_unpacklo_epi8(r8, opaque);
        } else {
            firstPair = _mm_unpacklo_epi8(r8, g8);
            secondPair = _mm_unpacklo_epi8(b8, opaque);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), _mm_unpacklo_epi16(firstPair, secondPair));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i + 16),
                         _mm_unpackhi_epi16(firstPair, secondPair));
    }
    return i;
}

#endif

template <int ShiftX, Rgb32Order Order>
void ConvertRow(const unsigned char* luma, const unsigned char* blue, const unsigned char* red, int firstX,
                int width, unsigned char* out) {
    int done = 0;
#if defined(__SSE2__)
    // Doubled chroma lines up with groups of eight pixels only from an even column.
    if (ShiftX == 0 || (firstX & 1) == 0)
        done = ConvertPixelsSimd<ShiftX, Order>(luma, blue + (firstX >> ShiftX), red + (firstX >> ShiftX),
                                                width, out);
#endif
    // Byte positions of red, green, blue and alpha.
    if constexpr (Order == Rgb32Order::Argb)
        ConvertPixels<ShiftX, 1, 2, 3, 0>(luma, blue, red, firstX, done, width, out);
    else if constexpr (Order == Rgb32Order::Bgra)
        ConvertPixels<ShiftX, 2, 1, 0, 3>(luma, blue, red, firstX, done, width, out);
    else
        ConvertPixels<ShiftX, 0, 1, 2, 3>(luma, blue, red, firstX, done, width, out);
}

using RowConverter = void (*)(const unsigned char*, const unsigned char*, const unsigned char*, int, int,
                              unsigned char*);

template <int ShiftX> RowConverter PickRowConverter(Rgb32Order order) {
    switch (order) {
        case Rgb32Order::Argb:
            return ConvertRow<ShiftX, Rgb32Order::Argb>;
        case Rgb32Order::Bgra:
            return ConvertRow<ShiftX, Rgb32Order::Bgra>;
        case Rgb32Order::Rgba:
            break;
    }
    return ConvertRow<ShiftX, Rgb32Order::Rgba>;
}

} // namespace

void ConvertPictureToRgb32(const VideoPicture& picture, Rgb32Order order, unsigned char* destination) {
    const RowConverter convert =
        picture.chromaShiftX ? PickRowConverter<1>(order) : PickRowConverter<0>(order);
    const auto rowBytes = static_cast<std::ptrdiff_t>(picture.width) * 4;
    for (int row = 0; row < picture.height; ++row) {
        const int frameRow = picture.y + row;
        const int chromaRow = frameRow >> picture.chromaShiftY;
        const unsigned char* luma = picture.luma.data + frameRow * picture.luma.stride + picture.x;
        const unsigned char* blue = picture.blue.data + chromaRow * picture.blue.stride;
        const unsigned char* red = picture.red.data + chromaRow * picture.red.stride;
        convert(luma, blue, red, picture.x, picture.width, destination + row * rowBytes);
    }
}

} // namespace sys
