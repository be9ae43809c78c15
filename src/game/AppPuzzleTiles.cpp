/*
 * Runs a picture puzzle of tiles swapped by clicks. Init finds every tile and records its scene
 * position as the cell it belongs in, then restores a saved layout or scrambles. A first click
 * picks a tile, a second click on the same tile puts it down, and a click on another tile swaps
 * the two. m_cells maps each cell to the tile it holds, and SaveState writes those indices as
 * 32-bit little-endian values.
 */
#include "game/AppPuzzleTiles.h"

#include "core/PackFormat.h"
#include "core/Random.h"
#include "game/AppPuzzle.h"
#include "scene/Obj.h"

#include <utility>

namespace {

const char kSwapSound[] = "sounds\\tilepuzzle.ogg";
constexpr float kFlightSeconds = 0.5f;
constexpr float kFlightBend = 40.0f;
constexpr float kPickedAlpha = 0.5f;
constexpr float kPickSeconds = 0.1f;
constexpr float kPutDownSeconds = 0.3f;
constexpr int16_t kLitBlend = 1; // additive: the picked tile is drawn lit up

} // namespace

CAppPuzzleTiles::~CAppPuzzleTiles() {
    SaveState();
}

void CAppPuzzleTiles::Init(const char* name, CScene* scene) {
    CPuzzle::Init(name, scene);
    for (int i = 0; i < kTiles; ++i) {
        m_tiles[i] = FindNumberedPuzzleObject(*this, "%d_tile", i + 1);
        if (!m_tiles[i]) {
            RefusePuzzleScene(*this, "a tile of the picture is missing");
            return;
        }
    }
    m_bReady = true;
    for (int i = 0; i < kTiles; ++i) {
        CObj* tile = m_tiles[i];
        tile->m_vPos.z = static_cast<float>(m_nDepth);
        // Each cell begins holding its home tile, at the position that tile has in the scene.
        m_cells[i] = {static_cast<int32_t>(tile->m_vPos.x), static_cast<int32_t>(tile->m_vPos.y), i, i};
    }
    LoadOrScramble();
}

void CAppPuzzleTiles::LoadOrScramble() {
    if (RestoreFromBlock())
        return;
    // Cell 0 takes no part; any order of the other fifteen can be sorted by swaps.
    ScrambleUntilUnsolved([this] { Scramble(); }, [this] { return IsSolved(); });
}

// A block must hold every tile once with the first tile in the first cell, which no click can reach; any
// other (damaged) block would lose a tile or never be won, and counts as no saved state.
bool CAppPuzzleTiles::RestoreFromBlock() {
    PuzzleBlock block;
    if (!LoadPuzzleBlock(*this, block))
        return false;
    bool seen[kTiles] = {};
    // Validation is a separate first pass, so a damaged block leaves the cells untouched.
    for (int i = 0; i < kTiles; ++i) {
        const uint32_t tile = ReadLE32(block + 4 * i);
        if (tile >= kTiles || seen[tile] || (i == 0 && tile != 0))
            return false;
        seen[tile] = true;
    }
    // The second pass only fills cells and places tiles at once; m_nSelected and blend modes are
    // left as they are.
    for (int i = 0; i < kTiles; ++i) {
        m_cells[i].tile = static_cast<int32_t>(ReadLE32(block + 4 * i));
        if (CObj* tile = m_tiles[m_cells[i].tile])
            tile->MoveTo(nullptr, static_cast<short>(m_cells[i].x), static_cast<short>(m_cells[i].y), 0.0f,
                         false, 0.0f);
    }
    return true;
}

void CAppPuzzleTiles::Scramble() {
    // Each swap is done at once with no sound. A swap of a cell with itself just sends the same
    // tile twice.
    for (int i = 1; i < kTiles; ++i)
        SwapTiles(i, RandomInt(1, kTiles - 1), true);
}

