#pragma once
#include <optional>
#include <string>

#include "scene/ObjSprite.h"

// An image-less click area: while the cursor rests on it (and it has an action) it shows another
// scene object as its highlight and plays a hover sound; a click plays its click sound.
class CObjHotSpot : public CObjSprite {
public:
    static constexpr int kChunkFieldCount = 3;

    CObjHotSpot();
    ~CObjHotSpot() override = default;

    void Update(float seconds) override;
    void OnClick() override;
    bool Read(FileStream* stream) override;
    bool LoadTexture(const char*) override { return false; }

    const char* GetHighlight() const { return m_highlight ? m_highlight->c_str() : nullptr; }
    const char* GetHoverSound() const { return m_hoverSound ? m_hoverSound->c_str() : nullptr; }
    const char* GetClickSound() const { return m_clickSound ? m_clickSound->c_str() : nullptr; }
    bool IsHovered() const { return m_bHovered != 0; }

    std::optional<std::string> m_highlight;
    std::optional<std::string> m_hoverSound;
    std::optional<std::string> m_clickSound;

private:
    // The highlight object of the current scene, unless the name is empty or "particles".
    CObj* FindHighlight();

    uint8_t m_bHovered = 0;
};
