/*
 * Packs ten pieces of luggage into the free cells of a grid. Init finds the board and every
 * piece's image and outline, BuildGrid lays the cells that no blocker covers, and LoadState either
 * restores the saved pile and packed set or starts with every piece loose. Clicks alternate
 * between PickUp and PutDown through m_pHeld, while Update keeps the held piece under the mouse
 * and each outline on its image. m_pile is the picking order, topmost last, and m_grid.placed
 * holds the packed pieces; both are saved when the puzzle is destroyed.
 */
#include "game/AppPuzzleStack.h"

#include "core/MathUtil.h"
#include "core/ViewLayers.h"
#include "game/AppPuzzle.h"
#include "game/AppPuzzlePacking.h"
#include "scene/Obj.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cstdio>

namespace {

const char kPackSound[] = "sounds\\lugpuzzle.ogg";
constexpr float kShowSeconds = 0.1f;
constexpr float kHomeSeconds = 0.25f;
constexpr float kHomeBend = 10.0f;

// Each piece's size in whole cells, inset by a pixel on every side so packed pieces may touch.
const RECT kShapes[CAppPuzzleStack::kPieceCount] = {
    {1, 1, 255, 127}, {1, 1, 191, 127}, {1, 1, 127, 127}, {1, 1, 223, 63},  {1, 1, 191, 63},
    {1, 1, 95, 63},   {1, 1, 255, 63},  {1, 1, 127, 63},  {1, 1, 127, 191}, {1, 1, 63, 127},
};

} // namespace

bool StackPiece::Overlaps(const StackPiece& other) const {
    return PlacedShapesOverlap(*image, shape, *other.image, other.shape);
}

const RECT* StackGrid::FindCell(int32_t x, int32_t y) const {
    return FindCellAt(cells, x, y);
}

// Only the corners meet the blockers: a blocker lying wholly inside the piece does not stop it.
bool StackGrid::CanPlace(const StackPiece& piece) const {
    POINT corners[4];
    PieceCorners(*piece.image, corners);
    for (const POINT& corner : corners) {
        for (const RECT& blocker : blockers)
            if (PtInRect(&blocker, corner))
                return false;
        if (!PtInRect(&board->m_rcHit, corner))
            return false;
    }
    // Skipping the piece itself lets this test run on a piece that is already in placed.
    return std::none_of(placed.begin(), placed.end(),
                        [&](const StackPiece* other) { return other != &piece && piece.Overlaps(*other); });
}

void StackGrid::SnapPiece(StackPiece& piece) {
    SnapToCell(*piece.image, cells);
    // Nothing here checks for duplicates or room, so callers test CanPlace first.
    placed.push_back(&piece);
}

void StackGrid::Remove(const StackPiece& piece) {
    // Removes every entry for the piece, and does nothing when it is not packed.
    placed.erase(std::remove(placed.begin(), placed.end(), &piece), placed.end());
}

bool StackGrid::IsOver(const StackPiece& piece) const {
    // Cells under a blocker are not in cells, so a piece lying only over blockers counts as off
    // the grid.
    for (const RECT& part : PlacedShape(*piece.image, piece.shape))
        for (const RECT& cell : cells)
            if (RectsOverlap(part, cell))
                return true;
    return false;
}

CAppPuzzleStack::~CAppPuzzleStack() {
    if (!m_bReady)
        return;
    // A held piece is not in placed, so it is saved as loose; it is put back at its start so its
    // saved look matches.
    if (m_pHeld && !CPuzzle::IsSolved()) {
        const Vec3 start{float(m_pHeld->startX), float(m_pHeld->startY), m_pHeld->image->m_vPos.z};
        m_pHeld->image->m_vPos = start;
        m_pHeld->outline->m_vPos = start;
    }
    SaveState();
}

void CAppPuzzleStack::Init(const char* name, CScene* scene) {
    CPuzzle::Init(name, scene);
    // The order matters: BuildGrid needs the board from FindPieces, and LoadState needs the grid
    // for CanPlace.
    if (!FindPieces()) {
        RefusePuzzleScene(*this, "the scene lacks the grid or a piece's sprites");
        return;
    }
    m_bReady = true;
    BuildGrid();
    LoadState();
}

