#pragma once
#include "sys/Image.h"

#include <cstdint>
#include <vector>

namespace sys {

// The pixels of a texture as a draw reads them. A recorded frame keeps the stores of the textures
// it drew until it is composed, so a texture written or destroyed after a draw still shows as it
// was when drawn. Each content has its own id: writing the pixels, or a new texture, takes a new
// one, and ids are never reused, so two draws with one id read the same pixels.
struct TexelStore {
    TexelStore(int width, int height, PixelFormat format, std::vector<uint32_t> pixels);

    // The straight pixels changed: a new id, and the premultiplied copy is stale.
    void Touch();
    // Makes the copy pixman draws from, unless it is up to date: the straight pixels where they serve
    // as they are (no alpha, or every texel opaque), else premultiplied ones.
    void PrepareCopy();
    // The copy PrepareCopy made; the threads that compose only read it.
    const uint32_t* CopyBits() const {
        return m_premultiplied.empty() ? straight.data() : m_premultiplied.data();
    }
    // Every texel is opaque: known once the copy is made; false before.
    bool IsOpaque() const { return m_copyReady && m_opaque; }

    uint64_t id;
    int width;
    int height;
    PixelFormat format;
    std::vector<uint32_t> straight; // 0xAARRGGBB as decoded, rows of `width` pixels

private:
    std::vector<uint32_t> m_premultiplied; // empty when the straight pixels serve
    bool m_copyReady = false;
    bool m_opaque = false;
};

} // namespace sys
