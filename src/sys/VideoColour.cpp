#include "sys/VideoColour.h"

#include <array>
#include <cstdint>

namespace sys {

namespace {

// Studio-range BT.601 in 16.16 fixed point: Y' spans 16..235, Cb and Cr 16..240 around 128.
constexpr int kOne = 1 << 16;
constexpr int kLumaScale = 76309;   // 255 / 219
constexpr int kRedFromCr = 104597;  // 1.596
constexpr int kGreenFromCr = 53279; // 0.813
constexpr int kGreenFromCb = 25675; // 0.392
constexpr int kBlueFromCb = 132201; // 2.017

struct ConversionTables {
    std::array<int32_t, 256> luma{};
    std::array<int32_t, 256> redFromCr{};
    std::array<int32_t, 256> greenFromCrCb{}; // indexed by Cr, Cb added separately
    std::array<int32_t, 256> greenFromCb{};
    std::array<int32_t, 256> blueFromCb{};
};

constexpr ConversionTables MakeTables() {
    ConversionTables tables;
    for (int i = 0; i < 256; ++i) {
        tables.luma[i] = (i - 16) * kLumaScale + kOne / 2; // the half rounds the final shift
        tables.redFromCr[i] = (i - 128) * kRedFromCr;
        tables.greenFromCrCb[i] = -(i - 128) * kGreenFromCr;
        tables.greenFromCb[i] = -(i - 128) * kGreenFromCb;
        tables.blueFromCb[i] = (i - 128) * kBlueFromCb;
    }
    return tables;
}

constexpr ConversionTables kTables = MakeTables();

inline unsigned char ClampToByte(int32_t fixed) {
    const int32_t value = fixed >> 16;
    return static_cast<unsigned char>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

template <int ShiftX, int Red, int Green, int Blue, int Alpha>
void ConvertRow(const unsigned char* luma, const unsigned char* blue, const unsigned char* red, int firstX,
                int width, unsigned char* out) {
    for (int i = 0; i < width; ++i) {
        const int chroma = (firstX + i) >> ShiftX;
        const int32_t y = kTables.luma[luma[i]];
        const int cb = blue[chroma];
        const int cr = red[chroma];
        out[Red] = ClampToByte(y + kTables.redFromCr[cr]);
        out[Green] = ClampToByte(y + kTables.greenFromCrCb[cr] + kTables.greenFromCb[cb]);
        out[Blue] = ClampToByte(y + kTables.blueFromCb[cb]);
        out[Alpha] = 255;
        out += 4;
    }
}

using RowConverter = void (*)(const unsigned char*, const unsigned char*, const unsigned char*, int, int,
                              unsigned char*);

template <int ShiftX> RowConverter PickRowConverter(Rgb32Order order) {
    // Each order gets its own loop: offsets known at compile time keep the four stores simple.
    return order == Rgb32Order::Rgba ? ConvertRow<ShiftX, 0, 1, 2, 3> : ConvertRow<ShiftX, 1, 2, 3, 0>;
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
