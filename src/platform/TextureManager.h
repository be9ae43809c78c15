#pragma once
#include "platform/TextureManagerOS.h"
#include "platform/TextureSource.h"

#include <vector>

// The shared images of the game, keyed by path without regard to case and reference counted.
// Stores itself in g_pTextureManager and serves as g_pTextureSource while it lives.
class CTextureManager : public CTextureManagerOS, public ITextureSource {
public:
    CTextureManager();
    ~CTextureManager() override;

    // The record of the path (any case) with one more reference; null when it cannot be loaded.
    TextureRecord* Load(const char* path) override;
    // One reference less; the last frees the image. Null and unknown records are ignored.
    void Release(TextureRecord* record) override;
    bool LockPixels(TextureRecord* record, const uint8_t** bits, int* pitch) override;
    void UnlockPixels(TextureRecord*) override {}

    void OnLostDevice();
    void OnResetDevice();

    // The records in load order.
    const std::vector<TextureRecord*>& Records() const { return m_records; }

private:
    std::vector<TextureRecord*> m_records;
};

extern CTextureManager* g_pTextureManager;
