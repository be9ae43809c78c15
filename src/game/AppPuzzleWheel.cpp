#include "game/AppPuzzleWheel.h"

#include "core/DebugLog.h"
#include "core/MathUtil.h"
#include "core/Random.h"
#include "core/StringUtil.h"
#include "game/AppPuzzle.h"
#include "scene/Obj.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

constexpr float kHighlightSeconds = 0.2f;
constexpr float kLiftSeconds = 0.2f;
constexpr float kLiftScale = 1.3f;
constexpr float kBend = 5.0f;
constexpr float kHopSeconds = 0.3f;
constexpr float kShrugScale = 1.2f;
constexpr float kShrugSeconds = 0.1f;

bool Contains(const std::vector<WheelAnchor*>& list, const WheelAnchor* anchor) {
    return std::any_of(list.begin(), list.end(),
                       [anchor](const WheelAnchor* other) { return EqualNoCase(other->name, anchor->name); });
}

void ScaleAboutCentre(CObj* sprite, float scale) {
    if (sprite)
        sprite->ScaleTo(nullptr, true, scale, scale, static_cast<short>(sprite->m_nWidth / 2),
                        static_cast<short>(sprite->m_nHeight / 2), kLiftSeconds);
}

// A hop to the next number bends one way, to the previous number the other; a hop across the wrap
// (highest to lowest or back) bends like the step it continues.
float HopBend(const WheelAnchor& from, const WheelAnchor& to) {
    if (!from.curve || !to.curve)
        return 0.0f;
    const int step = from.type - to.type;
    if (step >= 2)
        return kBend;
    if (step == 1)
        return -kBend;
    if (step >= -1)
        return kBend;
    return -kBend;
}

} // namespace

void WheelAnchor::MarkReachable(std::vector<WheelAnchor*>& list) {
    if (piece || Contains(list, this))
        return;
    if (object)
        object->FadeTo(nullptr, 1.0f, kHighlightSeconds);
    list.push_back(this);
    for (WheelAnchor* next : connections)
        next->MarkReachable(list);
}

bool WheelAnchor::FindPath(std::vector<WheelAnchor*>& path, const char* targetName) {
    if (piece || Contains(path, this))
        return false;
    path.push_back(this);
    if (EqualNoCase(name, targetName))
        return true;
    for (WheelAnchor* next : connections)
        if (next->FindPath(path, targetName))
            return true;
    path.pop_back();
    return false;
}

CAppPuzzleWheel::~CAppPuzzleWheel() {
    SaveState();
}

void CAppPuzzleWheel::Init(const char* name, CScene* scene) {
    CPuzzle::Init(name, scene);
    FindPieces();
    FindAnchors();
    for (auto& anchor : m_anchors)
        ReadLayout(*anchor);
    if (const char* fault = CheckLayout()) {
        RefusePuzzleScene(*this, fault);
        return;
    }
    m_bReady = true;
    LoadState();
}

// Every home must hold its piece in the layout, or the board could never be solved; and a shuffle, which
// only swaps pieces, needs two of them to leave the board unsolved.
const char* CAppPuzzleWheel::CheckLayout() const {
    int pieces = 0;
    for (const auto& anchor : m_anchors) {
        if (anchor->type > 0 && (!anchor->piece || anchor->piece->number != anchor->type))
            return "an anchor's type names no piece, or a piece has two homes";
        pieces += anchor->piece ? 1 : 0;
    }
    return pieces < 2 ? "fewer than two pieces stand on the anchors" : nullptr;
}

// A piece is saved as one byte, so numbers stop at 255.
void CAppPuzzleWheel::FindPieces() {
    for (int n = 1; n <= 255; ++n) {
        CObj* sprite = FindNumberedPuzzleObject(*this, "%d_piece", n);
        if (!sprite)
            break;
        auto piece = std::make_unique<WheelPiece>();
        piece->number = n;
        piece->sprite = sprite;
        m_pieces.push_back(std::move(piece));
    }
}

// The saved block has a byte per anchor, so anchors past the 128th are left out of the board.
void CAppPuzzleWheel::FindAnchors() {
    for (int n = 0;; ++n) {
        CObj* object = FindNumberedPuzzleObject(*this, "%d_anchor", n);
        if (!object)
            break;
        if (n >= kMaxAnchors) {
            DebugLog("puz_wheel: only %d anchors fit the saved block", kMaxAnchors);
            break;
        }
        object->FadeTo(nullptr, 0.0f, 0.0f);
        auto anchor = std::make_unique<WheelAnchor>();
        std::snprintf(anchor->name, sizeof anchor->name, "%d_anchor", n);
        anchor->object = object;
        m_anchors.push_back(std::move(anchor));
    }
}

