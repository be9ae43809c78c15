/*
 * Runs the packing puzzle: clicks pick an item off the pile and put it down again, while each
 * frame the held item follows the mouse and snaps to the board's cells once it is wholly over the
 * board. The free functions do the geometry. An item's corners, and its shape rectangles offset by
 * its image's position, decide whether it lies on the board and whether it clashes with the items
 * in PackingGrid::placed. m_pile holds every item in drawing order, and the grid's list names the
 * ones lying in the grid. The destructor writes both lists to the puzzle's block and Init reads
 * them back, building the grid first because the restore tests each placed item against the board.
 */
#include "game/AppPuzzlePacking.h"

#include "core/MathUtil.h"
#include "core/Random.h"
#include "core/ViewLayers.h"
#include "game/AppPuzzle.h"
#include "scene/Obj.h"

#include <algorithm>
#include <cstdio>

namespace {

const char kPickUpSound[] = "sounds\\uwput1.ogg";
const char kPutDownSound[] = "sounds\\uwput2.ogg";
constexpr float kOverlayFadeSeconds = 0.3f;
constexpr float kDropSeconds = 0.25f;
constexpr float kTossBend = 10.0f;

struct PackingItem {
    const char* label;
    std::vector<RECT> shape;
};

// One entry per piece, in piece-index order. The label finds the image, and with "_drag" added,
// its overlay. The shape gives rectangles in the image's own pixels, two for the L-shaped Shoes
// and Razor, and only these rectangles decide overlaps, not the image's full size.
const PackingItem kItems[CAppPuzzlePacking::kPieceCount] = {
    {"Suit", {{0, 0, 375, 250}}},      {"Pants", {{0, 0, 350, 125}}},
    {"HairGel", {{0, 0, 100, 200}}},   {"Shoes", {{0, 0, 325, 100}, {225, 100, 325, 250}}},
    {"Tie", {{0, 0, 475, 75}}},        {"ShoePolishKit", {{0, 0, 150, 150}}},
    {"Cufflings", {{0, 0, 150, 50}}},  {"PocketWatch", {{0, 0, 75, 150}}},
    {"Comb", {{0, 0, 50, 125}}},       {"Razor", {{0, 75, 150, 150}, {75, 0, 150, 150}}},
    {"Toothbrush", {{0, 0, 50, 200}}},
};

} // namespace

void PieceCorners(const CObj& image, POINT corners[4]) {
    const float x = image.m_vPos.x, y = image.m_vPos.y;
    const float right = x + image.m_nWidth, bottom = y + image.m_nHeight;
    // Positions come from the data: held to the int range, as a corner that far off lies in no area anyway.
    const int32_t left = TruncateTo<int32_t>(x), top = TruncateTo<int32_t>(y);
    const int32_t farRight = TruncateTo<int32_t>(right), farBottom = TruncateTo<int32_t>(bottom);
    // Clockwise from top-left; e.g. an image 150 by 50 at (200.7, 80.2) gives (200,80), (350,80),
    // (350,130), (200,130).
    corners[0] = POINT{left, top};
    corners[1] = POINT{farRight, top};
    corners[2] = POINT{farRight, farBottom};
    corners[3] = POINT{left, farBottom};
}

bool CornersInside(const CObj& image, const RECT& area) {
    POINT corners[4];
    PieceCorners(image, corners);
    // Testing each corner alone is enough here, since both the image and the area are axis-aligned
    // rectangles.
    return std::all_of(corners, corners + 4, [&](const POINT& corner) { return PtInRect(&area, corner); });
}

std::vector<RECT> PlacedShape(const CObj& image, const std::vector<RECT>& shape) {
    std::vector<RECT> placed;
    placed.reserve(shape.size());
    // Each part is offset by the image's position; e.g. the Shoes' {225,100,325,250} at image
    // (400,300) becomes {625,400,725,550}.
    for (const RECT& part : shape)
        placed.push_back(RECT{TruncateTo<int32_t>(part.left + image.m_vPos.x),
                              TruncateTo<int32_t>(part.top + image.m_vPos.y),
                              TruncateTo<int32_t>(part.right + image.m_vPos.x),
                              TruncateTo<int32_t>(part.bottom + image.m_vPos.y)});
    return placed;
}

bool PlacedShapesOverlap(const CObj& a, const std::vector<RECT>& shapeA, const CObj& b,
                         const std::vector<RECT>& shapeB) {
    const std::vector<RECT> placedA = PlacedShape(a, shapeA), placedB = PlacedShape(b, shapeB);
    // Every pair of parts is tested, stopping at the first overlap.
    for (const RECT& partA : placedA)
        for (const RECT& partB : placedB)
            if (RectsOverlap(partA, partB))
                return true;
    return false;
}

