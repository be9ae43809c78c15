#include "sys/DrawList.h"

#include <algorithm>
#include <cstring>

namespace sys {
namespace {

// Stores of destroyed textures kept to be compared with the next frame's: text lines and the like.
constexpr size_t kMaxKeptTexels = 256 * 1024;

} // namespace

void DrawList::Clear() {
    m_ops.clear();
    m_stores.clear();
    m_storeIndex.clear();
    m_masks.clear();
    m_covered = false;
}

void DrawList::Cover() {
    Clear();
    m_covered = true;
}

void DrawList::Add(DrawOp op, const std::shared_ptr<TexelStore>& store) {
    auto [it, added] = m_storeIndex.try_emplace(store.get(), static_cast<uint32_t>(m_stores.size()));
    if (added)
        m_stores.push_back(StoreRef{store->id, store});
    op.store = it->second;
    m_ops.push_back(op);
}

void DrawList::Add(DrawOp op, const uint8_t* alpha, int pitch) {
    op.maskStride = (op.maskWidth + 3) & ~3;
    op.maskOffset = static_cast<uint32_t>(m_masks.size());
    m_masks.resize(m_masks.size() + static_cast<size_t>(op.maskStride) * op.maskHeight, 0);
    uint8_t* rows = m_masks.data() + op.maskOffset;
    for (int row = 0; row < op.maskHeight; ++row)
        std::memcpy(rows + static_cast<size_t>(row) * op.maskStride, alpha + static_cast<size_t>(row) * pitch,
                    static_cast<size_t>(op.maskWidth));
    m_ops.push_back(op);
}

bool DrawList::SameTexels(const StoreRef& now, const StoreRef& last) {
    if (now.id == last.id)
        return true;
    const TexelStore* a = now.store.get();
    const TexelStore* b = last.store.get();
    return a && b && a->width == b->width && a->height == b->height && a->format == b->format &&
           a->straight == b->straight;
}

bool DrawList::SameOp(const DrawOp& now, const DrawList& last, const DrawOp& then) const {
    // Where a texture or a mask is found in each list's own tables is no part of what the op draws.
    DrawOp a = now, b = then;
    a.store = b.store = 0;
    a.maskOffset = b.maskOffset = 0;
    if (!(a == b))
        return false;
    switch (now.kind) {
        case DrawOp::Kind::Copy:
        case DrawOp::Kind::Scaled:
        case DrawOp::Kind::Rasterized:
            return SameTexels(m_stores[now.store], last.m_stores[then.store]);
        case DrawOp::Kind::Mask:
            return std::memcmp(m_masks.data() + now.maskOffset, last.m_masks.data() + then.maskOffset,
                               static_cast<size_t>(now.maskStride) * now.maskHeight) == 0;
        case DrawOp::Kind::Clear:
        case DrawOp::Kind::Fill:
            break;
    }
    return true;
}

Rect DrawList::ChangedArea(const DrawList& last) const {
    const std::vector<DrawOp>& then = last.m_ops;
    const size_t common = std::min(m_ops.size(), then.size());
    // The ops both lists begin and end with draw the same wherever the ops between them do not reach.
    size_t head = 0;
    while (head < common && SameOp(m_ops[head], last, then[head]))
        ++head;
    size_t tail = 0;
    while (tail < common - head && SameOp(m_ops[m_ops.size() - 1 - tail], last, then[then.size() - 1 - tail]))
        ++tail;
    const size_t nowEnd = m_ops.size() - tail, thenEnd = then.size() - tail;
    Rect changed;
    if (nowEnd - head == thenEnd - head) {
        // As many ops between: pairs that are the same draw the same pixels in both pictures.
        for (size_t i = head; i < nowEnd; ++i)
            if (!SameOp(m_ops[i], last, then[i]))
                changed = Enclosing(Enclosing(changed, m_ops[i].bounds), then[i].bounds);
        return changed;
    }
    for (size_t i = head; i < nowEnd; ++i)
        changed = Enclosing(changed, m_ops[i].bounds);
    for (size_t i = head; i < thenEnd; ++i)
        changed = Enclosing(changed, then[i].bounds);
    return changed;
}

void DrawList::Settle() {
    m_storeIndex.clear();
    for (StoreRef& ref : m_stores) {
        bool textureGone = ref.store && ref.store.use_count() == 1;
        if (!textureGone || ref.store->straight.size() > kMaxKeptTexels)
            ref.store.reset();
    }
}

} // namespace sys
