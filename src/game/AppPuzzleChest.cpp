/*
 * Runs a 4x4 sliding board in which whole rows and columns shift cyclically until every shape tile
 * stands on its home cell. A cell keeps the screen position its tile had in the scene file, and
 * only the piece pointers move between cells. Init gathers the tiles, then restores or scrambles
 * the board and sets the lights. Each shift command glides the objects one pitch, swaps the model
 * at once, and queues an update_positions command that snaps every object onto its cell. While a
 * tile glides off the board, the wrap marks and m_nAxis let RenderMidLayer draw its copy entering
 * at the far end.
 */
#include "game/AppPuzzleChest.h"

#include "core/Random.h"
#include "game/AppPuzzle.h"
#include "scene/Obj.h"

#include <string>
#include <utility>

namespace {

// This order fixes the shape index s for m_shapes, m_lights and the home cells, and gives the
// labels "piece_line" and "line_light".
const char* const kShapeNames[CAppPuzzleChest::kShapes] = {"line", "square", "triangle", "circle"};
// RenderMidLayer tests only whether wrap is above zero, and m_nAxis, not these values, picks the
// axis.
constexpr float kRowWrapMarker = 0.4f;
constexpr float kColumnWrapMarker = 0.25f;
constexpr float kLightSeconds = 0.1f;
// Matches the "wait 0.2" queued after each shift, so the snap comes as the glide ends.
constexpr float kGlideSeconds = 0.2f;

} // namespace

CAppPuzzleChest::~CAppPuzzleChest() {
    // SaveState does nothing for a refused board, and SavePuzzleBlock does nothing once the puzzle
    // is solved.
    SaveState();
}

void CAppPuzzleChest::Init(const char* name, CScene* scene) {
    CPuzzle::Init(name, scene);
    if (const char* fault = AddTiles()) {
        RefusePuzzleScene(*this, fault);
        return;
    }
    // Set only once all sixteen cells hold a piece; the model code below dereferences every cell's
    // piece on that basis.
    m_bReady = true;
    LoadOrScramble();
    // After a restore, the lights already show which shapes are home.
    UpdateLights();
}

// A board the puzzle cannot play is refused whole rather than played without the tiles it cannot place: a
// shape left out would leave the win test, and two tiles on one cell would make every saved block fail.
const char* CAppPuzzleChest::AddTiles() {
    // Numbering starts at "0_square" and stops at the first missing number, so tiles after a gap
    // in the numbers are never found.
    for (int k = 0; CObj* tile = FindNumberedPuzzleObject(*this, "%d_square", k); ++k)
        if (const char* fault = AddPiece(tile))
            return fault;
    bool anyShape = false;
    for (int s = 0; s < kShapes; ++s) {
        const std::string shape = kShapeNames[s];
        CObj* tile = FindPuzzleObject(*this, ("piece_" + shape).c_str());
        // A missing shape is skipped; IsSolved and UpdateLights pass over any s whose m_shapes
        // entry is null.
        if (!tile)
            continue;
        m_lights[s] = FindPuzzleObject(*this, (shape + "_light").c_str());
        if (!m_lights[s])
            return "a shape tile has no light";
        if (const char* fault = AddPiece(tile))
            return fault;
        m_shapes[s] = tile;
        // AddPiece has just appended this tile, so it is the last piece.
        m_shapePieces[s] = &m_pieces[m_nPieces - 1];
        // These are the same x and y AddPiece read, so a shape's home is the cell the scene file
        // put it in.
        m_homeColumn[s] = ReadPuzzleParameter(tile, "x") - 1;
        m_homeRow[s] = ReadPuzzleParameter(tile, "y") - 1;
        anyShape = true;
    }
    // Without a shape the board is always solved: the scramble could never leave it unsolved.
    if (!anyShape)
        return "the board has no shape tile";
    // A cell without a tile has no position: a tile shifted into it would be drawn in the screen's corner.
    // No two tiles share a cell, so sixteen tiles fill the board.
    return m_nPieces < kSize * kSize ? "a cell of the board has no tile" : nullptr;
}