// The layout's pairs are written the other way round from the usual parameters: the value text is the
// key and the condition text the number. A piece already placed by an earlier anchor of the same type
// stays there, so no piece ever stands on two anchors.
void CAppPuzzleWheel::ReadLayout(WheelAnchor& anchor) {
    for (const ConditionPair& pair : anchor.object->m_labels) {
        const int number = std::atoi(pair.condition.c_str());
        if (EqualNoCase(pair.value, "curve")) {
            anchor.curve = number != 0;
        } else if (EqualNoCase(pair.value, "type")) {
            anchor.type = number;
            WheelPiece* piece = FindPiece(number);
            const bool placed = std::any_of(m_anchors.begin(), m_anchors.end(), [piece](const auto& other) {
                return piece && other->piece == piece;
            });
            if (piece && !placed)
                PlacePiece(anchor, piece);
        } else if (EqualNoCase(pair.value, "connect")) {
            if (WheelAnchor* next = FindAnchor(number))
                anchor.connections.push_back(next);
        }
    }
}

WheelAnchor* CAppPuzzleWheel::FindAnchor(int number) {
    return number >= 0 && number < GetAnchorCount() ? m_anchors[number].get() : nullptr;
}

WheelPiece* CAppPuzzleWheel::FindPiece(int number) {
    return number >= 1 && number <= static_cast<int>(m_pieces.size()) ? m_pieces[number - 1].get() : nullptr;
}

void CAppPuzzleWheel::PlacePiece(WheelAnchor& anchor, WheelPiece* piece) {
    anchor.piece = piece;
    if (piece && piece->sprite && anchor.object)
        piece->sprite->m_vPos = anchor.object->m_vPos;
}

void CAppPuzzleWheel::OnCommand(const char* command, const char* argument) {
    CPuzzle::OnCommand(command, argument);
    if (!m_bReady)
        return;
    if (IsPuzzleCommand(command, "select_slot")) {
        int number = -1;
        ReadPuzzleArgument(argument, 0, GetAnchorCount() - 1, &number);
        SelectSlot(number);
    } else if (IsPuzzleCommand(command, "reset")) {
        Deselect();
        Shuffle();
    }
}

// A piece still lifted when the board is shuffled would keep its lifted scale, and its lit anchors would
// point at places it no longer stands beside.
void CAppPuzzleWheel::Deselect() {
    if (m_pSource && m_pSource->piece)
        ScaleAboutCentre(m_pSource->piece->sprite, 1.0f);
    m_pSource = nullptr;
    ClearHighlights();
}

void CAppPuzzleWheel::SelectSlot(int number) {
    WheelAnchor* anchor = FindAnchor(number);
    if (!m_pSource)
        SelectSource(anchor);
    else
        MoveTo(anchor);
    if (IsSolved())
        Win();
}

void CAppPuzzleWheel::SelectSource(WheelAnchor* anchor) {
    m_pSource = anchor;
    if (!m_pSource)
        return;
    if (!m_pSource->piece) {
        m_pSource = nullptr;
        ClearHighlights();
        return;
    }
    ShowReachable(m_highlighted, m_pSource);
    CObj* sprite = m_pSource->piece->sprite;
    if (m_highlighted.empty()) {
        Shrug(sprite);
        m_pSource = nullptr;
        ClearHighlights();
        return;
    }
    ScaleAboutCentre(sprite, kLiftScale);
}

// A target that names no anchor cancels the selection like an unreachable one.
void CAppPuzzleWheel::MoveTo(WheelAnchor* target) {
    m_pTarget = target;
    std::vector<WheelAnchor*> path;
    if (m_pTarget)
        FindPath(path, m_pSource, m_pTarget);
    if (!path.empty()) {
        path.insert(path.begin(), m_pSource);
        CObj* sprite = m_pSource->piece->sprite;
        for (size_t hop = 1; sprite && hop < path.size(); ++hop) {
            const WheelAnchor& from = *path[hop - 1];
            const WheelAnchor& to = *path[hop];
            PieceStep step;
            step.sprite = sprite;
            step.hop = true;
            step.x = to.object ? to.object->m_vPos.x : 0.0f;
            step.y = to.object ? to.object->m_vPos.y : 0.0f;
            step.amount = HopBend(from, to);
            step.seconds = kHopSeconds;
            QueueStep(step);
        }
        PlaySteps();
        std::swap(m_pSource->piece, m_pTarget->piece);
    }
    if (m_pSource->piece)
        ScaleAboutCentre(m_pSource->piece->sprite, 1.0f);
    if (m_pTarget && m_pTarget->piece)
        ScaleAboutCentre(m_pTarget->piece->sprite, 1.0f);
    m_pSource = nullptr;
    m_pTarget = nullptr;
    ClearHighlights();
}

// The piece grows a little and shrinks back, about its own pivot.
void CAppPuzzleWheel::Shrug(CObj* sprite) {
    if (!sprite)
        return;
    for (float scale : {kShrugScale, 1.0f}) {
        PieceStep step;
        step.sprite = sprite;
        step.amount = scale;
        step.seconds = kShrugSeconds;
        QueueStep(step);
    }
    PlaySteps();
}

