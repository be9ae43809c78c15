#pragma once
#include "scene/Puzzle.h"

#include <cstdint>
#include <vector>

class CObjSprite;

// One line of the credits: a text, or a picture whose text is its file name. Style 2 marks a block of
// one entry, 1 the first entry of a longer block, 0 the others.
struct CreditsEntry {
    char* text = nullptr; // owned
    int16_t style = 0;
    CObjSprite* image = nullptr; // owned; null for a text entry
};

// The credits: the entries of "text\credits.txt" scrolling up from the bottom of the screen, forever.
class CMenuCredits : public CPuzzle {
public:
    static constexpr float kStartY = 768.0f;
    static constexpr float kScrollSpeed = 50.0f; // pixels per second

    CMenuCredits();
    ~CMenuCredits() override;

    void Update(float seconds) override;
    void Render() override;
    void ReleaseDeviceObjects() override;
    void RestoreDeviceObjects() override;

    float GetScroll() const { return m_fScroll; }
    const std::vector<CreditsEntry*>& Entries() const { return m_entries; }

private:
    void ReadCredits();

    float m_fScroll = kStartY;
    std::vector<CreditsEntry*> m_entries;
};