// The tile's "x" and "y" name its cell, from 1 to 4.
const char* CAppPuzzleChest::AddPiece(CObj* object) {
    // Checked before m_pieces[m_nPieces] is written.
    if (m_nPieces >= kSize * kSize)
        return "the board has more than sixteen tiles";
    const int column = ReadPuzzleParameter(object, "x") - 1;
    const int row = ReadPuzzleParameter(object, "y") - 1;
    // A missing key reads as 0 and so gives -1, which is refused here.
    if (column < 0 || column >= kSize || row < 0 || row >= kSize)
        return "a tile's x or y names no cell from 1 to 4";
    if (m_cells[column][row].piece)
        return "two tiles name the same cell";
    ChestPiece& piece = m_pieces[m_nPieces];
    // A piece's id is its index in m_pieces; the saved block stores these indices.
    piece = {m_nPieces, 0.0f, object};
    ++m_nPieces;
    // The cell keeps this position for good; shifts move only the piece pointers between cells.
    m_cells[column][row] = {static_cast<int32_t>(object->m_vPos.x), static_cast<int32_t>(object->m_vPos.y),
                            &piece};
    return nullptr;
}

void CAppPuzzleChest::LoadOrScramble() {
    // Both paths end in UpdatePositions, because Scramble changes only the model and a restore
    // moves no object.
    if (!RestoreFromBlock())
        ScrambleUntilUnsolved([this] { Scramble(); }, [this] { return IsSolved(); });
    UpdatePositions();
}

// A block must place every piece of this board exactly once; any other block (from a board the artist
// has changed since, or damaged) counts as no saved state.
bool CAppPuzzleChest::RestoreFromBlock() {
    PuzzleBlock block;
    if (!LoadPuzzleBlock(*this, block))
        return false;
    bool seen[kSize * kSize] = {};
    // A valid block is a permutation of 0..m_nPieces-1 in its first sixteen bytes; the zeros after
    // them are not read.
    for (int i = 0; i < kSize * kSize; ++i) {
        if (block[i] >= m_nPieces || seen[block[i]])
            return false;
        seen[block[i]] = true;
    }
    for (int c = 0; c < kSize; ++c)
        for (int r = 0; r < kSize; ++r)
            m_cells[c][r].piece = &m_pieces[block[kSize * c + r]];
    return true;
}

void CAppPuzzleChest::Scramble() {
    // From 5 to 10 row shifts, then as many column shifts; rows and columns are passed 1-based, as
    // the shift methods take them.
    const int moves = RandomInt(5, 10);
    for (int i = 0; i < moves; ++i) {
        const int row = RandomInt(1, 4);
        ShiftRow(row, RandomInt(0, 1) != 0 ? Shift::Left : Shift::Right, true);
    }
    for (int i = 0; i < moves; ++i) {
        const int column = RandomInt(1, 4);
        ShiftColumn(column, RandomInt(0, 1) != 0 ? Shift::Up : Shift::Down, true);
    }
}

bool CAppPuzzleChest::IsSolved() const {
    // Only shape tiles are tested; the plain squares may end in any cells.
    for (int s = 0; s < kShapes; ++s)
        if (m_shapes[s] && m_cells[m_homeColumn[s]][m_homeRow[s]].piece != m_shapePieces[s])
            return false;
    return true;
}

int CAppPuzzleChest::PieceAt(int column, int row) const {
    const ChestPiece* piece = m_cells[column][row].piece;
    return piece ? piece->id : -1;
}

void CAppPuzzleChest::GlideTile(const ChestCell& cell, int x, int y) {
    if (cell.piece)
        cell.piece->object->MoveTo(nullptr, static_cast<short>(x), static_cast<short>(y), kGlideSeconds,
                                   false, 0.0f);
}

