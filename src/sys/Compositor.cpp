#include "sys/Compositor.h"

#include "sys/Rasterizer.h"

#include <atomic>
#include <mutex>
#include <pixman.h>

namespace sys {
namespace {

// Refusals of images that tests bring about: the images to make before the refusals start, and the images to
// refuse then.
struct Refusals {
    std::mutex mutex;
    std::atomic<bool> armed{false};
    int madeFirst = 0;
    int refused = 0;
};
Refusals s_refusals;

// Whether the next image is refused; bands on several threads ask at once.
bool RefuseImage() {
    if (!s_refusals.armed.load(std::memory_order_relaxed))
        return false;
    std::lock_guard<std::mutex> lock(s_refusals.mutex);
    if (s_refusals.madeFirst > 0) {
        --s_refusals.madeFirst;
        return false;
    }
    if (s_refusals.refused <= 0)
        return false;
    --s_refusals.refused;
    return true;
}

// pixman's image makers, null when memory has run out.
pixman_image_t* CreateBits(pixman_format_code_t format, int width, int height, uint32_t* bits,
                           int strideBytes) {
    return RefuseImage() ? nullptr : pixman_image_create_bits(format, width, height, bits, strideBytes);
}

pixman_image_t* CreateSolidFill(const pixman_color_t& color) {
    return RefuseImage() ? nullptr : pixman_image_create_solid_fill(&color);
}

// pixman colours are premultiplied and 16 bits a channel.
pixman_color_t PixmanColor(uint32_t argb) {
    uint32_t a = argb >> 24;
    auto channel = [a](uint32_t c) {
        uint32_t x = c * a + 128;
        return static_cast<uint16_t>(((x + (x >> 8)) >> 8) * 257);
    };
    return pixman_color_t{channel((argb >> 16) & 0xFF), channel((argb >> 8) & 0xFF), channel(argb & 0xFF),
                          static_cast<uint16_t>(a * 257)};
}

// The drawn part of a store's copy as an image of its own. Each op makes its own: pixman images
// are changed by drawing with them, so threads cannot share one.
pixman_image_t* SourceImage(const TexelStore& store, const Rect& source) {
    const uint32_t* first = store.CopyBits() + static_cast<size_t>(source.top) * store.width + source.left;
    return CreateBits(store.format == PixelFormat::X8R8G8B8 ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8,
                      source.Width(), source.Height(), const_cast<uint32_t*>(first), store.width * 4);
}

// A diffuse colour that is not opaque tints through a mask of its alpha: the only tint pixman's OVER can
// take.
bool WantsAlphaMask(uint32_t diffuse) {
    return (diffuse >> 24) != 255;
}

pixman_image_t* AlphaMask(uint32_t diffuse) {
    if (!WantsAlphaMask(diffuse))
        return nullptr;
    pixman_color_t alpha{0, 0, 0, static_cast<uint16_t>((diffuse >> 24) * 257)};
    return CreateSolidFill(alpha);
}

// Draws the source over the target, through the mask when the op wants one, and lets go of the source and
// the mask. False, drawing nothing, when pixman could not make one of the images.
bool Composite(pixman_image_t* src, pixman_image_t* mask, bool wantsMask, pixman_image_t* dst, int srcX,
               int srcY, int maskX, int maskY, const Rect& area) {
    const bool made = src && dst && (mask || !wantsMask);
    if (made)
        pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, srcX, srcY, maskX, maskY, area.left,
                                 area.top, area.Width(), area.Height());
    if (mask)
        pixman_image_unref(mask);
    if (src)
        pixman_image_unref(src);
    return made;
}

class BandComposer {
public:
    BandComposer(const DrawList& list, const ComposeTarget& target, const Rect& band, RasterLoops loops)
        : m_list(list), m_target(target), m_band(band), m_loops(loops) {}
    ~BandComposer() {
        if (m_image)
            pixman_image_unref(m_image);
    }
    BandComposer(const BandComposer&) = delete;
    BandComposer& operator=(const BandComposer&) = delete;