const RECT* FindCellAt(const std::vector<RECT>& cells, int32_t x, int32_t y) {
    // The returned pointer points into cells and stays valid only while that vector is unchanged.
    for (const RECT& cell : cells)
        if (PtInRect(&cell, POINT{x, y}))
            return &cell;
    return nullptr;
}

bool SnapToCell(CObj& image, const std::vector<RECT>& cells) {
    // Uses the image's truncated top-left corner; e.g. with 25-pixel cells from (100,50), a piece
    // at (137.6,80) lies in the cell at (125,75) and moves there.
    const RECT* cell =
        FindCellAt(cells, TruncateTo<int32_t>(image.m_vPos.x), TruncateTo<int32_t>(image.m_vPos.y));
    if (!cell)
        return false;
    image.m_vPos.x = float(cell->left);
    image.m_vPos.y = float(cell->top);
    return true;
}

std::vector<RECT> GridCells(const RECT& board, int columns, int rows, int cellSize) {
    std::vector<RECT> cells;
    cells.reserve(size_t(columns) * size_t(rows));
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            // Cell c*rows + r lies in column c, row r; e.g. board top-left (100,50), size 25, c=2,
            // r=1 gives {150,75,175,100}.
            const int32_t left = board.left + cellSize * c, top = board.top + cellSize * r;
            cells.push_back(RECT{left, top, left + cellSize, top + cellSize});
        }
    return cells;
}

bool IsPileBlockValid(const uint8_t* block, int pieceCount) {
    // Checks the index byte at the start of each 5-byte pile entry, then the count byte after the
    // entries and that many indices; with 11 pieces the count sits at byte 55 and the indices
    // start at byte 56.
    std::vector<bool> inPile(size_t(pieceCount), false), inGrid(size_t(pieceCount), false);
    for (int i = 0; i < pieceCount; ++i) {
        const uint8_t index = block[kBytesPerPileEntry * i];
        if (index >= pieceCount || inPile[index])
            return false;
        inPile[index] = true;
    }
    const uint8_t* list = block + kBytesPerPileEntry * pieceCount;
    if (list[0] > pieceCount)
        return false;
    for (int i = 0; i < list[0]; ++i) {
        const uint8_t index = list[1 + i];
        if (index >= pieceCount || inGrid[index])
            return false;
        inGrid[index] = true;
    }
    return true;
}

bool PackingPiece::Overlaps(const PackingPiece& other) const {
    return PlacedShapesOverlap(*image, shape, *other.image, other.shape);
}

// The piece itself is skipped in the placed list, so a piece already counted as placed, as after a
// restore, can be tested where it lies.
bool PackingGrid::Fits(const PackingPiece& piece) const {
    if (!CornersInside(*piece.image, board->m_rcHit))
        return false;
    return std::none_of(placed.begin(), placed.end(),
                        [&](const PackingPiece* other) { return other != &piece && piece.Overlaps(*other); });
}

void PackingGrid::Place(PackingPiece& piece) {
    // The image moves to the cell under its top-left corner, the overlay fades fully in over 0.3
    // seconds, and only then is the piece counted.
    SnapToCell(*piece.image, cells);
    piece.overlay->FadeTo(nullptr, 1.0f, kOverlayFadeSeconds);
    placed.push_back(&piece);
}

void PackingGrid::Remove(const PackingPiece& piece) {
    // Erase-remove drops every entry for this piece and does nothing if it is absent.
    placed.erase(std::remove(placed.begin(), placed.end(), &piece), placed.end());
}

bool PackingGrid::Contains(const PackingPiece& piece) const {
    return std::find(placed.begin(), placed.end(), &piece) != placed.end();
}

CAppPuzzlePacking::CAppPuzzlePacking() {
    m_pile.reserve(kPieceCount);
    m_grid.placed.reserve(kPieceCount);
}

CAppPuzzlePacking::~CAppPuzzlePacking() {
    // A refused scene leaves the puzzle without its objects, so nothing is moved or saved.
    if (!m_bReady)
        return;
    if (m_pHeld) {
        // A held item goes back to where it was picked up, so the save never records it mid-carry.
        m_pHeld->image->m_vPos = Vec3{m_fPickUpX, m_fPickUpY, m_fPickUpZ};
        // An item lifted out of the grid goes back there, so it is saved as placed: left out of the list it
        // would lie in the grid uncounted, and another item could be put over it.
        if (m_bHeldWasPlaced)
            m_grid.placed.push_back(m_pHeld);
        m_pHeld = nullptr;
    }
    SaveState();
}

