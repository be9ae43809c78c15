#include "game/AppPuzzleBar.h"

#include "core/Random.h"
#include "game/AppPuzzle.h"
#include "scene/Obj.h"

namespace {

const char kSwapSound[] = "sounds\\bottlepuzzle.ogg";
constexpr float kPickedScale = 1.2f;
constexpr float kScaleSeconds = 0.2f;
constexpr float kMoveSeconds = 1.0f;
constexpr float kMoveBend = 30.0f;

// Bottles of different sizes line up on a shelf by the middle of their bottom edge.
struct BottomCentre {
    int x = 0, y = 0;
};

BottomCentre BottomCentreOf(const CObj* object) {
    return {static_cast<int>(object->m_nWidth / 2 + object->m_vPos.x),
            static_cast<int>(object->m_nHeight + object->m_vPos.y)};
}

// The position that puts the object's bottom centre on the point.
void PositionFor(const CObj* object, BottomCentre point, float* x, float* y) {
    *x = static_cast<float>(point.x - object->m_nWidth / 2);
    *y = static_cast<float>(point.y - object->m_nHeight);
}

void ScaleBottle(CObj* object, float scale) {
    if (object)
        object->ScaleTo(nullptr, true, scale, scale, 0, 0, kScaleSeconds);
}

} // namespace

CAppPuzzleBar::CAppPuzzleBar() {
    for (int i = 0; i < kBottles; ++i) {
        m_bottles[i].id = i;
        m_places[i] = {i, &m_bottles[i]};
    }
}

CAppPuzzleBar::~CAppPuzzleBar() {
    SaveState();
}

void CAppPuzzleBar::Init(const char* name, CScene* scene) {
    CPuzzle::Init(name, scene);
    for (int i = 0; i < kBottles; ++i) {
        m_bottles[i].object = FindNumberedPuzzleObject(*this, "%d_bottle", i + 1);
        if (!m_bottles[i].object) {
            RefusePuzzleScene(*this, "a bottle is missing from the shelves");
            return;
        }
    }
    m_bReady = true;
    LoadOrScramble();
}

void CAppPuzzleBar::LoadOrScramble() {
    if (RestoreFromBlock())
        return;
    ScrambleUntilUnsolved([this] { Scramble(); }, [this] { return IsSolved(); });
    // A fresh scramble is the player's board from now on, also when the program ends before a move.
    SaveState();
}

// A block that is not an order of the eighteen bottles (an id out of range, or one bottle twice) would
// lose a bottle; it counts as no saved state.
bool CAppPuzzleBar::RestoreFromBlock() {
    PuzzleBlock block;
    if (!LoadPuzzleBlock(*this, block))
        return false;
    bool seen[kBottles] = {};
    for (int place = 0; place < kBottles; ++place) {
        if (block[place] >= kBottles || seen[block[place]])
            return false;
        seen[block[place]] = true;
    }
    // Every target is read from the bottles as the scene file placed them, before any of them moves.
    struct Target {
        float x = 0, y = 0;
    } targets[kBottles];
    for (int place = 0; place < kBottles; ++place) {
        const CObj* authored = m_bottles[place].object;
        const CObj* named = m_bottles[block[place]].object;
        if (authored && named)
            PositionFor(named, BottomCentreOf(authored), &targets[place].x, &targets[place].y);
        else if (named)
            targets[place] = {named->m_vPos.x, named->m_vPos.y};
    }
    for (int place = 0; place < kBottles; ++place) {
        BarBottle& bottle = m_bottles[block[place]];
        if (bottle.object) {
            bottle.object->m_vPos.x = targets[place].x;
            bottle.object->m_vPos.y = targets[place].y;
        }
        m_places[place].bottle = &bottle;
    }
    return true;
}

void CAppPuzzleBar::Scramble() {
    for (int i = 0; i < kBottles; ++i)
        Swap(i, RandomInt(0, kBottles - 1), true);
}

bool CAppPuzzleBar::IsSolved() const {
    if (!m_bReady)
        return false;
    for (int i = 0; i < kBottles; ++i)
        if (m_places[i].bottle->id != i)
            return false;
    return true;
}

void CAppPuzzleBar::Swap(int a, int b, bool atOnce) {
    CObj* objectA = m_places[a].bottle->object;
    CObj* objectB = m_places[b].bottle->object;
    ScaleBottle(objectA, 1.0f);
    ScaleBottle(objectB, 1.0f);
    if (a == b)
        return;
    if (objectA && objectB) {
        float ax = 0, ay = 0, bx = 0, by = 0;
        const BottomCentre centreA = BottomCentreOf(objectA);
        const BottomCentre centreB = BottomCentreOf(objectB);
        PositionFor(objectA, centreB, &ax, &ay);
        PositionFor(objectB, centreA, &bx, &by);
        if (atOnce) {
            objectA->m_vPos.x = ax;
            objectA->m_vPos.y = ay;
            objectB->m_vPos.x = bx;
            objectB->m_vPos.y = by;
        } else {
            PlayPuzzleSound(kSwapSound);
            objectA->MoveTo(nullptr, static_cast<short>(ax), static_cast<short>(ay), kMoveSeconds, false,
                            kMoveBend);
            objectB->MoveTo(nullptr, static_cast<short>(bx), static_cast<short>(by), kMoveSeconds, false,
                            kMoveBend);
            // Keeps the interpreter, and so the player's next pick, waiting while the bottles travel.
            RunPuzzleScript("wait 1.0");
        }
    }
    BarBottle* held = m_places[a].bottle;
    m_places[a].bottle = m_places[b].bottle;
    m_places[b].bottle = held;
}

void CAppPuzzleBar::OnCommand(const char* command, const char* argument) {
    CPuzzle::OnCommand(command, argument);
    int number = 0;
    if (!m_bReady || !IsPuzzleCommand(command, "bottle") ||
        !ReadPuzzleArgument(argument, 1, kBottles, &number))
        return;
    const int place = number - 1;
    if (m_nSelectedPlace < 0) {
        m_nSelectedPlace = place;
        ScaleBottle(m_places[place].bottle->object, kPickedScale);
        return;
    }
    Swap(m_nSelectedPlace, place, false);
    m_nSelectedPlace = -1;
    SaveState();
}

void CAppPuzzleBar::Update(float seconds) {
    CPuzzle::Update(seconds);
    if (IsSolved())
        Win();
}

void CAppPuzzleBar::Render() {
    CPuzzle::Render();
}

bool CAppPuzzleBar::IsSkipBlocked() {
    return PuzzleConditionHolds("!tag doc_menu");
}

void CAppPuzzleBar::SaveState() {
    if (!m_bReady)
        return;
    uint8_t layout[kBottles];
    for (int i = 0; i < kBottles; ++i)
        layout[i] = static_cast<uint8_t>(m_places[i].bottle->id);
    SavePuzzleBlock(*this, layout, sizeof layout);
}