    // False when the op could not be drawn: pixman could not make an image it needed.
    bool Compose(const DrawOp& op) {
        Rect area = op.bounds.Intersect(m_band);
        if (area.IsEmpty())
            return true;
        switch (op.kind) {
            case DrawOp::Kind::Clear:
                pixman_fill(m_target.pixels, m_target.stride, 32, area.left, area.top, area.Width(),
                            area.Height(), op.argb);
                return true;
            case DrawOp::Kind::Fill:
                return Fill(op, area);
            case DrawOp::Kind::Copy: {
                int ox = static_cast<int>(op.transform.dx), oy = static_cast<int>(op.transform.dy);
                return Composite(Source(op), AlphaMask(op.argb), WantsAlphaMask(op.argb), Target(),
                                 area.left - ox, area.top - oy, 0, 0, area);
            }
            case DrawOp::Kind::Scaled:
                return Composite(ScaledSource(op), AlphaMask(op.argb), WantsAlphaMask(op.argb), Target(),
                                 area.left, area.top, 0, 0, area);
            case DrawOp::Kind::Rasterized:
                Rasterize(op);
                return true;
            case DrawOp::Kind::Mask:
                return Mask(op, area);
        }
        return true;
    }

private:
    pixman_image_t* Target() {
        if (!m_image)
            m_image = CreateBits(PIXMAN_x8r8g8b8, m_target.width, m_target.height, m_target.pixels,
                                 m_target.stride * 4);
        return m_image;
    }

    pixman_image_t* Source(const DrawOp& op) {
        pixman_image_t* src = SourceImage(m_list.Store(op.store), op.source);
        if (src)
            pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
        return src;
    }

    // Scaled: the pixels whose centres fall inside, samples clamped to the edge, exactly as the
    // device's own loop draws.
    pixman_image_t* ScaledSource(const DrawOp& op) {
        pixman_image_t* src = SourceImage(m_list.Store(op.store), op.source);
        if (!src)
            return nullptr;
        Transform2D inv;
        op.transform.Inverse(inv); // the device records only transforms that invert
        // pixman maps target positions to source positions with column vectors.
        pixman_transform_t matrix = {{{pixman_double_to_fixed(inv.m11), pixman_double_to_fixed(inv.m21),
                                       pixman_double_to_fixed(inv.dx)},
                                      {pixman_double_to_fixed(inv.m12), pixman_double_to_fixed(inv.m22),
                                       pixman_double_to_fixed(inv.dy)},
                                      {0, 0, pixman_fixed_1}}};
        pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
        pixman_image_set_transform(src, &matrix);
        pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        return src;
    }

    bool Fill(const DrawOp& op, const Rect& area) {
        if ((op.argb >> 24) == 255) {
            pixman_fill(m_target.pixels, m_target.stride, 32, area.left, area.top, area.Width(),
                        area.Height(), op.argb);
            return true;
        }
        pixman_color_t color = PixmanColor(op.argb);
        return Composite(CreateSolidFill(color), nullptr, false, Target(), 0, 0, 0, 0, area);
    }

    void Rasterize(const DrawOp& op) {
        const TexelStore& store = m_list.Store(op.store);
        RasterTarget target{m_target.pixels, m_target.stride, op.clip, m_band};
        RasterSource src{store.straight.data() + static_cast<size_t>(op.source.top) * store.width +
                             op.source.left,
                         store.width, op.source.Width(), op.source.Height(),
                         store.format == PixelFormat::X8R8G8B8 ? 0xFF000000u : 0u};
        RasterizeTexture(target, src, op.transform, op.argb, op.blend, m_loops);
    }

    bool Mask(const DrawOp& op, const Rect& area) {
        auto* rows = const_cast<uint8_t*>(m_list.MaskBytes() + op.maskOffset);
        pixman_image_t* mask = CreateBits(PIXMAN_a8, op.maskWidth, op.maskHeight,
                                          reinterpret_cast<uint32_t*>(rows), op.maskStride);
        pixman_color_t color = PixmanColor(op.argb);
        return Composite(CreateSolidFill(color), mask, true, Target(), 0, 0, area.left - op.maskX,
                         area.top - op.maskY, area);
    }

    const DrawList& m_list;
    const ComposeTarget& m_target;
    Rect m_band;
    RasterLoops m_loops;
    pixman_image_t* m_image = nullptr;
};

} // namespace

void RefusePixmanImages(int count, int after) {
    std::lock_guard<std::mutex> lock(s_refusals.mutex);
    s_refusals.madeFirst = after;
    s_refusals.refused = count;
    s_refusals.armed.store(count > 0, std::memory_order_relaxed);
}

bool ComposeBand(const DrawList& list, const ComposeTarget& target, const Rect& band, RasterLoops loops) {
    BandComposer composer(list, target, band, loops);
    bool whole = true;
    for (const DrawOp& op : list.Ops())
        whole = composer.Compose(op) && whole;
    return whole;
}

} // namespace sys
