/*
 * Runs a clock-hour board: a 6 by 4 grid of squares linked by listed paths, a row of twelve hour
 * buttons with a bracket over the selected one, and two dots per hour counting how many of that
 * hour are placed. Init finds the scene's objects and refuses the scene if any is missing. It then
 * builds the squares, prints the four fixed hours, links the paths and, last, restores a saved
 * block that passes IsBlockPlayable. The select_number command moves the bracket. Clicking an
 * empty square places the selected hour when a dot is free and every filled linked square holds a
 * clock neighbour; clicking a placed hour frees its dot. The destructor saves the dots, the
 * selection and each square's hour.
 */
#include "game/AppPuzzleHour.h"

#include "core/ViewLayers.h"
#include "game/AppPuzzle.h"
#include "scene/Obj.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

#include <cstdio>

namespace {

const char kSelectSound[] = "sounds\\cardslide.ogg";
const char kClearSound[] = "sounds\\switch2.ogg";
const char kRefuseSound[] = "sounds\\crest_click.ogg";
const char kPlaceSound[] = "sounds\\button_right.ogg";

// Board geometry in screen pixels: squares of 93 on a pitch of 96.
constexpr int kBoardLeft = 397, kBoardTop = 107;
// kHalfSquare is 93/2 with the fraction dropped.
constexpr int kPitch = 96, kSquare = 93, kHalfSquare = 46;
// The bracket's step from one hour button to the next.
constexpr int kButtonPitch = 59;
constexpr float kBracketSeconds = 0.2f;
constexpr float kDotSeconds = 0.3f;

// Printed on the board's art: cell, hour.
constexpr struct { int cell, hour; } kFixedCells[] = {{0, 10}, {10, 3}, {13, 7}, {23, 8}};

// The paths: two loops of twelve and the bridge between cells 8 and 9.
constexpr int kAcross[][2] = {{0, 1},   {1, 2},   {3, 4},   {4, 5},   {6, 7},   {8, 9},  {9, 10},
                              {12, 13}, {15, 16}, {18, 19}, {19, 20}, {21, 22}, {22, 23}};
// Each pair's second cell lies one row below, six cells on. Only the listed pairs share a path, so
// adjacent cells such as 2 and 3 do not.
constexpr int kDown[][2] = {{0, 6},   {2, 8},   {3, 9},   {5, 11},  {7, 13},  {8, 14},
                            {10, 16}, {11, 17}, {12, 18}, {14, 20}, {15, 21}, {17, 23}};

// Offsets in the saved block.
constexpr int kSelectedOffset = 2 * HourPanel::kHours;
// Block layout: 24 bytes of dots (two per hour), the selection as two bytes at offset 24, then 24
// cells of two bytes each from offset 26. 26+48 = 74 = kLayoutSize.
constexpr int kCellsOffset = kSelectedOffset + 2;

// Little-endian, and the sign is kept: the bytes FF FF read as -1, an empty square.
int16_t ReadInt16(const uint8_t* p) {
    return static_cast<int16_t>(p[0] | p[1] << 8);
}

// Low byte first; -1 is written as FF FF.
void WriteInt16(uint8_t* p, int16_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
}

// Null when there is no current scene, which HasItsObjects then treats as a missing object.
CObj* FindCurrentSceneLabel(const char* label) {
    return g_pCurrentScene ? g_pCurrentScene->FindObjectByLabel(label) : nullptr;
}

// A null dot is skipped; 0 seconds shows the change at once.
void ShowDot(CObj* dot, bool lit, float seconds) {
    if (dot)
        dot->FadeTo(nullptr, lit ? 1.0f : 0.0f, seconds);
}

// Hours next to each other on the clock face, 12 and 1 included.
bool AreNeighbourHours(int a, int b) {
    // 12 and 1 are neighbours, 3 and 5 are not, and an hour is never its own neighbour.
    return a - 1 == b || a + 1 == b || (a == 1 && b == 12) || (a == 12 && b == 1);
}

} // namespace

// Dots are lit first, then second; a third use changes nothing and returns false.
bool HourDotPair::Use() {
    if (!firstUsed) {
        firstUsed = 1;
        ShowDot(first, true, kDotSeconds);
    } else if (!secondUsed) {
        secondUsed = 1;
        ShowDot(second, true, kDotSeconds);
    } else {
        return false;
    }
    return true;
}

