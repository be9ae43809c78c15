#include "game/AppPuzzlePaintings.h"

#include "core/Random.h"
#include "game/AppPuzzle.h"
#include "scene/Obj.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>
#include <utility>

namespace {

const char kSlideSound[] = "sounds\\slide_long.ogg";
// Cell centres in screen pixels.
constexpr int kColumnCentres[] = {408, 684, 961};
constexpr int kRowCentres[] = {117, 331, 545};
constexpr float kSlideSeconds = 0.5f;

} // namespace

// The tiles are found by their images' names in the scene being entered.
CAppPuzzlePaintings::CAppPuzzlePaintings() {
    for (int t = 0; t < kGap; ++t) {
        char name[32];
        std::snprintf(name, sizeof name, "puz_painting%d.png", t + 1);
        m_tiles[t] = FindCurrentSceneObject(name);
    }
    for (int c = 0; c < kCells; ++c)
        m_board[c] = static_cast<int16_t>(c);
}

CAppPuzzlePaintings::~CAppPuzzlePaintings() {
    SaveState();
}

void CAppPuzzlePaintings::Init(const char* name, CScene* scene) {
    CPuzzle::Init(name, scene);
    for (int t = 0; t < kGap; ++t)
        if (!m_tiles[t]) {
            RefusePuzzleScene(*this, "a tile of the painting is missing");
            return;
        }
    m_bReady = true;
    LoadOrShuffle();
    for (int c = 0; c < m_nCellCount; ++c)
        PlaceTile(c, false);
    // A shuffle never leaves the picture whole: a whole one came back from the block, its last slide made
    // and its win test, half a second later, cut off. The win comes before the refresh that shows its banner.
    if (IsSolved())
        WinRestoredBoard();
    if (scene)
        scene->RefreshObjects();
}

void CAppPuzzlePaintings::LoadOrShuffle() {
    if (RestoreFromBlock())
        return;
    do
        ScrambleUntilUnsolved([this] { Shuffle(); }, [this] { return IsSolved(); });
    while (!IsSolvable());
}

// A block must hold every tile and the gap once, in an arrangement slides can sort; any other (damaged)
// block would lose a tile or never be won, and counts as no saved state.
bool CAppPuzzlePaintings::RestoreFromBlock() {
    PuzzleBlock block;
    if (!LoadPuzzleBlock(*this, block))
        return false;
    bool seen[kCells] = {};
    for (int c = 0; c < kCells; ++c) {
        if (block[c] >= kCells || seen[block[c]])
            return false;
        seen[block[c]] = true;
    }
    int16_t saved[16];
    std::copy(m_board, m_board + 16, saved);
    for (int c = 0; c < kCells; ++c)
        m_board[c] = block[c];
    if (IsSolvable())
        return true;
    std::copy(saved, saved + 16, m_board);
    return false;
}

// The gap stays home and the eight tiles take the other cells in random order.
void CAppPuzzlePaintings::Shuffle() {
    bool taken[16] = {};
    for (int16_t& entry : m_board)
        entry = -1;
    m_board[kGap] = kGap;
    taken[kGap] = true;
    for (int i = 0; i < kGap; ++i) {
        int c = 0, t = 0;
        do
            c = RandomNext() % kCells;
        while (m_board[c] != -1);
        do
            t = RandomNext() % kCells;
        while (taken[t]);
        taken[t] = true;
        m_board[c] = static_cast<int16_t>(t);
    }
}

bool CAppPuzzlePaintings::IsSolved() const {
    for (int c = 0; c < kCells; ++c)
        if (m_board[c] != c)
            return false;
    return true;
}

// Each slide exchanges the gap with a tile (one transposition) and moves the gap one cell, so the
// arrangement's parity and the parity of the gap's distance from home always agree on a board that can be
// sorted. With the gap at home this is the even number of exchanges of the eight tiles.
bool CAppPuzzlePaintings::IsSolvable() const {
    bool visited[kCells] = {};
    int cycles = 0;
    for (int start = 0; start < kCells; ++start) {
        if (visited[start])
            continue;
        ++cycles;
        for (int c = start; !visited[c]; c = m_board[c])
            visited[c] = true;
    }
    const int exchanges = kCells - cycles; // a cycle of length L sorts with L - 1
    int gapCell = 0;
    while (m_board[gapCell] != kGap)
        ++gapCell;
    const int distance = (m_nColumns - 1 - gapCell % m_nColumns) + (m_nRows - 1 - gapCell / m_nColumns);
    return (exchanges + distance) % 2 == 0;
}