// By the whole file name: a search for a name holding "Luggage_1" would also find piece 10's picture.
bool CAppPuzzleStack::FindPieces() {
    m_grid.board = FindPuzzleObject(*this, "game_grid");
    if (!m_grid.board)
        return false;
    for (int i = 0; i < kPieceCount; ++i) {
        StackPiece& piece = m_pieces[i];
        char name[32];
        // Pieces are numbered from 1 in the names, so index 0 finds "Luggage_1".
        snprintf(name, sizeof name, "Luggage_%d", i + 1);
        piece.image = FindPuzzleObjectByFileName(*this, name);
        snprintf(name, sizeof name, "Luggage_outline_%d", i + 1);
        piece.outline = FindPuzzleObjectByFileName(*this, name);
        if (!piece.image || !piece.outline)
            return false;
        piece.index = uint8_t(i);
        piece.startX = TruncateTo<int32_t>(piece.image->m_vPos.x);
        piece.startY = TruncateTo<int32_t>(piece.image->m_vPos.y);
        // Each shape is a single rectangle from kShapes.
        piece.shape = {kShapes[i]};
    }
    return true;
}

// Held near the origin (HeldRect) first: the grid's corner comes from the data, and its cells are laid
// from there.
void CAppPuzzleStack::BuildGrid() {
    RECT& board = m_grid.board->m_rcHit;
    board = HeldRect(board);
    // The size is forced to 17 cells of 32 pixels, so a board whose left is 100 gets its right at
    // 644.
    board.right = board.left + kCells * kCellSize;
    board.bottom = board.top + kCells * kCellSize;
    // Blockers are looked up by number from 0 until the first one that is missing.
    for (int n = 0;; ++n) {
        CObj* blocker = FindPuzzleObject(*this, "blocker", n);
        if (!blocker)
            break;
        m_grid.blockers.push_back(blocker->m_rcHit);
    }
    for (const RECT& cell : GridCells(board, kCells, kCells, kCellSize))
        if (std::none_of(m_grid.blockers.begin(), m_grid.blockers.end(),
                         [&](const RECT& blocker) { return RectsOverlap(cell, blocker); }))
            m_grid.cells.push_back(cell);
}

void CAppPuzzleStack::LoadState() {
    // Both lists are emptied first so that a block read cleanly over them or the fallback starts
    // from nothing.
    m_pile.clear();
    m_grid.placed.clear();
    if (RestoreFromBlock())
        return;
    // Fallback: no piece packed, every outline hidden, and the pile in piece order.
    for (StackPiece& piece : m_pieces) {
        piece.outline->FadeTo(nullptr, 0.0f, 0.0f);
        m_pile.push_back(&piece);
    }
}

bool CAppPuzzleStack::RestoreFromBlock() {
    PuzzleBlock block;
    if (!LoadPuzzleBlock(*this, block) ||
        !ReadPileBlock(block, m_pieces, kPieceCount, &m_pile, &m_grid.placed,
                       [this](const StackPiece& piece) { return m_grid.CanPlace(piece); }))
        return false;
    // All outlines are hidden first, then only the packed pieces are switched at once to their
    // packed look.
    for (StackPiece& piece : m_pieces)
        piece.outline->FadeTo(nullptr, 0.0f, 0.0f);
    for (StackPiece* piece : m_grid.placed)
        ShowPacked(*piece, 0.0f);
    return true;
}

void CAppPuzzleStack::SaveState() {
    uint8_t layout[(kBytesPerPileEntry + 1) * kPieceCount + 1] = {};
    // WritePileBlock returns the byte count it used, which may be less than the buffer.
    SavePuzzleBlock(*this, layout, WritePileBlock(layout, m_pile, m_grid.placed));
}

void CAppPuzzleStack::ShowPacked(StackPiece& piece, float seconds) {
    piece.image->FadeTo(nullptr, 0.0f, seconds);
    piece.outline->FadeTo(nullptr, 1.0f, seconds);
}

