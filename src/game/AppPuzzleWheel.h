#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "scene/Puzzle.h"

class CObj;

struct WheelPiece {
    int32_t number = 0; // from 1
    CObj* sprite = nullptr;
};

// A point where a piece can stand, with the one-way tracks leading from it.
struct WheelAnchor {
    char name[64] = {};
    int32_t type = 0; // the piece that belongs here; 0 when none does
    uint8_t curve = 0;
    CObj* object = nullptr;
    WheelPiece* piece = nullptr;
    std::vector<WheelAnchor*> connections;

    // Lights this anchor and every empty anchor reachable from it, depth first.
    void MarkReachable(std::vector<WheelAnchor*>& list);
    // Extends the path through empty anchors towards the named one; false leaves the path as it was.
    bool FindPath(std::vector<WheelAnchor*>& path, const char* targetName);
};

// Numbered pieces on anchors joined by tracks; each must travel home through empty anchors. The layout
// comes from the anchors' label pairs.
class CAppPuzzleWheel : public CPuzzle {
public:
    // One byte per anchor in the saved block.
    static constexpr int kMaxAnchors = 128;

    CAppPuzzleWheel() = default;
    ~CAppPuzzleWheel() override;

    void Update(float seconds) override;
    void OnCommand(const char* command, const char* argument) override;
    void Init(const char* name, CScene* scene) override;
    bool IsSkipBlocked() override;

    void ShowReachable(std::vector<WheelAnchor*>& list, WheelAnchor* source);
    void FindPath(std::vector<WheelAnchor*>& path, WheelAnchor* source, WheelAnchor* target);
    void ClearHighlights();
    void Shuffle();
    // Every anchor with a type holds its piece, and no piece stands anywhere else.
    bool IsSolved() const;

    int GetAnchorCount() const { return static_cast<int>(m_anchors.size()); }
    const WheelAnchor& GetAnchor(int number) const { return *m_anchors[number]; }
    const WheelAnchor* GetSource() const { return m_pSource; }
    const std::vector<WheelAnchor*>& GetHighlighted() const { return m_highlighted; }

private:
    // A change the wheel plays on a piece itself: a hop along a track, or half of a shrug. Steps play one
    // after another, each once the one before has ended.
    struct PieceStep {
        CObj* sprite = nullptr;
        bool hop = false;
        float x = 0, y = 0; // where a hop ends
        float amount = 0;   // a hop's bend, a shrug's scale
        float seconds = 0;
        bool started = false;
    };

    void FindPieces();
    void FindAnchors();
    const char* CheckLayout() const;
    void Deselect();
    void ReadLayout(WheelAnchor& anchor);
    WheelAnchor* FindAnchor(int number);
    WheelPiece* FindPiece(int number);
    void PlacePiece(WheelAnchor& anchor, WheelPiece* piece);
    void SelectSlot(int number);
    void SelectSource(WheelAnchor* anchor);
    void MoveTo(WheelAnchor* target);
    void Shrug(CObj* sprite);
    void QueueStep(const PieceStep& step);
    void PlaySteps();
    bool RestoreState();
    void LoadState();
    void SaveState();

    WheelAnchor* m_pSource = nullptr;
    WheelAnchor* m_pTarget = nullptr;
    std::vector<std::unique_ptr<WheelAnchor>> m_anchors;
    std::vector<std::unique_ptr<WheelPiece>> m_pieces;
    std::vector<WheelAnchor*> m_highlighted;
    std::deque<PieceStep> m_steps;
    // False when the scene's layout was refused: the game then does nothing and saves nothing.
    bool m_bReady = false;
};