void CAppPuzzleChest::ShiftRow(int row, Shift direction, bool atOnce) {
    const int r = row - 1;
    const bool left = direction == Shift::Left;
    if (!atOnce) {
        // Taken from the positions of columns 1 and 2: cells at x 100 and 190 give a pitch of 90.
        const int pitch = m_cells[2][r].x - m_cells[1][r].x;
        for (int i = 0; i < kSize; ++i) {
            const ChestCell& cell = m_cells[left ? i : kSize - 1 - i][r];
            GlideTile(cell, cell.x + (left ? -pitch : pitch), cell.y);
        }
        // This tile glides off the board. After the swap below it sits in the far-end cell, and
        // its mark makes RenderMidLayer draw the copy that slides into that cell.
        if (ChestPiece* leaving = m_cells[left ? 0 : kSize - 1][r].piece)
            leaving->wrap = kRowWrapMarker;
    }
    // Left turns pieces A B C D into B C D A; right turns them into D A B C.
    if (left)
        for (int c = 0; c < kSize - 1; ++c)
            std::swap(m_cells[c][r].piece, m_cells[c + 1][r].piece);
    else
        for (int c = kSize - 1; c > 0; --c)
            std::swap(m_cells[c][r].piece, m_cells[c - 1][r].piece);
    // Until the queued update_positions runs, the objects stand a glide's distance from their
    // cells, and the wait keeps further clicks back meanwhile.
    if (!atOnce)
        RunPuzzleScript("wait 0.2, action update_positions");
}

void CAppPuzzleChest::ShiftColumn(int column, Shift direction, bool atOnce) {
    const int c = column - 1;
    const bool up = direction == Shift::Up;
    if (!atOnce) {
        // Taken from the positions of rows 1 and 2, as in ShiftRow.
        const int pitch = m_cells[c][2].y - m_cells[c][1].y;
        for (int i = 0; i < kSize; ++i) {
            const ChestCell& cell = m_cells[c][up ? i : kSize - 1 - i];
            GlideTile(cell, cell.x, cell.y + (up ? -pitch : pitch));
        }
        if (ChestPiece* leaving = m_cells[c][up ? 0 : kSize - 1].piece)
            leaving->wrap = kColumnWrapMarker;
    }
    // Up turns pieces A B C D, from top to bottom, into B C D A.
    if (up)
        for (int r = 0; r < kSize - 1; ++r)
            std::swap(m_cells[c][r].piece, m_cells[c][r + 1].piece);
    else
        for (int r = kSize - 1; r > 0; --r)
            std::swap(m_cells[c][r].piece, m_cells[c][r - 1].piece);
    if (!atOnce)
        RunPuzzleScript("wait 0.2, action update_positions");
}

void CAppPuzzleChest::UpdatePositions() {
    // Clearing the marks ends the copies drawn by RenderMidLayer.
    for (int i = 0; i < m_nPieces; ++i)
        m_pieces[i].wrap = 0;
    for (auto& column : m_cells)
        for (ChestCell& cell : column)
            if (cell.piece) {
                // Every settle puts each tile back on a position taken from the scene file,
                // whatever the glide left behind.
                cell.piece->object->m_vPos.x = static_cast<float>(cell.x);
                cell.piece->object->m_vPos.y = static_cast<float>(cell.y);
            }
}

void CAppPuzzleChest::UpdateLights() {
    for (int s = 0; s < kShapes; ++s) {
        if (!m_shapes[s] || !m_lights[s])
            continue;
        // Runs after every command, update_positions included, so a light fades in as soon as its
        // shape reaches home.
        const bool home = m_cells[m_homeColumn[s]][m_homeRow[s]].piece == m_shapePieces[s];
        m_lights[s]->FadeTo(nullptr, home ? 1.0f : 0.0f, kLightSeconds);
    }
}

