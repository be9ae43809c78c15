#pragma once
#include <cstdint>

#include "scene/ObjSprite.h"

// One keyframe of a keyframe object: a whole sprite (image, offset, angle, scale, tint) with the time
// its segment toward the next keyframe takes and the easing of that segment. Its values as read stay
// in the object's as-loaded fields; the keyframe object writes the live ones. Its action is its
// keyframe script. Only a keyframe object creates and owns one.
class CConceptFrame : public CObjSprite {
public:
    static constexpr int kChunkFieldCount = 6;

    CConceptFrame();
    ~CConceptFrame() override;

    bool Read(FileStream* stream) override;
    void ReleaseDeviceObjects() override { CObjSprite::ReleaseDeviceObjects(); }
    void RestoreDeviceObjects() override { CObjSprite::RestoreDeviceObjects(); }

    // The scale as read; a record that stops after the x scale has y follow it.
    float FileScaleX() const { return m_vLoadedScale.x; }
    float FileScaleY() const { return m_vLoadedScale.y == -1.0f ? m_vLoadedScale.x : m_vLoadedScale.y; }

    float m_fDuration = 0.5f;
    uint8_t m_bTweenToNext = 1;
    uint8_t m_bCrossFade = 0;
    float m_fKeyEasePower = 0.0f;
    uint8_t m_bKeyEaseIn = 0;
    uint8_t m_bKeyEaseOut = 0;

private:
    bool ReadFrameChunk(RecordReader& reader);
};
