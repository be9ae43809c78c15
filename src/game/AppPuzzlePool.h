#pragma once
#include <cstdint>

#include "core/Rect.h"
#include "scene/Puzzle.h"

class CObj;

struct PoolSpot {
    int16_t occupant = -1; // index of the ball lying there
    RECT rect;
};

struct PoolPocket {
    CObj* text = nullptr; // frames the pocket's sum
    int32_t sum = 0;
    PoolSpot spots[3];
};

struct PoolBall {
    int32_t startX = 0, startY = 0;
    int32_t pocket = -1, spot = -1;
    CObj* sprite = nullptr;
};

// Fifteen numbered balls dragged into the six pockets of a table, at most three a pocket, so that each
// pocket's numbers add up to its target. The targets add up to 120, so every ball ends in a pocket.
class CAppPuzzlePool : public CPuzzle {
public:
    static constexpr int kPocketCount = 6, kSpotsPerPocket = 3, kBallCount = 15;

    CAppPuzzlePool() = default;
    ~CAppPuzzlePool() override;

    void Update(float seconds) override;
    void RenderMidLayer() override;
    bool OnBeginDrag(int16_t x, int16_t y) override;
    void OnDragMove(int16_t x, int16_t y) override;
    bool OnDrop(int16_t x, int16_t y) override;
    bool IsDragging() override { return m_nHeld >= 0; }
    void OnClick(int16_t x, int16_t y) override;
    void OnCommand(const char* command, const char* argument) override;
    void Init(const char* name, CScene* scene) override;

    // The board test: every pocket's sum equals its target.
    bool IsSolved() const;

    const PoolPocket& GetPocket(int index) const { return m_pockets[index]; }
    const PoolBall& GetBall(int index) const { return m_balls[index]; }
    int16_t GetHeld() const { return m_nHeld; }

private:
    bool FindObjects(CScene* scene);
    void LoadState();
    bool ReadBlock(int16_t occupants[kPocketCount * kSpotsPerPocket]);
    void SaveState();
    PoolSpot* FreeSpotAt(int16_t x, int16_t y, int* pocket, int* spot);
    void ScaleBall(CObj& sprite, float scale, float seconds);

    // False when the scene lacks an object the puzzle needs: it then does nothing and saves nothing.
    bool m_bReady = false;
    PoolPocket m_pockets[kPocketCount];
    PoolBall m_balls[kBallCount];
    int16_t m_nHeld = -1;
    uint32_t m_nDepth = 4005;
};