void CAppPuzzleStack::ShowLoose(StackPiece& piece, float seconds) {
    piece.image->FadeTo(nullptr, 1.0f, seconds);
    piece.outline->FadeTo(nullptr, 0.0f, seconds);
}

void CAppPuzzleStack::OnCommand(const char* command, const char* argument) {
    CPuzzle::OnCommand(command, argument);
}

void CAppPuzzleStack::Render() {
    CPuzzle::Render();
}

void CAppPuzzleStack::Update(float seconds) {
    CPuzzle::Update(seconds);
    if (!m_bReady)
        return;
    if (m_pHeld)
        FollowMouse();
    // The outline is copied every frame, so it follows the image while it is dragged and while it
    // flies home.
    for (StackPiece& piece : m_pieces)
        piece.outline->m_vPos = piece.image->m_vPos;
    // This is the class's own test that all ten are packed; it runs every frame as well as after a
    // click.
    if (IsSolved())
        Win();
}

// The fades restart every frame from the current alpha, so the piece shows as its outline on the snapped
// cell where it can go and as itself under the mouse elsewhere.
void CAppPuzzleStack::FollowMouse() {
    CObj& image = *m_pHeld->image;
    image.m_vPos.x = g_MouseX - float(image.m_nWidth / 2);
    image.m_vPos.y = g_MouseY - float(image.m_nHeight / 2);
    // The free position is kept before SnapToCell moves the image, so it can be restored when
    // snapping fails or the spot is taken.
    const float freeX = float(TruncateTo<int32_t>(image.m_vPos.x)),
                freeY = float(TruncateTo<int32_t>(image.m_vPos.y));
    if (SnapToCell(image, m_grid.cells) && m_grid.CanPlace(*m_pHeld)) {
        ShowPacked(*m_pHeld, kShowSeconds);
        return;
    }
    image.m_vPos.x = freeX;
    image.m_vPos.y = freeY;
    ShowLoose(*m_pHeld, kShowSeconds);
}

void CAppPuzzleStack::OnClick(int16_t x, int16_t y) {
    CPuzzle::OnClick(x, y);
    // Once the base puzzle counts as solved, clicks no longer move pieces.
    if (!m_bReady || CPuzzle::IsSolved())
        return;
    if (m_pHeld)
        PutDown();
    else
        PickUp(x, y);
    if (IsSolved())
        Win();
}

// The bounding box, visible or not, so a packed piece whose image is faded out can be picked.
void CAppPuzzleStack::PickUp(int16_t x, int16_t y) {
    // The pile is searched from its end, so the piece added last is tested first.
    for (auto it = m_pile.rbegin(); it != m_pile.rend(); ++it) {
        StackPiece* piece = *it;
        if (!piece->image->HitTestImage(x, y, false, false))
            continue;
        m_pHeld = piece;
        // Each pick takes the next depth, which puts the piece in front of all earlier picks.
        piece->image->m_vPos.z = float(m_nDepth++);
        m_grid.Remove(*piece);
        // std::next(it).base() is the forward iterator to the same element the reverse iterator
        // points at.
        m_pile.erase(std::next(it).base());
        // Moving the piece to the end makes it the first one tested on the next pick.
        m_pile.push_back(piece);
        return;
    }
}

void CAppPuzzleStack::PutDown() {
    if (m_grid.IsOver(*m_pHeld)) {
        // Over the grid but blocked: the click does nothing and the piece stays held.
        if (!m_grid.CanPlace(*m_pHeld))
            return;
        m_grid.SnapPiece(*m_pHeld);
        m_pHeld = nullptr;
        PlayPuzzleSound(kPackSound);
        return;
    }
    // Off the grid, the piece flies home and stays loose in the pile.
    m_pHeld->image->MoveTo(nullptr, short(m_pHeld->startX), short(m_pHeld->startY), kHomeSeconds, false,
                           kHomeBend);
    m_pHeld = nullptr;
}
