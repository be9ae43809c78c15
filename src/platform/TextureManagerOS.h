#pragma once
#include "platform/TextureRecord.h"

// Turns an image file into a device texture: from the packs, else from a loose file.
class CTextureManagerOS {
public:
    CTextureManagerOS() = default;
    virtual ~CTextureManagerOS() = default;
    CTextureManagerOS(const CTextureManagerOS&) = delete;
    CTextureManagerOS& operator=(const CTextureManagerOS&) = delete;

    // A new record with a count of 0, or null when the file is missing or not a readable PNG, JPEG
    // or TGA.
    virtual TextureRecord* LoadTexture(const char* path);
    // Frees the texture; the record itself is deleted by the caller.
    virtual void FreeTexture(TextureRecord* record);
    // Textures live in memory and survive a device reset: nothing to release or restore.
    virtual void ReleaseTexture(TextureRecord*) {}
    virtual void RestoreTexture(TextureRecord*) {}
};
