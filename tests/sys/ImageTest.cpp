#include "sys/Image.h"
#include "support/ImageWriter.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

using sys::PixelFormat;

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

enum class Kind { Png, Jpeg, Tga };

// A 2x2 image in `channels` channels: red, green / blue, and a half-transparent white.
std::vector<uint8_t> Encode(Kind kind, int channels) {
    const uint8_t rgba[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}};
    std::vector<uint8_t> pixels;
    for (const auto& p : rgba) {
        for (int c = 0; c < channels; ++c)
            pixels.push_back(p[c]);
    }
    std::vector<uint8_t> file;
    switch (kind) {
        case Kind::Png:
            stbi_write_png_to_func(AppendBytes, &file, 2, 2, channels, pixels.data(), 2 * channels);
            break;
        case Kind::Jpeg:
            stbi_write_jpg_to_func(AppendBytes, &file, 2, 2, channels, pixels.data(), 100);
            break;
        case Kind::Tga:
            stbi_write_tga_with_rle = 0;
            stbi_write_tga_to_func(AppendBytes, &file, 2, 2, channels, pixels.data());
            break;
    }
    return file;
}

struct FormatCase {
    const char* name;
    Kind kind;
    int channels;
    PixelFormat format;
};

const FormatCase kFormatCases[] = {
    {"PNG with alpha", Kind::Png, 4, PixelFormat::A8R8G8B8},
    {"PNG without alpha", Kind::Png, 3, PixelFormat::X8R8G8B8},
    {"grey PNG", Kind::Png, 1, PixelFormat::X8R8G8B8},
    {"TGA with alpha", Kind::Tga, 4, PixelFormat::A8R8G8B8},
    {"TGA without alpha", Kind::Tga, 3, PixelFormat::X8R8G8B8},
    {"JPEG", Kind::Jpeg, 3, PixelFormat::X8R8G8B8},
};

TEST(Image, FormatClassAndSizeFromHeaderAndFromDecode) {
    for (const FormatCase& c : kFormatCases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file = Encode(c.kind, c.channels);
        sys::ImageInfo info;
        ASSERT_TRUE(sys::ReadImageInfo(file.data(), file.size(), info));
        EXPECT_EQ(info.width, 2);
        EXPECT_EQ(info.height, 2);
        EXPECT_EQ(info.format, c.format);
        sys::Image image;
        ASSERT_TRUE(sys::DecodeImage(file.data(), file.size(), image));
        EXPECT_EQ(image.width, 2);
        EXPECT_EQ(image.height, 2);
        EXPECT_EQ(image.format, c.format);
        ASSERT_EQ(image.pixels.size(), 4u);
    }
}

TEST(Image, LosslessPixelsArriveAsStraightArgb) {
    for (Kind kind : {Kind::Png, Kind::Tga}) {
        std::vector<uint8_t> file = Encode(kind, 4);
        sys::Image image;
        ASSERT_TRUE(sys::DecodeImage(file.data(), file.size(), image));
        EXPECT_EQ(image.pixels, (std::vector<uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF}));
    }
    std::vector<uint8_t> rgb = Encode(Kind::Png, 3);
    sys::Image opaque;
    ASSERT_TRUE(sys::DecodeImage(rgb.data(), rgb.size(), opaque));
    EXPECT_EQ(opaque.pixels[3], 0xFFFFFFFFu); // no alpha channel: opaque
}

TEST(Image, JpegColoursSurviveWithinItsLoss) {
    std::vector<uint8_t> pixels(8 * 8 * 3);
    for (size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = 200;
        pixels[i + 1] = 100;
        pixels[i + 2] = 50;
    }
    std::vector<uint8_t> file;
    stbi_write_jpg_to_func(AppendBytes, &file, 8, 8, 3, pixels.data(), 100);
    sys::Image image;
    ASSERT_TRUE(sys::DecodeImage(file.data(), file.size(), image));
    uint32_t p = image.pixels[27];
    EXPECT_EQ(p >> 24, 0xFFu);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 200, 3);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 100, 3);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 50, 3);
}