bool CAppPuzzleTiles::IsSolved() const {
    // A scene that was refused never counts as solved.
    if (!m_bReady)
        return false;
    for (const TileCell& cell : m_cells)
        if (cell.tile != cell.home)
            return false;
    return true;
}

void CAppPuzzleTiles::SwapTiles(int a, int b, bool atOnce) {
    // The contents are swapped first, so each SendTileToCell moves the tile that now belongs in
    // that cell.
    std::swap(m_cells[a].tile, m_cells[b].tile);
    SendTileToCell(a, atOnce);
    SendTileToCell(b, atOnce);
    if (!atOnce)
        PlayPuzzleSound(kSwapSound);
}

void CAppPuzzleTiles::SendTileToCell(int cell, bool atOnce) {
    CObj* tile = m_tiles[m_cells[cell].tile];
    if (!tile)
        return;
    tile->MoveTo(nullptr, static_cast<short>(m_cells[cell].x), static_cast<short>(m_cells[cell].y),
                 atOnce ? 0.0f : kFlightSeconds, false, atOnce ? 0.0f : kFlightBend);
    // Full alpha and the normal blend undo any highlight from Pick.
    tile->FadeTo(nullptr, 1.0f, atOnce ? 0.0f : kFlightSeconds);
    tile->m_nBlendMode = 0;
}

// Cell 0 is never tested: its tile cannot be picked.
int CAppPuzzleTiles::FindTileAt(int16_t x, int16_t y) {
    // This returns the first matching cell in cell order.
    for (int i = 1; i < kTiles; ++i) {
        CObj* tile = m_tiles[m_cells[i].tile];
        if (tile && tile->HitTestImage(x, y, true, true))
            return i;
    }
    return -1;
}

void CAppPuzzleTiles::OnClick(int16_t x, int16_t y) {
    CPuzzle::OnClick(x, y);
    if (!m_bReady || CPuzzle::IsSolved())
        return;
    const int cell = FindTileAt(x, y);
    if (cell < 0)
        return;
    if (m_nSelected < 0) {
        Pick(cell);
    } else if (m_nSelected == cell) {
        PutDown();
    } else {
        // Both flying tiles get a new, higher depth, so they pass over every tile swapped before.
        ++m_nDepth;
        for (int flying : {m_nSelected, cell})
            if (CObj* tile = m_tiles[m_cells[flying].tile])
                tile->m_vPos.z = static_cast<float>(m_nDepth);
        SwapTiles(m_nSelected, cell, false);
        m_nSelected = -1;
    }
    // The cells change as the flight starts, so the win comes while the last two tiles fly.
    if (IsSolved())
        Win();
}

void CAppPuzzleTiles::Pick(int cell) {
    m_nSelected = cell;
    if (CObj* tile = m_tiles[m_cells[cell].tile]) {
        tile->FadeTo(nullptr, kPickedAlpha, kPickSeconds);
        tile->m_nBlendMode = kLitBlend;
    }
}

void CAppPuzzleTiles::PutDown() {
    // This is only reached with a valid selection, from OnClick.
    if (CObj* tile = m_tiles[m_cells[m_nSelected].tile]) {
        tile->FadeTo(nullptr, 1.0f, kPutDownSeconds);
        tile->m_nBlendMode = 0;
    }
    m_nSelected = -1;
}

void CAppPuzzleTiles::Update(float seconds) {
    CPuzzle::Update(seconds);
}

void CAppPuzzleTiles::Render() {
    CPuzzle::Render();
}

void CAppPuzzleTiles::OnCommand(const char* command, const char* argument) {
    CPuzzle::OnCommand(command, argument);
}

void CAppPuzzleTiles::SaveState() {
    if (!m_bReady)
        return;
    // The buffer holds four bytes per tile, one value per cell in cell order.
    uint8_t layout[4 * kTiles];
    for (int i = 0; i < kTiles; ++i)
        WriteLE32(layout + 4 * i, static_cast<uint32_t>(m_cells[i].tile));
    SavePuzzleBlock(*this, layout, sizeof layout);
}
