#pragma once
#include <cstdint>

#include "platform/TextureRecord.h"

// What sprites need of the texture cache: shared images by name, and read access to their pixels
// for the pixel-exact hit test. The texture cache implements it and installs itself in
// g_pTextureSource; tests install a fake.
class ITextureSource {
public:
    virtual ~ITextureSource() = default;

    // A counted reference to the image at path, or null when it cannot be loaded.
    virtual TextureRecord* Load(const char* path) = 0;
    // Gives back one reference; null and unknown records are ignored.
    virtual void Release(TextureRecord* record) = 0;
    // Level 0 of the image: four bytes a pixel in memory order B, G, R, A (straight alpha), rows
    // pitch bytes apart. False when the pixels cannot be read; UnlockPixels only follows a success.
    virtual bool LockPixels(TextureRecord* record, const uint8_t** bits, int* pitch) = 0;
    virtual void UnlockPixels(TextureRecord* record) = 0;
};

extern ITextureSource* g_pTextureSource;
