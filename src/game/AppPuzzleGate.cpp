#include "game/AppPuzzleGate.h"

#include "core/PackFormat.h"
#include "core/Random.h"
#include "core/StringUtil.h"
#include "game/AppPuzzle.h"
#include "scene/Obj.h"

#include <iterator>
#include <string>
#include <utility>

namespace {

// The settings of rings 1 to 3, in the order each ring carries its jewels.
constexpr int kRingSettingIndices[CAppPuzzleGate::kRings][CAppPuzzleGate::kRingSettings] = {
    {0, 1, 2, 3, 4, 5},
    {4, 3, 9, 8, 7, 6},
    {2, 12, 11, 10, 9, 3},
};
// The settings where the rings overlap; yellow jewels in all four win.
constexpr int kCentralSettings[] = {2, 3, 4, 9};
constexpr float kRadiansToDegrees = 57.295776f;
constexpr float kTurnDegrees = 60.0f;
constexpr float kTurnSeconds = 1.0f;
// The jewels travel on a slight curve with the ring.
constexpr float kJewelBend = 17.0f;

// Names keep their case: the scene's lookups by name still see them as the artist wrote them.
bool ContainsNoCase(const char* text, const char* lowerPart) {
    return text && LowerCopy(text).find(lowerPart) != std::string::npos;
}

} // namespace

CAppPuzzleGate::~CAppPuzzleGate() {
    SaveState();
}

void CAppPuzzleGate::Init(const char* name, CScene* scene) {
    CPuzzle::Init(name, scene);
    if (const char* fault = FindObjects()) {
        RefusePuzzleScene(*this, fault);
        return;
    }
    m_bReady = true;
    LoadOrScramble();
    // A scramble never leaves the gate open: an open one came back from the block, its last turn made and
    // its win test, a second later, cut off.
    if (IsSolved())
        WinRestoredBoard();
}

const char* CAppPuzzleGate::FindObjects() {
    int yellow = 0;
    for (int i = 0; i < kJewels; ++i) {
        CObj* object = FindNumberedPuzzleObject(*this, "%d_jewel", i + 1);
        if (!object)
            return "a jewel is missing";
        m_jewels[i] = {i, object};
        m_settings[i] = {static_cast<int32_t>(object->m_vPos.x), static_cast<int32_t>(object->m_vPos.y),
                         &m_jewels[i]};
        yellow += IsYellow(object) ? 1 : 0;
    }
    for (int r = 0; r < kRings; ++r) {
        m_rings[r].object = FindNumberedPuzzleObject(*this, "%d_ring", r + 1);
        if (!m_rings[r].object)
            return "a ring is missing";
        for (int k = 0; k < kRingSettings; ++k)
            m_rings[r].cells[k] = &m_settings[kRingSettingIndices[r][k]];
    }
    // Four yellow jewels fill the centre; with every jewel yellow the gate would start solved.
    if (yellow < static_cast<int>(std::size(kCentralSettings)))
        return "fewer than four jewels are yellow: the gate can never be opened";
    if (yellow == kJewels)
        return "every jewel is yellow: the gate would start open";
    return nullptr;
}

void CAppPuzzleGate::LoadOrScramble() {
    if (RestoreFromBlock())
        return;
    ScrambleUntilUnsolved([this] { Scramble(); }, [this] { return IsSolved(); });
}

// A block must name every jewel once; one that loses a jewel (damaged, or from an older scene) counts as
// no saved state.
bool CAppPuzzleGate::RestoreFromBlock() {
    PuzzleBlock block;
    if (!LoadPuzzleBlock(*this, block))
        return false;
    bool seen[kJewels] = {};
    for (int i = 0; i < kJewels; ++i) {
        const uint32_t id = ReadLE32(block + 4 * i);
        if (id >= kJewels || seen[id])
            return false;
        seen[id] = true;
    }
    for (int i = 0; i < kJewels; ++i) {
        m_settings[i].jewel = &m_jewels[ReadLE32(block + 4 * i)];
        PutJewel(m_settings[i]);
    }
    return true;
}

// Each setting swaps with one of ring 1's; turns of the three rings can bring any four jewels to the
// centre, so every result can be solved.
void CAppPuzzleGate::Scramble() {
    for (int i = 0; i < kJewels; ++i) {
        const int r = RandomInt(0, kRingSettings - 1);
        std::swap(m_settings[i].jewel, m_settings[r].jewel);
        PutJewel(m_settings[i]);
        PutJewel(m_settings[r]);
    }
}

void CAppPuzzleGate::PutJewel(const GateCell& setting) {
    if (CObj* object = setting.jewel->object) {
        object->m_vPos.x = static_cast<float>(setting.x);
        object->m_vPos.y = static_cast<float>(setting.y);
    }
}

bool CAppPuzzleGate::IsYellow(const CObj* jewel) {
    return jewel && ContainsNoCase(jewel->GetName(), "yellow");
}

bool CAppPuzzleGate::IsSolved() const {
    for (int setting : kCentralSettings)
        if (!m_bReady || !IsYellow(m_settings[setting].jewel->object))
            return false;
    return true;
}

void CAppPuzzleGate::OnCommand(const char* command, const char* argument) {
    CPuzzle::OnCommand(command, argument);
    if (!m_bReady)
        return;
    if (ContainsNoCase(command, "rotate_ring")) {
        int ring = 0;
        if (!ReadPuzzleArgument(argument, 1, kRings, &ring))
            return;
        if (ContainsNoCase(command, "_ccw"))
            RotateRing(ring, false);
        else if (ContainsNoCase(command, "_cw"))
            RotateRing(ring, true);
    } else if (ContainsNoCase(command, "test") && IsSolved()) {
        Win();
    }
}

void CAppPuzzleGate::RotateRing(int ring, bool clockwise) {
    GateRing& turning = m_rings[ring - 1];
    if (CObj* object = turning.object) {
        const float target =
            object->m_vRot[0].z * kRadiansToDegrees + (clockwise ? kTurnDegrees : -kTurnDegrees);
        object->RotateTo(nullptr, true, clockwise, target, static_cast<short>(object->m_nWidth / 2),
                         static_cast<short>(object->m_nHeight / 2), kTurnSeconds);
    }
    GateCell* const* cells = turning.cells;
    if (clockwise)
        for (int k = kRingSettings - 1; k >= 1; --k)
            std::swap(cells[k]->jewel, cells[k - 1]->jewel);
    else
        for (int k = 0; k < kRingSettings - 1; ++k)
            std::swap(cells[k]->jewel, cells[k + 1]->jewel);
    for (int k = 0; k < kRingSettings; ++k)
        if (CObj* object = cells[k]->jewel->object)
            object->MoveTo(nullptr, static_cast<short>(cells[k]->x), static_cast<short>(cells[k]->y),
                           kTurnSeconds, false, clockwise ? kJewelBend : -kJewelBend);
    RunPuzzleScript("wait 1.0f, action test");
}

void CAppPuzzleGate::Update(float seconds) {
    CPuzzle::Update(seconds);
}

void CAppPuzzleGate::Render() {
    CPuzzle::Render();
}

void CAppPuzzleGate::OnClick(int16_t x, int16_t y) {
    CPuzzle::OnClick(x, y);
}

void CAppPuzzleGate::SaveState() {
    if (!m_bReady)
        return;
    uint8_t layout[4 * kJewels];
    for (int i = 0; i < kJewels; ++i)
        WriteLE32(layout + 4 * i, static_cast<uint32_t>(m_settings[i].jewel->id));
    SavePuzzleBlock(*this, layout, sizeof layout);
}
