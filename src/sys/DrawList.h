#pragma once
#include "sys/DrawOp.h"
#include "sys/TexelStore.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace sys {

// The drawing calls of one frame in order, with what they read: the stores of their textures and
// copies of their coverage masks. Two lists that start on a covered target and hold equal ops over
// equal texels and masks compose the same picture.
class DrawList {
public:
    // Forgets every op, store and mask.
    void Clear();
    // The next op covers the whole target with pixels of its own: what came before cannot show, and
    // is dropped.
    void Cover();

    void Add(const DrawOp& op) { m_ops.push_back(op); }
    // A texture op: its store is kept, and named in the op, until the list is cleared or settled.
    void Add(DrawOp op, const std::shared_ptr<TexelStore>& store);
    // A mask op: the rows are copied, four-byte aligned as pixman reads them.
    void Add(DrawOp op, const uint8_t* alpha, int pitch);

    const std::vector<DrawOp>& Ops() const { return m_ops; }
    const TexelStore& Store(uint32_t index) const { return *m_stores[index].store; }
    const uint8_t* MaskBytes() const { return m_masks.data(); }

    // No pixel of the picture the list was composed over can show.
    bool StartsCovered() const { return m_covered; }
    // Where the picture this list composes can differ from the one `last` composed, both starting covered:
    // the bounds of the ops that are not the same op over the same texels and mask in both, the lists
    // matching op for op around them. Empty when both compose the same picture.
    Rect ChangedArea(const DrawList& last) const;
    // Once composed, the list only answers ChangedArea for the next frame: it lets go of the stores that
    // a texture still holds (their ids say all), and keeps those whose texture is gone, when small,
    // to compare their texels with the next frame's.
    void Settle();

private:
    struct StoreRef {
        uint64_t id = 0;
        std::shared_ptr<TexelStore> store;
    };

    static bool SameTexels(const StoreRef& now, const StoreRef& last);
    // The op `now` of this list draws what the op `then` of `last` drew.
    bool SameOp(const DrawOp& now, const DrawList& last, const DrawOp& then) const;

    std::vector<DrawOp> m_ops;
    std::vector<StoreRef> m_stores;
    std::unordered_map<const TexelStore*, uint32_t> m_storeIndex;
    std::vector<uint8_t> m_masks;
    bool m_covered = false;
};

} // namespace sys