void CAppPuzzlePaintings::TilePosition(int tile, int cell, float* x, float* y) const {
    const CObj* object = m_tiles[tile];
    *x = static_cast<float>(kColumnCentres[cell % m_nColumns] - object->m_nWidth / 2);
    *y = static_cast<float>(kRowCentres[cell / m_nColumns] - object->m_nHeight / 2);
}

void CAppPuzzlePaintings::PlaceTile(int cell, bool glide) {
    const int tile = m_board[cell];
    if (tile < 0 || tile == kGap || !m_tiles[tile])
        return;
    float x = 0, y = 0;
    TilePosition(tile, cell, &x, &y);
    if (glide) {
        m_tiles[tile]->MoveTo(nullptr, static_cast<short>(x), static_cast<short>(y), kSlideSeconds, false,
                              0.0f);
    } else {
        m_tiles[tile]->m_vPos.x = x;
        m_tiles[tile]->m_vPos.y = y;
    }
}

int CAppPuzzlePaintings::FindDirection(int cell) const {
    const int row = cell / m_nColumns, column = cell % m_nColumns;
    if (row >= 1 && m_board[cell - m_nColumns] == kGap)
        return Up;
    if (row < m_nRows - 1 && m_board[cell + m_nColumns] == kGap)
        return Down;
    if (column >= 1 && m_board[cell - 1] == kGap)
        return Left;
    if (column < m_nColumns - 1 && m_board[cell + 1] == kGap)
        return Right;
    return None;
}

int CAppPuzzlePaintings::FindMovableTileAt(int16_t x, int16_t y) {
    for (int row = 0; row < m_nRows; ++row)
        for (int column = 0; column < m_nColumns; ++column) {
            const int cell = row * m_nColumns + column;
            const int tile = m_board[cell];
            if (tile == kGap || !m_tiles[tile] || !m_tiles[tile]->HitTestImage(x, y, true, true))
                continue;
            if (FindDirection(cell) != None)
                return cell;
        }
    return -1;
}

void CAppPuzzlePaintings::OnClick(int16_t x, int16_t y) {
    CPuzzle::OnClick(x, y);
    if (!m_bReady)
        return;
    const int cell = FindMovableTileAt(x, y);
    if (cell >= 0)
        SlideTile(cell);
}

void CAppPuzzlePaintings::SlideTile(int cell) {
    static constexpr int kSteps[] = {-3, 3, -1, 1};
    m_nSlideDirection = static_cast<int16_t>(FindDirection(cell));
    if (m_nSlideDirection == None)
        return;
    m_nSlideFrom = static_cast<int16_t>(cell);
    m_nSlideTo = static_cast<int16_t>(cell + kSteps[m_nSlideDirection]);
    if (m_board[cell] == cell) {
        // The tile leaves home: its glow goes at once, before the refresh after the slide.
        char glow[32];
        std::snprintf(glow, sizeof glow, "puz_glow%d", cell + 1);
        if (CObj* object = FindCurrentSceneObject(glow))
            object->Hide();
    }
    std::swap(m_board[m_nSlideFrom], m_board[m_nSlideTo]);
    PlaceTile(m_nSlideTo, true);
    // The win test, then the refresh that shows the glow of a tile that has just arrived home.
    RunPuzzleScript("wait .5, action test, update");
    PlayPuzzleSound(kSlideSound);
}

void CAppPuzzlePaintings::OnCommand(const char* command, const char* argument) {
    CPuzzle::OnCommand(command, argument);
    if (m_bReady && IsPuzzleCommand(command, "test") && IsSolved())
        Win();
}

// The base's "cursor" answer does not apply here: the paintings answer only "glow".
bool CAppPuzzlePaintings::TestCondition(const char* keyword, const char* argument) {
    int cell = 0;
    if (!keyword || strcasecmp(keyword, "glow") != 0 || !ReadPuzzleArgument(argument, 1, kCells, &cell))
        return false;
    return m_board[cell - 1] == cell - 1;
}

void CAppPuzzlePaintings::Update(float seconds) {
    CPuzzle::Update(seconds);
}

void CAppPuzzlePaintings::Render() {
    CPuzzle::Render();
}

void CAppPuzzlePaintings::SaveState() {
    if (!m_bReady)
        return;
    uint8_t layout[kCells];
    for (int c = 0; c < kCells; ++c)
        layout[c] = static_cast<uint8_t>(m_board[c]);
    SavePuzzleBlock(*this, layout, sizeof layout);
}