// Dots are darkened in reverse order, so Use and Free behave like a count of 0 to 2.
bool HourDotPair::Free() {
    if (secondUsed) {
        secondUsed = 0;
        ShowDot(second, false, kDotSeconds);
    } else if (firstUsed) {
        firstUsed = 0;
        ShowDot(first, false, kDotSeconds);
    } else {
        return false;
    }
    return true;
}

// The panel's objects are looked up on the scene being entered, which is current while the overlay starts.
void HourPanel::Init() {
    bracket = FindCurrentSceneLabel("bracket");
    selected = 0;
    const int bracketX = bracket ? static_cast<int>(bracket->m_vPos.x) : 0;
    const int bracketY = bracket ? static_cast<int>(bracket->m_vPos.y) : 0;
    for (int h = 1; h <= kHours; ++h) {
        HourDotPair& pair = pairs[h - 1];
        char label[32];
        std::snprintf(label, sizeof label, "dots_%da", h);
        pair.first = FindCurrentSceneLabel(label);
        std::snprintf(label, sizeof label, "dots_%db", h);
        pair.second = FindCurrentSceneLabel(label);
        // The bracket's scene position is hour 1's place; hour 4, for example, sits 3 x 59 = 177
        // pixels to its right.
        pair.x = static_cast<float>(bracketX + kButtonPitch * (h - 1));
        pair.y = static_cast<float>(bracketY);
        pair.firstUsed = pair.secondUsed = 0;
        // Every dot starts dark at once; the fixed hours relight their first dot afterwards.
        ShowDot(pair.first, false, 0.0f);
        ShowDot(pair.second, false, 0.0f);
    }
}

void HourPanel::Select(int hour) {
    PlayPuzzleSound(kSelectSound);
    // Takes hour 1..12 and stores index 0..11; the caller range-checks it.
    selected = static_cast<int16_t>(hour - 1);
    const HourDotPair& pair = pairs[selected];
    if (bracket)
        bracket->MoveTo(nullptr, static_cast<short>(pair.x), static_cast<short>(pair.y), kBracketSeconds,
                        false, 0.0f);
}

bool HourPanel::UseSelected() {
    // Fails when both dots are already lit, meaning two of that hour stand on the board.
    if (pairs[selected].Use())
        return true;
    PlayPuzzleSound(kRefuseSound);
    return false;
}

// Takes a 0-based hour index, as stored in a square.
bool HourPanel::FreeHour(int hourIndex) {
    if (pairs[hourIndex].Free())
        return true;
    PlayPuzzleSound(kRefuseSound);
    return false;
}

void HourPanel::PlaceBracket() {
    if (bracket) {
        bracket->m_vPos.x = pairs[selected].x;
        bracket->m_vPos.y = pairs[selected].y;
    }
}

CAppPuzzleHour::~CAppPuzzleHour() {
    SaveState();
}

void CAppPuzzleHour::Init(const char* name, CScene* scene) {
    // The panel is read first because HasItsObjects checks the bracket and the dots.
    CPuzzle::Init(name, scene);
    m_panel.Init();
    for (int h = 1; h <= HourPanel::kHours; ++h)
        m_numbers[h - 1] = FindNumberedPuzzleObject(*this, "%d_num", h);
    m_pHighlight = FindPuzzleObject(*this, "select");
    if (!HasItsObjects()) {
        RefusePuzzleScene(*this, "the scene lacks the bracket, the highlight, a dot or an hour's sprite");
        return;
    }
    // Set only once every object is found, so a refused scene ignores input and saves nothing.
    m_bReady = true;
    // The squares are built before the fixed hours, because InitCells resets every cell. The fixed
    // flags must exist before LoadState, which checks them.
    InitCells();
    for (const auto& fixed : kFixedCells)
        FixCell(fixed.cell, fixed.hour);
    LinkCells();
    LoadState();
}

bool CAppPuzzleHour::HasItsObjects() const {
    if (!m_panel.bracket || !m_pHighlight)
        return false;
    for (int h = 0; h < HourPanel::kHours; ++h)
        if (!m_numbers[h] || !m_panel.pairs[h].first || !m_panel.pairs[h].second)
            return false;
    return true;
}