void CAppPuzzlePacking::Init(const char* name, CScene* scene) {
    CPuzzle::Init(name, scene);
    if (!FindObjects()) {
        RefusePuzzleScene(*this, "the scene lacks the pile, the grid or an item's sprites");
        return;
    }
    m_bReady = true;
    // Every image is shown and every overlay hidden at once; a restore then brings back only the
    // overlays of items in the grid.
    for (PackingPiece& piece : m_pieces) {
        piece.image->Show();
        piece.overlay->FadeTo(nullptr, 0.0f, 0.0f);
    }
    // Must come before LoadState, because the restore's fit test reads the board rectangle that
    // BuildGrid resizes.
    BuildGrid();
    LoadState();
}

bool CAppPuzzlePacking::FindObjects() {
    m_pPile = FindPuzzleObject(*this, "game_pile");
    m_grid.board = FindPuzzleObject(*this, "game_grid");
    bool found = m_pPile && m_grid.board;
    for (int i = 0; i < kPieceCount; ++i) {
        PackingPiece& piece = m_pieces[i];
        char overlayLabel[64];
        snprintf(overlayLabel, sizeof overlayLabel, "%s_drag", kItems[i].label);
        piece.index = uint8_t(i);
        piece.image = FindPuzzleObject(*this, kItems[i].label);
        piece.overlay = FindPuzzleObject(*this, overlayLabel);
        piece.shape = kItems[i].shape;
        found = found && piece.image && piece.overlay;
    }
    return found;
}

// Held near the origin (HeldRect) first: the grid's corner comes from the data, and its cells are laid
// from there.
void CAppPuzzlePacking::BuildGrid() {
    RECT& board = m_grid.board->m_rcHit;
    board = HeldRect(board);
    // The board becomes 29 by 19 cells of 25 pixels, 725 by 475, whatever its size in the data.
    board.right = board.left + kColumns * kCellSize;
    board.bottom = board.top + kRows * kCellSize;
    m_grid.cells = GridCells(board, kColumns, kRows, kCellSize);
}

void CAppPuzzlePacking::LoadState() {
    // Both lists are emptied first because the restore appends to them.
    m_pile.clear();
    m_grid.placed.clear();
    if (RestoreFromBlock())
        return;
    // Without a usable block, every item starts in the pile in index order, left where the scene
    // put it.
    for (PackingPiece& piece : m_pieces)
        m_pile.push_back(&piece);
}

bool CAppPuzzlePacking::RestoreFromBlock() {
    PuzzleBlock block;
    if (!LoadPuzzleBlock(*this, block) ||
        !ReadPileBlock(block, m_pieces, kPieceCount, &m_pile, &m_grid.placed,
                       [this](const PackingPiece& piece) { return m_grid.Fits(piece); }))
        return false;
    // Overlays of restored grid items appear at once rather than fading.
    for (PackingPiece* piece : m_grid.placed)
        piece->overlay->FadeTo(nullptr, 1.0f, 0.0f);
    return true;
}

void CAppPuzzlePacking::SaveState() {
    // 67 bytes, 6 for each of the 11 pieces plus one. WritePileBlock fills 5 × 11 of them with
    // pile entries, one with the count, and one for each placed index.
    uint8_t layout[(kBytesPerPileEntry + 1) * kPieceCount + 1] = {};
    SavePuzzleBlock(*this, layout, WritePileBlock(layout, m_pile, m_grid.placed));
}

void CAppPuzzlePacking::OnCommand(const char* command, const char* argument) {
    CPuzzle::OnCommand(command, argument);
}

void CAppPuzzlePacking::Update(float seconds) {
    CPuzzle::Update(seconds);
    if (!m_bReady)
        return;
    if (m_pHeld)
        FollowMouse();
    // Copying each image's position to its overlay every frame keeps overlays on their items
    // during carrying and during MoveTo glides.
    for (PackingPiece& piece : m_pieces)
        piece.overlay->m_vPos = piece.image->m_vPos;
    // More than 10 placed means all 11 items are in the grid.
    if (m_grid.placed.size() > kPieceCount - 1)
        Win();
}

