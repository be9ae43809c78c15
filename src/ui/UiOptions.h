#pragma once
#include "core/Rect.h"
#include "scene/Puzzle.h"

#include <cstdint>

class CObjSprite;

// The options dialog: music and effects volume sliders of eleven levels, and check boxes for full
// screen, the drawn cursor and the side of a dragged item. Volumes and the cursor take effect at once
// and are saved by "done"; full screen is switched and saved by the top level.
class CUiOptions : public CPuzzle {
public:
    static constexpr int kLevels = 10;
    static constexpr int kEffectsSliderOffset = 67;
    enum Drag : int16_t { kNotDragging = 0, kDraggingMusic = 1, kDraggingEffects = 2 };

    CUiOptions();
    ~CUiOptions() override;

    void Init(const char* name, CScene* scene) override;
    void Update(float seconds) override;
    void Render() override;
    void OnClick(int16_t x, int16_t y) override;
    void OnMouseUp(int16_t x, int16_t y) override;
    void OnChar(int key) override;
    void ReleaseDeviceObjects() override;
    void RestoreDeviceObjects() override;
    void OnCommand(const char* command, const char* argument) override;

    int16_t GetDragging() const { return m_nDragging; }
    int16_t GetKnobX() const { return m_nKnobX; }
    int16_t GetStep() const { return m_nStep; }

private:
    const RECT& DraggedSlider() const;
    // Snaps the knob to the level under the mouse and applies that level.
    void SnapAndStore();
    bool StartDragIn(const RECT& slider, int16_t x, int16_t y, Drag which);
    void DrawCheck(const RECT& box, bool on, int alpha);
    void DrawKnob(const RECT& slider, int level, bool dragged, int alpha);

    CObjSprite* m_pKnob = nullptr;  // owned
    CObjSprite* m_pCheck = nullptr; // owned
    RECT m_rcFullScreen{-1, -1, -1, -1};
    RECT m_rcCursor{-1, -1, -1, -1};
    RECT m_rcMusic;
    RECT m_rcEffects;
    RECT m_rcDragSide{-1, -1, -1, -1};
    int16_t m_nStep = 0;
    int16_t m_nDragging = kNotDragging;
    int16_t m_nKnobX = 0;
};