void CAppPuzzleHour::InitCells() {
    for (int i = 0; i < kCells; ++i) {
        const int left = kBoardLeft + kPitch * (i % kColumns);
        const int top = kBoardTop + kPitch * (i / kColumns);
        m_cells[i] = HourCell();
        // Each square starts empty, not fixed and unlinked.
        m_cells[i].rect = {left, top, left + kSquare, top + kSquare};
        m_cells[i].centreX = static_cast<float>(left + kHalfSquare);
        m_cells[i].centreY = static_cast<float>(top + kHalfSquare);
    }
}

void CAppPuzzleHour::FixCell(int cell, int hour) {
    // For example, hour 10 in cell 0 stores index 9 and lights pairs[9]'s first dot, so a fixed
    // hour counts toward its two.
    m_cells[cell].hour = static_cast<int16_t>(hour - 1);
    m_cells[cell].fixed = 1;
    HourDotPair& pair = m_panel.pairs[hour - 1];
    pair.firstUsed = 1;
    ShowDot(pair.first, true, 0.0f);
}

void CAppPuzzleHour::LinkCells() {
    // Links are set both ways, so either square of a path sees the other.
    for (const auto& edge : kAcross) {
        m_cells[edge[0]].links[HourCell::Right] = &m_cells[edge[1]];
        m_cells[edge[1]].links[HourCell::Left] = &m_cells[edge[0]];
    }
    for (const auto& edge : kDown) {
        m_cells[edge[0]].links[HourCell::Down] = &m_cells[edge[1]];
        m_cells[edge[1]].links[HourCell::Up] = &m_cells[edge[0]];
    }
}

void CAppPuzzleHour::LoadState() {
    PuzzleBlock block;
    // A failed load or an unplayable block leaves the fresh board as built.
    if (!LoadPuzzleBlock(*this, block) || !IsBlockPlayable(block))
        return;
    for (int h = 0; h < HourPanel::kHours; ++h) {
        HourDotPair& pair = m_panel.pairs[h];
        // Any nonzero byte counts as a lit dot.
        pair.firstUsed = block[2 * h] ? 1 : 0;
        pair.secondUsed = block[2 * h + 1] ? 1 : 0;
        ShowDot(pair.first, pair.firstUsed, 0.0f);
        ShowDot(pair.second, pair.secondUsed, 0.0f);
    }
    m_panel.selected = ReadInt16(block + kSelectedOffset);
    m_panel.PlaceBracket();
    for (int i = 0; i < kCells; ++i)
        m_cells[i].hour = ReadInt16(block + kCellsOffset + 2 * i);
}

// The selected hour indexes the dots and every cell's hour its sprite; the fixed hours are the board's art
// and each hour's lit dots count its squares. A block that breaks any of these (damaged, or from another
// board) would leave the board unplayable or index past the panel: it counts as no saved state.
bool CAppPuzzleHour::IsBlockPlayable(const uint8_t* block) const {
    const int selected = ReadInt16(block + kSelectedOffset);
    if (selected < 0 || selected >= HourPanel::kHours)
        return false;
    int count[HourPanel::kHours] = {};
    for (int i = 0; i < kCells; ++i) {
        const int hour = ReadInt16(block + kCellsOffset + 2 * i);
        // Index -1 (empty) is allowed, and a fixed square must hold its printed hour.
        if (hour < -1 || hour >= HourPanel::kHours || (m_cells[i].fixed && hour != m_cells[i].hour))
            return false;
        if (hour >= 0)
            ++count[hour];
    }
    for (int h = 0; h < HourPanel::kHours; ++h)
        if (count[h] != (block[2 * h] ? 1 : 0) + (block[2 * h + 1] ? 1 : 0))
            return false;
    return true;
}

void CAppPuzzleHour::OnCommand(const char* command, const char* argument) {
    CPuzzle::OnCommand(command, argument);
    int hour = 0;
    // The command is ignored once the base puzzle reports the board solved, and any argument
    // outside 1..12 is ignored too.
    if (m_bReady && !CPuzzle::IsSolved() && IsPuzzleCommand(command, "select_number") &&
        ReadPuzzleArgument(argument, 1, HourPanel::kHours, &hour))
        m_panel.Select(hour);
}