// While a tile slides off the board its copy slides in at the far end; the art drawn from depth 4000 on
// hides what lies outside the board.
void CAppPuzzleChest::RenderMidLayer() {
    CPuzzle::RenderMidLayer();
    if (!m_bReady)
        return;
    const int columnPitch = m_cells[1][0].x - m_cells[0][0].x;
    const int rowPitch = m_cells[0][1].y - m_cells[0][0].y;
    // True only for pieces marked by the last shift and not yet settled.
    auto marked = [](const ChestCell& cell) { return cell.piece && cell.piece->wrap > 0; };
    auto drawCopy = [](const ChestCell& cell, int dx, int dy) {
        CObj* object = cell.piece->object;
        // Draws the same object a second time, offset by four pitches, which is the width of the
        // board.
        object->DrawAt(object->m_vPos.x + static_cast<float>(dx), object->m_vPos.y + static_cast<float>(dy),
                       object->m_vPos.z, -1, 0.0f, 0.0f);
    };
    // Example: after row 2 shifts left, its marked piece is in cell [3][1] while its object still
    // glides out from column 0; the copy drawn at +4 pitches starts one pitch right of column 3
    // and reaches column 3 as the glide ends.
    for (int i = 0; i < kSize; ++i) {
        if (m_nAxis == 0 && marked(m_cells[kSize - 1][i]))
            drawCopy(m_cells[kSize - 1][i], kSize * columnPitch, 0);
        else if (m_nAxis == 0 && marked(m_cells[0][i]))
            drawCopy(m_cells[0][i], -kSize * columnPitch, 0);
        else if (m_nAxis == 1 && marked(m_cells[i][kSize - 1]))
            drawCopy(m_cells[i][kSize - 1], 0, kSize * rowPitch);
        else if (m_nAxis == 1 && marked(m_cells[i][0]))
            drawCopy(m_cells[i][0], 0, -kSize * rowPitch);
    }
}

void CAppPuzzleChest::OnCommand(const char* command, const char* argument) {
    CPuzzle::OnCommand(command, argument);
    // Once the base class reports the puzzle solved, no further command changes the board.
    if (!m_bReady || CPuzzle::IsSolved())
        return;
    int number = 0;
    // Parsed before the command is known; update_positions ignores it, and a shift without an
    // in-range number does nothing, though the lights and the win test still run.
    const bool onBoard = ReadPuzzleArgument(argument, 1, kSize, &number);
    if (IsPuzzleCommand(command, "update_positions")) {
        UpdatePositions();
    } else if (onBoard && IsPuzzleCommand(command, "move_row_left")) {
        ShiftRow(number, Shift::Left, false);
        // RenderMidLayer reads the axis from the next frame on, while the glide runs.
        m_nAxis = 0;
    } else if (onBoard && IsPuzzleCommand(command, "move_row_right")) {
        ShiftRow(number, Shift::Right, false);
        m_nAxis = 0;
    } else if (onBoard && IsPuzzleCommand(command, "move_col_up")) {
        ShiftColumn(number, Shift::Up, false);
        m_nAxis = 1;
    } else if (onBoard && IsPuzzleCommand(command, "move_col_down")) {
        ShiftColumn(number, Shift::Down, false);
        m_nAxis = 1;
    }
    UpdateLights();
    // The win is tested only after a command, never in Update.
    if (IsSolved())
        Win();
}

void CAppPuzzleChest::Update(float seconds) {
    CPuzzle::Update(seconds);
}

void CAppPuzzleChest::Render() {
    CPuzzle::Render();
}

void CAppPuzzleChest::OnClick(int16_t x, int16_t y) {
    CPuzzle::OnClick(x, y);
}

void CAppPuzzleChest::SaveState() {
    if (!m_bReady)
        return;
    // Column-major, as RestoreFromBlock reads it; m_bReady guarantees every cell has a piece to
    // dereference.
    uint8_t layout[kSize * kSize];
    for (int c = 0; c < kSize; ++c)
        for (int r = 0; r < kSize; ++r)
            layout[kSize * c + r] = static_cast<uint8_t>(m_cells[c][r].piece->id);
    SavePuzzleBlock(*this, layout, sizeof layout);
}