// No overlap test while carrying: an item may hover over others.
void CAppPuzzlePacking::FollowMouse() {
    CObj& image = *m_pHeld->image;
    // Centres the image on the mouse; e.g. a 150 by 50 image with the mouse at (300,200) moves to
    // (225,175).
    image.m_vPos.x = g_MouseX - float(image.m_nWidth / 2);
    image.m_vPos.y = g_MouseY - float(image.m_nHeight / 2);
    // Snapping only while all four corners are on the board lets an item hanging over the edge
    // move freely under the mouse.
    if (CornersInside(image, m_grid.board->m_rcHit))
        SnapToCell(image, m_grid.cells);
}

void CAppPuzzlePacking::Render() {
    CPuzzle::Render();
    // m_pile holds every item, placed or not, so all are drawn here; later entries are drawn over
    // earlier ones.
    for (PackingPiece* piece : m_pile) {
        const Vec3& at = piece->image->m_vPos;
        piece->image->DrawAt(at.x, at.y, at.z, 255, 0.0f, 0.0f);
        const Vec3& overlayAt = piece->overlay->m_vPos;
        piece->overlay->DrawAt(overlayAt.x, overlayAt.y, overlayAt.z, -1, 0.0f, 0.0f);
    }
}

void CAppPuzzlePacking::OnClick(int16_t x, int16_t y) {
    CPuzzle::OnClick(x, y);
    if (!m_bReady)
        return;
    if (m_pHeld)
        PutDown(x, y);
    else
        PickUp(x, y);
}

void CAppPuzzlePacking::PickUp(int16_t x, int16_t y) {
    // Walking backwards tries the item drawn last, the one on top, first.
    for (auto it = m_pile.rbegin(); it != m_pile.rend(); ++it) {
        PackingPiece* piece = *it;
        if (!piece->image->HitTestImage(x, y, true, true))
            continue;
        m_pHeld = piece;
        // The position is kept for the destructor, which puts an item still held back there.
        m_fPickUpX = piece->image->m_vPos.x;
        m_fPickUpY = piece->image->m_vPos.y;
        m_fPickUpZ = piece->image->m_vPos.z;
        m_bHeldWasPlaced = m_grid.Contains(*piece);
        piece->overlay->FadeTo(nullptr, 1.0f, kOverlayFadeSeconds);
        m_grid.Remove(*piece);
        // std::next(it).base() is the forward iterator to the same element; re-adding the item at
        // the end draws it above all others.
        m_pile.erase(std::next(it).base());
        m_pile.push_back(piece);
        PlayPuzzleSound(kPickUpSound);
        return;
    }
}

void CAppPuzzlePacking::PutDown(int16_t x, int16_t y) {
    CObj& image = *m_pHeld->image;
    const RECT& pile = m_pPile->m_rcHit;
    const POINT click{x, y};
    // Dropped on the pile, the item glides to where it is, shifted left if needed; e.g. pile right
    // 600, width 150, x 520 gives 450.
    if (PtInRect(&pile, click)) {
        // Pushed left so it does not stick out past the pile's right edge.
        const int32_t nx = std::min(TruncateTo<int32_t>(image.m_vPos.x), pile.right - image.m_nWidth);
        image.MoveTo(nullptr, TruncateTo<int16_t>(nx), TruncateTo<int16_t>(image.m_vPos.y), kDropSeconds,
                     false, 0.0f);
        m_pHeld->overlay->FadeTo(nullptr, 0.0f, kOverlayFadeSeconds);
    } else if (PtInRect(&m_grid.board->m_rcHit, click)) {
        // A click on the board where the item does not fit returns with it still held and plays no
        // sound.
        if (!m_grid.Fits(*m_pHeld))
            return;
        m_grid.Place(*m_pHeld);
    } else {
        // The pile comes from the data and may lie anywhere in the int range: the sums are held to it, and
        // the landing point to the 16 bits a move takes.
        const int halfWidth = image.m_nWidth / 2, halfHeight = image.m_nHeight / 2;
        // The random point is taken as the item's centre, so half the width and height are
        // subtracted when moving, and the x range ends half a width short of the pile's right
        // edge.
        const int rx = RandomInt(pile.left, TruncateTo<int32_t>(double(pile.right) - halfWidth));
        const int ry = RandomInt(pile.top, pile.bottom);
        image.MoveTo(nullptr, TruncateTo<short>(double(rx) - halfWidth),
                     TruncateTo<short>(double(ry) - halfHeight), kDropSeconds, false, kTossBend);
        m_pHeld->overlay->FadeTo(nullptr, 0.0f, kOverlayFadeSeconds);
    }
    // Each completed put-down ends the carry, so the next click picks up again.
    Release();
    PlayPuzzleSound(kPutDownSound);
}

void CAppPuzzlePacking::Release() {
    m_pHeld = nullptr;
    m_bHeldWasPlaced = false;
}
