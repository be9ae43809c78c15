/*
 * Serves declared images from memory as the global texture source for as long as the object lives.
 * Add makes a white device texture of the declared size. Load hands out one TextureRecord per
 * image, created on the first load and counted up on each load. Release counts it down and drops
 * it at zero, so the next Load builds a fresh record. The lock calls expose the device texture's
 * pixels and count calls for tests to check.
 */
#include "FakeTextures.h"

#include <algorithm>
#include <strings.h>

// The previous source is kept so the destructor can put it back.
FakeTextures::FakeTextures() : m_previous(g_pTextureSource) {
    g_pTextureSource = this;
}

FakeTextures::~FakeTextures() {
    // Restores only while this fake is still installed, so a fake installed after it is not undone
    // if this one dies first.
    if (g_pTextureSource == this)
        g_pTextureSource = m_previous;
}

FakeTextures::Image* FakeTextures::Find(const std::string& name) {
    for (auto& image : m_images)
        if (strcasecmp(image->name.c_str(), name.c_str()) == 0)
            return image.get();
    return nullptr;
}

const FakeTextures::Image* FakeTextures::Find(const std::string& name) const {
    return const_cast<FakeTextures*>(this)->Find(name);
}

void FakeTextures::Add(const std::string& name, int width, int height, bool hasAlpha, uint8_t alpha) {
    auto image = std::make_unique<Image>();
    image->name = name;
    image->width = width;
    image->height = height;
    image->hasAlpha = hasAlpha;
    image->texture = std::make_unique<sys::Texture>(
        width, height, hasAlpha ? sys::PixelFormat::A8R8G8B8 : sys::PixelFormat::X8R8G8B8);
    // White in every colour channel; with alpha 128 the pixel is 0x80FFFFFF, and without an alpha
    // channel the top byte is always 0xFF.
    uint32_t pixel = uint32_t(hasAlpha ? alpha : 0xFF) << 24 | 0xFFFFFF;
    uint32_t* pixels = image->texture->LockPixels();
    std::fill(pixels, pixels + size_t(width) * height, pixel);
    image->texture->UnlockPixels();
    m_images.push_back(std::move(image));
}

void FakeTextures::SetAlpha(const std::string& name, int x, int y, uint8_t alpha) {
    Image* image = Find(name);
    if (!image || x < 0 || y < 0 || x >= image->width || y >= image->height)
        return;
    // Rows are indexed by the declared width: in an 80-wide image, (3,2) is pixel 163. Only the
    // top byte changes.
    uint32_t& pixel = image->texture->LockPixels()[size_t(y) * image->width + x];
    pixel = (pixel & 0xFFFFFF) | uint32_t(alpha) << 24;
    image->texture->UnlockPixels();
}

TextureRecord* FakeTextures::Load(const char* path) {
    // A null path is treated like an undeclared name.
    Image* image = path ? Find(path) : nullptr;
    if (!image)
        return nullptr;
    if (!image->record) {
        image->record = std::make_unique<TextureRecord>();
        image->record->name = path;
        image->record->texture = image->texture.get();
        image->record->format = image->hasAlpha ? TextureFormat::A8R8G8B8 : TextureFormat::X8R8G8B8;
        image->record->width = int16_t(image->width);
        image->record->height = int16_t(image->height);
    }
    ++image->record->refCount;
    return image->record.get();
}

void FakeTextures::Release(TextureRecord* record) {
    for (auto& image : m_images)
        if (image->record.get() == record) {
            // Records that no image holds are ignored. At zero the record is freed, and a later
            // Load starts again at a count of 1.
            if (--record->refCount <= 0)
                image->record.reset();
            return;
        }
}

bool FakeTextures::LockPixels(TextureRecord* record, const uint8_t** bits, int* pitch) {
    for (auto& image : m_images)
        if (image->record.get() == record) {
            *bits = reinterpret_cast<const uint8_t*>(image->texture->Pixels());
            *pitch = image->texture->Pitch();
            ++locks;
            return true;
        }
    return false;
}

// Counts every call, even for a record it does not know, whereas locks counts only successful
// LockPixels calls.
void FakeTextures::UnlockPixels(TextureRecord*) {
    ++unlocks;
}

int FakeTextures::RefCount(const std::string& name) const {
    const Image* image = Find(name);
    return image && image->record ? image->record->refCount : 0;
}