// Returns the first square containing the point. The 3-pixel gaps between squares, and each
// square's right and bottom edge, belong to no square.
HourCell* CAppPuzzleHour::CellAt(int x, int y) {
    for (HourCell& cell : m_cells)
        if (PtInRect(&cell.rect, POINT{x, y}))
            return &cell;
    return nullptr;
}

void CAppPuzzleHour::Update(float seconds) {
    CPuzzle::Update(seconds);
    if (!m_bReady)
        return;
    const HourCell* cell = CellAt(static_cast<int>(g_MouseX), static_cast<int>(g_MouseY));
    // When the pointer leaves the board, the highlight stays on the last square.
    if (cell && m_pHighlight) {
        m_pHighlight->m_vPos.x = static_cast<float>(cell->rect.left);
        m_pHighlight->m_vPos.y = static_cast<float>(cell->rect.top);
    }
}

void CAppPuzzleHour::OnClick(int16_t x, int16_t y) {
    CPuzzle::OnClick(x, y);
    if (!m_bReady)
        return;
    HourCell* cell = CellAt(x, y);
    if (!cell)
        return;
    if (m_pHighlight) {
        m_pHighlight->m_vPos.x = static_cast<float>(cell->rect.left);
        m_pHighlight->m_vPos.y = static_cast<float>(cell->rect.top);
    }
    // A fixed square only takes the highlight.
    if (cell->fixed)
        return;
    if (cell->hour >= 0) {
        // If the hour's dot cannot be freed, the square keeps its hour.
        if (!m_panel.FreeHour(cell->hour))
            return;
        PlayPuzzleSound(kClearSound);
        cell->hour = -1;
        return;
    }
    PlaceHour(*cell);
}

void CAppPuzzleHour::PlaceHour(HourCell& cell) {
    // The path rule is tested before a dot is used, so a refusal lights nothing. With 5 selected,
    // a linked 4 or 6 passes, while a linked 5 or 7 refuses.
    const int hour = m_panel.selected + 1;
    for (const HourCell* linked : cell.links) {
        if (!linked || linked->hour < 0)
            continue;
        const int next = linked->hour + 1;
        if (next == hour || !AreNeighbourHours(next, hour)) {
            PlayPuzzleSound(kRefuseSound);
            return;
        }
    }
    // UseSelected plays the refusal itself when both dots are lit.
    if (!m_panel.UseSelected())
        return;
    cell.hour = m_panel.selected;
    PlayPuzzleSound(kPlaceSound);
    // Clicks still work after the win; refilling a cleared square wins nothing more.
    if (IsSolved())
        Win();
}

bool CAppPuzzleHour::IsSolved() const {
    if (!m_bReady)
        return false;
    // Solved as soon as all 24 squares hold an hour.
    for (const HourCell& cell : m_cells)
        if (cell.hour < 0)
            return false;
    return true;
}

void CAppPuzzleHour::Render() {
    CPuzzle::Render();
    if (!m_bReady)
        return;
    for (const HourCell& cell : m_cells) {
        // Fixed hours are printed on the board's art, so only placed hours are drawn.
        if (cell.hour < 0 || cell.fixed)
            continue;
        CObj* number = m_numbers[cell.hour];
        if (!number)
            continue;
        // A 40 by 30 sprite on a centre of (539, 249) is drawn at (519, 234).
        const int x = static_cast<int>(cell.centreX - static_cast<float>(number->m_nWidth / 2));
        const int y = static_cast<int>(cell.centreY - static_cast<float>(number->m_nHeight / 2));
        number->DrawAt(static_cast<float>(x), static_cast<float>(y), 0.0f, -1, 0.0f, 0.0f);
    }
}

void CAppPuzzleHour::SaveState() {
    if (!m_bReady)
        return;
    uint8_t layout[kLayoutSize];
    for (int h = 0; h < HourPanel::kHours; ++h) {
        layout[2 * h] = m_panel.pairs[h].firstUsed;
        layout[2 * h + 1] = m_panel.pairs[h].secondUsed;
    }
    // The selection is saved so that a restored board also restores the bracket's place.
    WriteInt16(layout + kSelectedOffset, m_panel.selected);
    for (int i = 0; i < kCells; ++i)
        WriteInt16(layout + kCellsOffset + 2 * i, m_cells[i].hour);
    SavePuzzleBlock(*this, layout, sizeof layout);
}
