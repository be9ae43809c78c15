#include "sys/DrawList.h"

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

bool DrawList::SameAs(const DrawList& last) const {
    if (m_covered != last.m_covered || m_ops != last.m_ops || m_masks != last.m_masks ||
        m_stores.size() != last.m_stores.size())
        return false;
    for (size_t i = 0; i < m_stores.size(); ++i)
        if (!SameTexels(m_stores[i], last.m_stores[i]))
            return false;
    return true;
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
