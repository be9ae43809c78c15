/*
 * Runs a drag-and-drop puzzle in which numbered ball sprites go into free spots of six pockets,
 * and each pocket keeps the sum of the numbers of the balls in its spots. OnBeginDrag lifts a
 * ball, freeing its spot and taking its number off that pocket's sum. OnDragMove keeps the ball
 * under the cursor. OnDrop puts it in a free spot under the cursor, or otherwise glides it back to
 * where the scene first placed it. The puzzle is won when every pocket's sum equals its target in
 * kPockets. Each spot's occupant is saved as a 16-bit ball index, -1 for empty, and restored by
 * Init.
 */
#include "game/AppPuzzlePool.h"

#include "core/MathUtil.h"
#include "game/AppPuzzle.h"
#include "game/AppPuzzlePacking.h"
#include "platform/TextItem.h"
#include "platform/TextManager.h"
#include "scene/Obj.h"
#include "scene/Scene.h"

#include <cstdio>

namespace {

const char kPickUpSound[] = "sounds\\poolpickup.ogg";
const char kDropSound[] = "sounds\\pooldrop.ogg";
constexpr float kLiftScale = 1.2f;
constexpr float kScaleSeconds = 0.1f;
constexpr float kMoveSeconds = 0.2f;
constexpr int kSumFont = 4;
constexpr uint32_t kSumColour = 0xFFFFFFFF;

struct PocketLayout {
    const char* prefix;
    int32_t target;
};
// Targets in the order of m_pockets; each prefix finds a pocket's text object and its spots.
const PocketLayout kPockets[CAppPuzzlePool::kPocketCount] = {
    {"left_top_corner", 18},    {"middle_top_middle", 23},    {"right_top_corner", 20},
    {"left_bottom_corner", 19}, {"middle_bottom_middle", 24}, {"right_bottom_corner", 16},
};

// The saved block holds two bytes for each of these spots.
constexpr int kSpotCount = CAppPuzzlePool::kPocketCount * CAppPuzzlePool::kSpotsPerPocket;

} // namespace

CAppPuzzlePool::~CAppPuzzlePool() {
    if (!m_bReady)
        return;
    // Unless the puzzle is solved, a ball still held goes back to its start. Its spot was already
    // freed when it was lifted, so the save records it in no pocket.
    if (m_nHeld >= 0 && !CPuzzle::IsSolved()) {
        PoolBall& ball = m_balls[m_nHeld];
        ball.sprite->m_vPos.x = float(ball.startX);
        ball.sprite->m_vPos.y = float(ball.startY);
    }
    SaveState();
}

void CAppPuzzlePool::Init(const char* name, CScene* scene) {
    CPuzzle::Init(name, scene);
    // Cleared before the scene check, so OnDragMove and OnDrop ignore input even when the scene is
    // refused.
    m_nHeld = -1;
    if (!FindObjects(scene)) {
        RefusePuzzleScene(*this, "the scene lacks a pocket's text or spots, or a ball");
        return;
    }
    m_bReady = true;
    LoadState();
}

bool CAppPuzzlePool::FindObjects(CScene* scene) {
    for (int p = 0; p < kPocketCount; ++p) {
        PoolPocket& pocket = m_pockets[p];
        char label[64];
        snprintf(label, sizeof label, "%s_text", kPockets[p].prefix);
        pocket.text = FindPuzzleObject(*this, label);
        // Sums start at zero and every spot starts empty; LoadState only adds to them.
        pocket.sum = 0;
        if (!pocket.text)
            return false;
        snprintf(label, sizeof label, "%s_spot", kPockets[p].prefix);
        for (int s = 0; s < kSpotsPerPocket; ++s) {
            // A pocket's spots share one label and are told apart by the index s.
            const CObj* spot = FindPuzzleObject(*this, label, s);
            if (!spot)
                return false;
            pocket.spots[s].rect = spot->m_rcHit;
            pocket.spots[s].occupant = -1;
        }
    }
    for (int b = 0; b < kBallCount; ++b) {
        // The backslash keeps ball 1 from finding the picture of ball 11.
        char name[16];
        snprintf(name, sizeof name, "\\%d.png", b + 1);
        PoolBall& ball = m_balls[b];
        ball.sprite = scene->FindObject(name);
        if (!ball.sprite)
            return false;
        // The start position, in whole pixels, is where a ball dropped outside every free spot
        // returns.
        ball.startX = TruncateTo<int32_t>(ball.sprite->m_vPos.x);
        ball.startY = TruncateTo<int32_t>(ball.sprite->m_vPos.y);
        ball.pocket = ball.spot = -1;
    }
    return true;
}

