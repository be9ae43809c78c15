#pragma once
#include <cstdint>

#include "scene/ObjSprite.h"

// An image-less sprite whose polygon is a motion path for other objects ("path" command).
class CObjPath : public CObjSprite {
public:
    CObjPath();
    ~CObjPath() override = default;

    bool Read(FileStream* stream) override;
    bool LoadTexture(const char*) override { return false; }

    int16_t GetPathValue() const { return m_nPathValue; }

private:
    int16_t m_nPathValue = 0; // read and kept
};