// An RGB PNG made transparent by a colour key (a tRNS chunk): the header alone says no alpha, the
// decoded image has it, and the texture cache reports what it decoded.
TEST(Image, ColourKeyedPngDecodesWithAlpha) {
    std::vector<uint8_t> png = Encode(Kind::Png, 3);
    uint8_t chunk[4 + 4 + 6 + 4] = {0, 0, 0, 6, 't', 'R', 'N', 'S', 0, 0, 0, 255, 0, 0}; // key: pure green
    unsigned crc = stbiw__crc32(chunk + 4, 4 + 6);
    for (int i = 0; i < 4; ++i)
        chunk[14 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    const size_t afterHeader = 8 + 4 + 4 + 13 + 4; // signature and IHDR
    png.insert(png.begin() + afterHeader, chunk, chunk + sizeof chunk);
    sys::ImageInfo info;
    ASSERT_TRUE(sys::ReadImageInfo(png.data(), png.size(), info));
    EXPECT_EQ(info.format, PixelFormat::X8R8G8B8);
    sys::Image image;
    ASSERT_TRUE(sys::DecodeImage(png.data(), png.size(), image));
    EXPECT_EQ(image.format, PixelFormat::A8R8G8B8);
    EXPECT_EQ(image.pixels[0], 0xFFFF0000u);
    EXPECT_EQ(image.pixels[1] >> 24, 0u);
}

// A table holds at most 256 symbols. The decoder's released version wrote a longer list past its tables
// while only the header was being read; it is refused before anything is written.
TEST(Image, AHuffmanTableOfMoreThan256SymbolsIsRefused) {
    sys::ImageInfo info;
    const std::vector<uint8_t> full = JpegHeaderWithHuffmanTable(256);
    ASSERT_TRUE(sys::ReadImageInfo(full.data(), full.size(), info));
    EXPECT_EQ(info.width, 16);
    for (int symbols : {257, 300, 400}) {
        const std::vector<uint8_t> overfull = JpegHeaderWithHuffmanTable(symbols);
        sys::Image image;
        EXPECT_FALSE(sys::ReadImageInfo(overfull.data(), overfull.size(), info)) << symbols;
        EXPECT_FALSE(sys::DecodeImage(overfull.data(), overfull.size(), image)) << symbols;
    }
}

// An empty data chunk before the first one that holds data adds nothing; the decoder once copied it into
// a buffer it had not made yet.
TEST(Image, AnEmptyFirstDataChunkOfAPngAddsNothing) {
    const std::vector<uint8_t> png = Encode(Kind::Png, 4);
    std::vector<uint8_t> withEmpty = png;
    const std::string idat = "IDAT";
    const auto first = std::search(withEmpty.begin(), withEmpty.end(), idat.begin(), idat.end()) - 4;
    const uint8_t empty[12] = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E};
    withEmpty.insert(first, std::begin(empty), std::end(empty));
    sys::Image expected, image;
    ASSERT_TRUE(sys::DecodeImage(png.data(), png.size(), expected));
    ASSERT_TRUE(sys::DecodeImage(withEmpty.data(), withEmpty.size(), image));
    EXPECT_EQ(image.pixels, expected.pixels);
}