// A wait on the interpreter as long as the step keeps the player's clicks back while it plays.
void CAppPuzzleWheel::QueueStep(const PieceStep& step) {
    m_steps.push_back(step);
    char line[48];
    std::snprintf(line, sizeof line, "wait %g", step.seconds);
    RunPuzzleScript(line);
}

void CAppPuzzleWheel::Update(float seconds) {
    CPuzzle::Update(seconds);
    PlaySteps();
}

// The wheel moves and scales its pieces itself, with nobody told when a tween ends: handing a piece to the
// interpreter as "this" would take "this" from the rest of the clicked object's script. The first step
// starts at once, and the scene updates its objects before the wheel, so each later one starts in the frame
// the one before ends.
void CAppPuzzleWheel::PlaySteps() {
    while (!m_steps.empty()) {
        PieceStep& step = m_steps.front();
        CObj* sprite = step.sprite;
        if (step.started) {
            if (step.hop ? sprite->m_bMoveActive : sprite->m_scaleTween[0].active)
                return;
            m_steps.pop_front();
            continue;
        }
        step.started = true;
        if (step.hop)
            sprite->MoveTo(nullptr, TruncateTo<int16_t>(step.x), TruncateTo<int16_t>(step.y), step.seconds,
                           false, step.amount);
        else
            sprite->ScaleTo(nullptr, true, step.amount, step.amount,
                            TruncateTo<int16_t>(sprite->m_vPivot[0].x),
                            TruncateTo<int16_t>(sprite->m_vPivot[0].y), step.seconds);
        return;
    }
}

void CAppPuzzleWheel::ShowReachable(std::vector<WheelAnchor*>& list, WheelAnchor* source) {
    ClearHighlights();
    for (WheelAnchor* next : source->connections)
        next->MarkReachable(list);
}

void CAppPuzzleWheel::FindPath(std::vector<WheelAnchor*>& path, WheelAnchor* source, WheelAnchor* target) {
    path.clear();
    for (WheelAnchor* next : source->connections)
        if (next->FindPath(path, target->name))
            return;
}

void CAppPuzzleWheel::ClearHighlights() {
    for (WheelAnchor* anchor : m_highlighted)
        if (anchor->object)
            anchor->object->FadeTo(nullptr, 0.0f, kHighlightSeconds);
    m_highlighted.clear();
}

bool CAppPuzzleWheel::IsSolved() const {
    for (const auto& anchor : m_anchors) {
        if (anchor->type > 0 && !anchor->piece)
            return false;
        if (anchor->piece && anchor->piece->number != anchor->type)
            return false;
    }
    return true;
}

void CAppPuzzleWheel::Shuffle() {
    const int count = GetAnchorCount();
    if (count == 0)
        return;
    auto pass = [this, count] {
        for (auto& anchor : m_anchors) {
            WheelAnchor& other = *m_anchors[RandomInt(0, count - 1)];
            if (anchor->piece && other.piece) {
                WheelPiece* piece = anchor->piece;
                PlacePiece(*anchor, other.piece);
                PlacePiece(other, piece);
            }
        }
    };
    ScrambleUntilUnsolved(pass, [this] { return IsSolved(); });
}

bool CAppPuzzleWheel::IsSkipBlocked() {
    return PuzzleConditionHolds("!used disc");
}

void CAppPuzzleWheel::LoadState() {
    if (!RestoreState())
        Shuffle();
}

// A block must put exactly the layout's pieces on the anchors, each once. Any other (damaged, or from a
// layout the artist has changed since) would show a piece twice or leave one off the board, which could
// then never be solved: the board is shuffled afresh.
bool CAppPuzzleWheel::RestoreState() {
    PuzzleBlock block;
    if (!LoadPuzzleBlock(*this, block))
        return false;
    std::vector<bool> onBoard(m_pieces.size() + 1, false), seen(m_pieces.size() + 1, false);
    for (const auto& anchor : m_anchors)
        if (anchor->piece)
            onBoard[anchor->piece->number] = true;
    for (int i = 0; i < GetAnchorCount(); ++i) {
        const int number = block[i];
        if (number == 0)
            continue;
        if (!FindPiece(number) || !onBoard[number] || seen[number])
            return false;
        seen[number] = true;
    }
    if (seen != onBoard)
        return false;
    for (int i = 0; i < GetAnchorCount(); ++i)
        PlacePiece(*m_anchors[i], block[i] ? FindPiece(block[i]) : nullptr);
    return true;
}

void CAppPuzzleWheel::SaveState() {
    if (!m_bReady)
        return;
    uint8_t layout[kMaxAnchors] = {};
    for (int i = 0; i < GetAnchorCount(); ++i)
        layout[i] = m_anchors[i]->piece ? static_cast<uint8_t>(m_anchors[i]->piece->number) : 0;
    SavePuzzleBlock(*this, layout, m_anchors.size());
}
