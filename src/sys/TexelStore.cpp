/*
 * Gives each content of a texture its own id and builds, on request, the copy that drawing reads:
 * the straight pixels when all texels are opaque, otherwise premultiplied ones.
 */
#include "sys/TexelStore.h"

#include <atomic>

namespace sys {
namespace {

uint64_t NextContentId() {
    // Starts at 1 and only counts up; fetch_add alone keeps the ids unique, so relaxed order is
    // enough.
    static std::atomic<uint64_t> s_next{1};
    return s_next.fetch_add(1, std::memory_order_relaxed);
}

uint32_t Premultiply(uint32_t argb) {
    uint32_t a = argb >> 24;
    if (a == 255)
        return argb;
    if (a == 0)
        return 0;
    auto mul = [a](uint32_t c) {
        // Divides c times a by 255 with rounding, e.g. c 200 and a 128 give x 25728, then (25728 +
        // 100) >> 8 = 100.
        uint32_t x = c * a + 128;
        return (x + (x >> 8)) >> 8;
    };
    return a << 24 | mul((argb >> 16) & 0xFF) << 16 | mul((argb >> 8) & 0xFF) << 8 | mul(argb & 0xFF);
}

} // namespace

TexelStore::TexelStore(int width, int height, PixelFormat format, std::vector<uint32_t> pixels)
    : id(NextContentId()), width(width), height(height), format(format), straight(std::move(pixels)) {}

void TexelStore::Touch() {
    id = NextContentId();
    // The next PrepareCopy rebuilds the copy from the new pixels.
    m_copyReady = false;
}

void TexelStore::PrepareCopy() {
    if (!m_copyReady) {
        m_copyReady = true;
        m_opaque = true;
        // Formats other than A8R8G8B8 count as opaque without a scan.
        if (format == PixelFormat::A8R8G8B8) {
            for (uint32_t p : straight) {
                if ((p >> 24) != 255) {
                    m_opaque = false;
                    break;
                }
            }
        }
        if (m_opaque) {
            // Swapping with an empty vector frees the memory, and the empty copy makes CopyBits
            // return the straight pixels.
            std::vector<uint32_t>().swap(m_premultiplied);
        } else {
            m_premultiplied.resize(straight.size());
            for (size_t i = 0; i < straight.size(); ++i)
                m_premultiplied[i] = Premultiply(straight[i]);
        }
    }
}

} // namespace sys
