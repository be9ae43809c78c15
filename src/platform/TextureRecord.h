#pragma once
#include <cstdint>
#include <string>

namespace sys {
class Texture;
}

// Pixel format of an image file, as far as the game cares: only images with an alpha channel
// have transparent pixels for the hit tests.
enum class TextureFormat : uint8_t { Unknown, A8R8G8B8, X8R8G8B8 };

// One cached image, shared by every object that shows it and counted by the texture cache.
struct TextureRecord {
    std::string name;        // the path as requested
    sys::Texture* texture = nullptr; // owned by whoever made the record; null when the image could not become one
    TextureFormat format = TextureFormat::Unknown;
    int16_t width = 0; // the image's own size, not the device texture's
    int16_t height = 0;
    int32_t refCount = 0;
};