// A TGA of `type` (1 colour-mapped, 2 true colour, 9 and 10 their run-length forms), top row first, with a
// colour map of `mapEntries` 24-bit entries when it has one; `data` follows the header and the map.
std::vector<uint8_t> Tga(uint8_t type, int width, int height, uint8_t bits, const std::vector<uint8_t>& data,
                         int mapEntries = 0) {
    const bool mapped = type == 1 || type == 9;
    std::vector<uint8_t> file = {0,
                                 uint8_t(mapped ? 1 : 0),
                                 type,
                                 0,
                                 0,
                                 uint8_t(mapEntries),
                                 uint8_t(mapEntries >> 8),
                                 uint8_t(mapped ? 24 : 0),
                                 0,
                                 0,
                                 0,
                                 0,
                                 uint8_t(width),
                                 uint8_t(width >> 8),
                                 uint8_t(height),
                                 uint8_t(height >> 8),
                                 bits,
                                 uint8_t(0x20 | (bits == 32 ? 8 : 0))};
    file.resize(file.size() + size_t(mapEntries) * 3, 0x80);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

std::vector<uint8_t> Noise(size_t size, unsigned seed) {
    std::vector<uint8_t> bytes(size);
    std::mt19937 generator(seed);
    for (uint8_t& byte : bytes)
        byte = uint8_t(generator());
    return bytes;
}

// A JPEG of a 64 by 64 picture of noise, whose scan holds enough data to be cut.
std::vector<uint8_t> NoisyJpeg() {
    const std::vector<uint8_t> pixels = Noise(64 * 64 * 3, 5);
    std::vector<uint8_t> file;
    stbi_write_jpg_to_func(AppendBytes, &file, 64, 64, 3, pixels.data(), 90);
    return file;
}

// Where the JPEG's first scan starts (its SOS marker).
size_t ScanStart(const std::vector<uint8_t>& jpeg) {
    const uint8_t sos[] = {0xFF, 0xDA};
    return size_t(std::search(jpeg.begin(), jpeg.end(), std::begin(sos), std::end(sos)) - jpeg.begin());
}

std::vector<uint8_t> WithSize(std::vector<uint8_t> file, size_t widthAt, size_t heightAt, bool bigEndian) {
    auto put = [&](size_t at, int value) {
        file[at] = uint8_t(bigEndian ? value >> 8 : value);
        file[at + 1] = uint8_t(bigEndian ? value : value >> 8);
    };
    put(widthAt, 8192);
    put(heightAt, 7424);
    return file;
}

// A picture whose file cannot hold the pixels it declares, whatever its format: uncompressed data short of
// them, run-length or compressed data ending before the last pixel, a header declaring a screen-sized
// picture over a few bytes. Each is refused as undecodable data is, and nothing of it is kept.
TEST(Image, APictureWhoseFileCannotHoldItsPixelsIsRefused) {
    const std::vector<uint8_t> jpeg = NoisyJpeg();
    const size_t scan = ScanStart(jpeg);
    ASSERT_LT(scan, jpeg.size());
    // The baseline frame header: its marker, length (2), precision (1), then height and width (2 each).
    const uint8_t sof[] = {0xFF, 0xC0};
    const size_t frame =
        size_t(std::search(jpeg.begin(), jpeg.end(), std::begin(sof), std::end(sof)) - jpeg.begin());
    ASSERT_LE(frame + 9, jpeg.size()) << "the JPEG has no baseline frame header";
    const std::vector<uint8_t> eoi = {0xFF, 0xD9};
    auto join = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    auto cut = [](const std::vector<uint8_t>& file, size_t size) {
        return std::vector<uint8_t>(file.begin(), file.begin() + std::ptrdiff_t(size));
    };
    const std::vector<uint8_t> png = EncodePng(SolidImage(16, 16, 0xFF336699));
    // Run-length packets of one pixel each: a repeat count of 1, then the pixel.
    std::vector<uint8_t> packets;
    for (int i = 0; i < 16 * 16; ++i)
        packets.insert(packets.end(), {0x80, uint8_t(i), 0x20, 0x40, 0xFF});
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    const Case cases[] = {
        {"a 29-byte TGA declaring 8192 by 7424 pixels of 32 bits", Tga(2, 8192, 7424, 32, Noise(11, 1))},
        {"an uncompressed TGA a byte short", Tga(2, 16, 16, 32, Noise(16 * 16 * 4 - 1, 2))},
        {"a 16-bit TGA a byte short", Tga(2, 16, 16, 16, Noise(16 * 16 * 2 - 1, 3))},
        {"a colour-mapped TGA a byte short", Tga(1, 16, 16, 8, std::vector<uint8_t>(16 * 16 - 1, 1), 2)},
        {"a run-length TGA ending a packet early", Tga(10, 16, 16, 32, cut(packets, packets.size() - 5))},
        {"a run-length TGA ending inside its last packet",
         Tga(10, 16, 16, 32, cut(packets, packets.size() - 2))},
        {"a run-length TGA declaring 8192 by 7424 pixels over a few packets",
         Tga(10, 8192, 7424, 32, cut(packets, 50))},
        {"a colour-mapped run-length TGA ending early", Tga(9, 16, 16, 8, {0xFF, 0x01, 0xFE, 0x01}, 2)},
        {"a PNG declaring 8192 by 7424 pixels over its 16 by 16", WithSize(png, 16 + 2, 20 + 2, true)},
        {"a JPEG cut inside its scan, then ended", join(cut(jpeg, scan + 200), eoi)},
        {"a JPEG ended before its scan", join(cut(jpeg, scan), eoi)},
        {"a JPEG cut inside its scan", cut(jpeg, scan + 200)},
        {"a JPEG declaring 8192 by 7424 pixels over its 64 by 64",
         WithSize(jpeg, frame + 7, frame + 5, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sys::Image image;
        EXPECT_FALSE(sys::DecodeImage(c.file.data(), c.file.size(), image));
        EXPECT_TRUE(image.pixels.empty());
    }
}

// What the data can hold is decoded whole: run-length packets of 128 pixels, the most a packet holds, and
// deflate data that compresses a flat picture as far as the writer goes.
TEST(Image, PicturesThatHoldTheirPixelsAtTheMostCompactAreDecoded) {
    std::vector<uint8_t> packets;
    for (int i = 0; i < 1024 * 1024 / 128; ++i)
        packets.insert(packets.end(), {0xFF, 0x30, 0x20, 0x10, 0xFF}); // blue, green, red, alpha
    const std::vector<uint8_t> rle = Tga(10, 1024, 1024, 32, packets);
    const std::vector<uint8_t> png = EncodePng(SolidImage(1024, 1024, 0xFF102030));
    const std::vector<uint8_t> jpeg = EncodeJpeg(SolidImage(1024, 1024, 0xFF102030));
    for (const std::vector<uint8_t>* file : {&rle, &png, &jpeg}) {
        sys::Image image;
        ASSERT_TRUE(sys::DecodeImage(file->data(), file->size(), image)) << file->size() << " bytes";
        EXPECT_EQ(image.width, 1024);
        EXPECT_EQ(image.height, 1024);
        EXPECT_EQ(image.pixels[1024 * 1024 - 1] & 0xFFFFFF, 0x102030u);
    }
}

TEST(Image, BadDataIsRefused) {
    std::vector<uint8_t> png = Encode(Kind::Png, 4);
    std::vector<uint8_t> truncated(png.begin(), png.begin() + png.size() / 2);
    std::string noise = "this is not an image at all, just some text";
    sys::Image image;
    sys::ImageInfo info;
    EXPECT_FALSE(sys::DecodeImage(truncated.data(), truncated.size(), image));
    EXPECT_FALSE(sys::DecodeImage(reinterpret_cast<const uint8_t*>(noise.data()), noise.size(), image));
    EXPECT_FALSE(sys::ReadImageInfo(reinterpret_cast<const uint8_t*>(noise.data()), noise.size(), info));
    EXPECT_FALSE(sys::DecodeImage(png.data(), 0, image));
    EXPECT_FALSE(sys::DecodeImage(nullptr, 100, image));
    // A header claiming a picture far larger than any the game has.
    std::vector<uint8_t> huge = png;
    huge[16] = 0x00, huge[17] = 0x01, huge[18] = 0x00, huge[19] = 0x00; // width 65536
    EXPECT_FALSE(sys::ReadImageInfo(huge.data(), huge.size(), info));
    EXPECT_FALSE(sys::DecodeImage(huge.data(), huge.size(), image));
}

} // namespace
