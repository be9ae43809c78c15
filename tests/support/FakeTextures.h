#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/TextureSource.h"
#include "sys/Texture.h"

// A texture cache without files: tests declare images by name (size, alpha channel, pixels) and
// sprites load them through g_pTextureSource, which the fake holds while it lives. The images are real
// device textures, so they can also be drawn on a sys::Device.
//
// sprites load them through g_pTextureSource, which the fake holds while it lives. Names match
// without regard to case, as in the real cache; an undeclared name fails to load.
class FakeTextures : public ITextureSource {
public:
    FakeTextures();
    ~FakeTextures() override;
    FakeTextures(const FakeTextures&) = delete;
    FakeTextures& operator=(const FakeTextures&) = delete;

    // An image whose every pixel has the given alpha (ignored without an alpha channel).
    void Add(const std::string& name, int width, int height, bool hasAlpha = true, uint8_t alpha = 255);
    // Sets one pixel's alpha of a declared image.
    void SetAlpha(const std::string& name, int x, int y, uint8_t alpha);

    TextureRecord* Load(const char* path) override;
    void Release(TextureRecord* record) override;
    bool LockPixels(TextureRecord* record, const uint8_t** bits, int* pitch) override;
    void UnlockPixels(TextureRecord* record) override;

    // References currently held on the named image (0 when not loaded).
    int RefCount(const std::string& name) const;
    int locks = 0;   // LockPixels calls that succeeded
    int unlocks = 0; // UnlockPixels calls

private:
    struct Image {
        std::string name;
        int width = 0, height = 0;
        bool hasAlpha = true;
        std::unique_ptr<sys::Texture> texture; // white; the alpha channel as declared
        std::unique_ptr<TextureRecord> record;
    };
    Image* Find(const std::string& name);
    const Image* Find(const std::string& name) const;

    std::vector<std::unique_ptr<Image>> m_images;
    ITextureSource* m_previous;
};