// A block whose occupants are not -1 or a ball, or that puts a ball in two spots, would index past the
// balls or count a ball twice: it counts as no saved state.
bool CAppPuzzlePool::ReadBlock(int16_t occupants[kSpotCount]) {
    PuzzleBlock block;
    if (!LoadPuzzleBlock(*this, block))
        return false;
    bool seen[kBallCount] = {};
    for (int i = 0; i < kSpotCount; ++i) {
        // Spot (p, s) is field p*kSpotsPerPocket + s, read as a little-endian int16 from byte 2
        // times that.
        occupants[i] = ReadBlockInt16(block + 2 * i);
        if (occupants[i] == -1)
            continue;
        if (occupants[i] < 0 || occupants[i] >= kBallCount || seen[occupants[i]])
            return false;
        seen[occupants[i]] = true;
    }
    return true;
}

void CAppPuzzlePool::LoadState() {
    int16_t occupants[kSpotCount];
    // When the block is refused, every spot stays empty and each ball stays where the scene put
    // it.
    if (!ReadBlock(occupants))
        return;
    for (int p = 0; p < kPocketCount; ++p)
        for (int s = 0; s < kSpotsPerPocket; ++s) {
            PoolSpot& spot = m_pockets[p].spots[s];
            spot.occupant = occupants[p * kSpotsPerPocket + s];
            if (spot.occupant < 0)
                continue;
            PoolBall& ball = m_balls[spot.occupant];
            ball.sprite->m_vPos.x = float(spot.rect.left);
            ball.sprite->m_vPos.y = float(spot.rect.top);
            ball.pocket = p;
            ball.spot = s;
            // Ball index n is ball number n + 1, so a restored ball 7 (index 6) adds 7 to its
            // pocket's sum.
            m_pockets[p].sum += spot.occupant + 1;
        }
}

void CAppPuzzlePool::SaveState() {
    uint8_t layout[2 * kSpotCount];
    for (int p = 0; p < kPocketCount; ++p)
        for (int s = 0; s < kSpotsPerPocket; ++s)
            WriteBlockInt16(layout + 2 * (p * kSpotsPerPocket + s), m_pockets[p].spots[s].occupant);
    SavePuzzleBlock(*this, layout, sizeof layout);
}

bool CAppPuzzlePool::IsSolved() const {
    for (int p = 0; p < kPocketCount; ++p)
        if (m_pockets[p].sum != kPockets[p].target)
            return false;
    return true;
}

void CAppPuzzlePool::ScaleBall(CObj& sprite, float scale, float seconds) {
    sprite.ScaleTo(nullptr, true, scale, scale, short(sprite.m_nWidth / 2), short(sprite.m_nHeight / 2),
                   seconds);
}

