/*
 * Encodes sys::Image pixels as PNG or JPEG in memory through stb_image_write's callback functions.
 * It also builds one-colour images and a short JPEG file whose Huffman table has a chosen number
 * of symbols. Images are first unpacked from 32-bit ARGB into the byte order the writer wants.
 */
#include "ImageWriter.h"

// Static, so that suites with their own copy of the writer link without clashes.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    // The writer may call this several times per file, and each chunk is appended.
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// Bytes R, G, B (and A) per pixel, as the writer wants them.
std::vector<uint8_t> Interleave(const sys::Image& image, int channels) {
    std::vector<uint8_t> bytes;
    bytes.reserve(image.pixels.size() * size_t(channels));
    for (uint32_t argb : image.pixels) {
        // 0x80102030 becomes the bytes 10 20 30, followed by 80 when alpha is kept.
        bytes.push_back(uint8_t(argb >> 16));
        bytes.push_back(uint8_t(argb >> 8));
        bytes.push_back(uint8_t(argb));
        if (channels == 4)
            bytes.push_back(uint8_t(argb >> 24));
    }
    return bytes;
}

} // namespace

std::vector<uint8_t> EncodePng(const sys::Image& image) {
    // Only A8R8G8B8 keeps its alpha; other formats are written as RGB. The rows are packed, so
    // each row's stride is width times channels.
    int channels = image.format == sys::PixelFormat::A8R8G8B8 ? 4 : 3;
    std::vector<uint8_t> pixels = Interleave(image, channels);
    std::vector<uint8_t> file;
    stbi_write_png_to_func(AppendBytes, &file, image.width, image.height, channels, pixels.data(),
                           image.width * channels);
    return file;
}

std::vector<uint8_t> EncodeJpeg(const sys::Image& image) {
    std::vector<uint8_t> pixels = Interleave(image, 3);
    std::vector<uint8_t> file;
    // JPEG has no alpha, so three channels are written at quality 95.
    stbi_write_jpg_to_func(AppendBytes, &file, image.width, image.height, 3, pixels.data(), 95);
    return file;
}

sys::Image SolidImage(int width, int height, uint32_t argb, sys::PixelFormat format) {
    sys::Image image;
    image.width = width;
    image.height = height;
    image.format = format;
    image.pixels.assign(size_t(width) * size_t(height), argb);
    return image;
}

std::vector<uint8_t> JpegHeaderWithHuffmanTable(int symbols) {
    std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xC4};
    // The length counts itself, the table byte, the 16 counts and the symbols: 300 symbols give
    // 319.
    const int length = 2 + 1 + 16 + symbols;
    jpeg.insert(jpeg.end(), {uint8_t(length >> 8), uint8_t(length), 0x13}); // AC table 3
    for (int bits = 1; bits <= 16; ++bits)
        jpeg.push_back(bits == 9 ? 255 : bits == 10 ? uint8_t(symbols - 255) : 0);
    for (int i = 0; i < symbols; ++i)
        jpeg.push_back(uint8_t(i));
    jpeg.insert(jpeg.end(),
                {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x10, 0x00, 0x10, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xD9});
    return jpeg;
}
