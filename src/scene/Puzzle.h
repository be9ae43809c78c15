#pragma once
#include <cstdint>

class CObj;
class CScene;

// Base of every overlay screen a scene hosts (menus, dialogs, the journal, the map, the hidden-object game
// and the mini-games). The defaults do nothing; the base owns the solved state, the short win effect and
// the winning sequence that records the result in the player's profile.
class CPuzzle {
public:
    // A puzzle number outside the profile's saved-state blocks names no block.
    static constexpr int16_t kNoPuzzleNumber = -1;
    static constexpr float kWinEffectSeconds = 0.5f;

    CPuzzle();
    virtual ~CPuzzle();
    CPuzzle(const CPuzzle&) = delete;
    CPuzzle& operator=(const CPuzzle&) = delete;

    virtual void Update(float seconds);
    virtual void Render() {}
    virtual void RenderMidLayer() {}
    virtual void RenderTop();
    virtual bool OnBeginDrag(int16_t, int16_t) { return false; }
    virtual void OnDragMove(int16_t, int16_t) {}
    virtual bool OnDrop(int16_t, int16_t) { return true; }
    virtual bool IsDragging() { return false; }
    virtual void OnClick(int16_t, int16_t) {}
    virtual bool OnRightClick(int16_t, int16_t) { return false; }
    virtual void OnMouseUp(int16_t, int16_t) {}
    virtual void OnChar(int) {}
    virtual void OnKeyUp(int) {}
    virtual void ReleaseDeviceObjects();
    virtual void RestoreDeviceObjects();
    virtual void OnCommand(const char* command, const char* argument);
    virtual bool TestCondition(const char* keyword, const char* argument);
    virtual void Init(const char* name, CScene* scene);
    virtual CObj* GetHintObject() { return nullptr; }
    virtual bool IsSkipBlocked() { return false; }
    virtual bool HidesCursorLabel() { return false; }
    // A question waits for the player's answer: the script that asked it is not over until it comes.
    virtual bool AwaitsAnswer() const { return false; }
    // The screen has sent the player on by its only way out and offers nothing more: should the scene it
    // sent them to not open, nothing could ever lead on from it.
    virtual bool IsDeadEnd() const { return false; }
    // The overlay's scene is closed on its own ("scene close"), not taken down with the others.
    virtual void OnClose() {}
    // Records the result once: a solved puzzle ignores further wins.
    virtual void Win();

    void StartWinEffect();
    void UpdateWinEffect(float seconds);
    void FinishWinEffect();

    const char* GetName() const { return m_szName; }
    CScene* GetOwnerScene() const { return m_pOwnerScene; }
    int16_t GetPuzzleNumber() const { return m_nPuzzleNumber; }
    bool IsSolved() const { return m_bSolved != 0; }
    int16_t GetWinState() const { return m_nWinState; }
    bool KeepsState() const { return m_bKeepState != 0; }
    bool IsHiddenObjectGame() const { return m_bHiddenObjectGame != 0; }
    bool IsSkipExcluded() const { return m_bSkipExcluded != 0; }
    CObj* GetOwnedObject() const { return m_pOwnedObject; }
    // Takes ownership: the object goes with the win effect or the overlay.
    void SetOwnedObject(CObj* object);
    // The overlay of the scene this one's scene was opened above (the nearest below it that is not leaving);
    // null when there is none. Dialogs hand the player's answer to it at once rather than by a command that
    // would run only once they have faded out, so a quit while they fade keeps the answer.
    CPuzzle* GetOverlayBelow() const;

protected:
    // For a game whose board came back from its saved block in the winning arrangement: it was left between
    // the move that won it and the game's own win test, which runs a moment after the move (a quit came in
    // between). That win runs now. When the profile records the puzzle's win already (its tag is set), the
    // puzzle only counts as won: its block is cleared and the skip meter emptied, and the win's sound and
    // node event do not come a second time.
    void WinRestoredBoard();

    float m_fWinTimer = 0;
    int16_t m_nWinState = 0;
    CObj* m_pOwnedObject = nullptr;
    char m_szName[32] = {};
    uint8_t m_bSkipExcluded = 0;
    CScene* m_pOwnerScene = nullptr;
    uint8_t m_bKeepState = 0;
    uint8_t m_bHiddenObjectGame = 0;
    // kNoPuzzleNumber until a puzzles.txt row gives one: winning then clears no saved block.
    int16_t m_nPuzzleNumber = kNoPuzzleNumber;
    uint8_t m_bSolved = 0;

private:
    void EndPlay();
};