// Balls are tried in number order, not by depth: of two overlapping balls the lower number is taken.
bool CAppPuzzlePool::OnBeginDrag(int16_t x, int16_t y) {
    // Dragging stops once the base class's IsSolved holds, not the sum test of this class.
    if (!m_bReady || CPuzzle::IsSolved())
        return false;
    for (int b = 0; b < kBallCount; ++b) {
        PoolBall& ball = m_balls[b];
        if (!ball.sprite->HitTestImage(x, y, true, true))
            continue;
        m_nHeld = int16_t(b);
        if (ball.pocket >= 0 && ball.spot >= 0) {
            // Lifting a ball out of a pocket frees its spot and takes its number off the sum; e.g.
            // ball 5 lifted from a pocket at 18 leaves 13.
            m_pockets[ball.pocket].spots[ball.spot].occupant = -1;
            m_pockets[ball.pocket].sum -= b + 1;
        }
        ScaleBall(*ball.sprite, kLiftScale, kScaleSeconds);
        // Above the sums, which are drawn just before depth 4000.
        ball.sprite->m_vPos.z = float(++m_nDepth);
        PlayPuzzleSound(kPickUpSound);
        return true;
    }
    return false;
}

void CAppPuzzlePool::OnDragMove(int16_t x, int16_t y) {
    if (m_nHeld < 0)
        return;
    CObj& sprite = *m_balls[m_nHeld].sprite;
    // Centres the sprite on the cursor.
    sprite.m_vPos.x = float(x - sprite.m_nWidth / 2);
    sprite.m_vPos.y = float(y - sprite.m_nHeight / 2);
}

PoolSpot* CAppPuzzlePool::FreeSpotAt(int16_t x, int16_t y, int* pocket, int* spot) {
    // Pockets are scanned in order, then their spots; the first empty spot holding the point is
    // taken, and occupied spots are skipped even when the point lies on them.
    for (int p = 0; p < kPocketCount; ++p)
        for (int s = 0; s < kSpotsPerPocket; ++s) {
            PoolSpot& candidate = m_pockets[p].spots[s];
            if (candidate.occupant < 0 && PtInRect(&candidate.rect, POINT{x, y})) {
                *pocket = p;
                *spot = s;
                return &candidate;
            }
        }
    return nullptr;
}

bool CAppPuzzlePool::OnDrop(int16_t x, int16_t y) {
    // True is returned whether or not a ball was held.
    if (m_nHeld < 0)
        return true;
    const int16_t number = m_nHeld;
    PoolBall& ball = m_balls[number];
    m_nHeld = -1;
    int pocket = -1, spot = -1;
    PoolSpot* target = FreeSpotAt(x, y, &pocket, &spot);
    ScaleBall(*ball.sprite, 1.0f, kScaleSeconds);
    // On a miss both stay -1, marking the ball as in no pocket.
    ball.pocket = pocket;
    ball.spot = spot;
    // A miss glides the ball back to its start and plays no sound.
    if (!target) {
        ball.sprite->MoveTo(nullptr, short(ball.startX), short(ball.startY), kMoveSeconds, false, 0.0f);
        return true;
    }
    target->occupant = number;
    ball.sprite->MoveTo(nullptr, short(target->rect.left), short(target->rect.top), kMoveSeconds, false,
                        0.0f);
    // The win is tested only after a ball lands in a spot.
    m_pockets[pocket].sum += number + 1;
    PlayPuzzleSound(kDropSound);
    if (IsSolved())
        Win();
    return true;
}

void CAppPuzzlePool::RenderMidLayer() {
    CPuzzle::RenderMidLayer();
    CScene* scene = GetOwnerScene();
    if (!m_bReady || !scene)
        return;
    CTextManager& texts = scene->GetTextManager();
    for (const PoolPocket& pocket : m_pockets) {
        char sum[16];
        snprintf(sum, sizeof sum, "%d", pocket.sum);
        // Each sum is printed centred in its pocket's text rectangle.
        texts.AddText(kSumFont, pocket.text->m_rcHit, kSumColour, sum, 255, TEXT_CENTER | TEXT_VCENTER);
    }
    texts.Draw();
}

void CAppPuzzlePool::Update(float seconds) {
    CPuzzle::Update(seconds);
}

void CAppPuzzlePool::OnClick(int16_t x, int16_t y) {
    CPuzzle::OnClick(x, y);
}

void CAppPuzzlePool::OnCommand(const char* command, const char* argument) {
    CPuzzle::OnCommand(command, argument);
}
