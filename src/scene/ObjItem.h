#pragma once
#include <cstdint>

#include "scene/ObjSprite.h"

// A findable item of a hidden-object scene: a sprite carrying the numbers the hidden-object game
// reads, which restores its full look whenever it is shown.
class CObjItem : public CObjSprite {
public:
    static constexpr int kChunkFieldCount = 3;

    CObjItem();
    ~CObjItem() override = default;

    bool Read(FileStream* stream) override;
    void Show() override;

    int16_t m_nMultiPart = 0;    // nonzero: one part of a multi-part find
    int16_t m_nSecondValue = 0;  // read and kept
    int16_t m_nAlwaysListed = 0; // nonzero: listed whenever visible
};
