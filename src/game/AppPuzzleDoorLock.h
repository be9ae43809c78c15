#pragma once
#include <cstdint>
#include <vector>

#include "scene/Puzzle.h"

class CObj;

struct LockButton {
    int32_t rank = 0;    // the button's place in the hidden order, 1..N
    uint8_t pressed = 0; // 1 while lit
    CObj* image = nullptr;
    CObj* hotSpot = nullptr;

    void Set(CObj* imageObject, CObj* hotSpotObject, int32_t buttonRank);
    void Press();
    void Release();
};

// A row of buttons pressed in a hidden order: a right press lights its button, a wrong one lights it too
// and half a second later every button goes dark. The last button of the order turns the door's handle.
// The order is shuffled on the first visit and kept in the saved block until the lock is opened.
class CAppPuzzleDoorLock : public CPuzzle {
public:
    // Five bytes a button in the 128-byte block.
    static constexpr int kBytesPerButton = 5;
    static constexpr int kMaxButtons = 25;

    CAppPuzzleDoorLock();
    ~CAppPuzzleDoorLock() override;

    void Update(float seconds) override;
    void Render() override;
    void OnCommand(const char* command, const char* argument) override;
    void Init(const char* name, CScene* scene) override;
    bool IsSkipBlocked() override;

    int GetButtonCount() const { return static_cast<int>(m_buttons.size()); }
    const LockButton& GetButton(int index) const { return m_buttons[index]; }
    int GetNext() const { return m_nNext; }

private:
    void AddButtons();
    void LoadOrScramble();
    bool RestoreFromBlock();
    void Scramble();
    void Press(int number);
    void Reset();
    void TurnHandle();
    void SaveState();

    int32_t m_nNext = 1;
    // The turned handle, hidden until the lock opens; null when the scene has none.
    CObj* m_pHandle = nullptr;
    // Empty when the scene's row was refused: the game then does nothing and saves nothing.
    std::vector<LockButton> m_buttons;
};
