#pragma once
#include "core/Rect.h"
#include "scene/Puzzle.h"

#include <cstdint>

class CObjSprite;

// The dialog that asks for a player name and a game mode: for the very first profile (scene argument
// "first") it creates the profile itself; otherwise it hands the name and mode to the profile list below.
class CUiName : public CPuzzle {
public:
    static constexpr int kMaxNameLength = 15;
    static constexpr float kBlinkSeconds = 0.33f;

    CUiName() = default;
    ~CUiName() override;

    void Init(const char* name, CScene* scene) override;
    void Update(float seconds) override;
    void Render() override;
    void OnChar(int key) override;
    void OnCommand(const char* command, const char* argument) override;
    bool TestCondition(const char* keyword, const char* argument) override;
    void ReleaseDeviceObjects() override;
    void RestoreDeviceObjects() override;

    bool IsAllowedChar(int ch) const;
    const char* GetTypedName() const { return m_szName; }
    int32_t GetMode() const { return m_nMode; }
    bool IsCaretVisible() const { return m_bCaretVisible != 0; }

private:
    bool IsFirstProfile() const;
    int NameWidth(const char* text) const;

    char m_szName[kMaxNameLength + 1] = {};
    RECT m_rcName{};
    int32_t m_nMode = 0;
    CObjSprite* m_pCaret = nullptr;
    float m_fBlinkTimer = 0;
    int16_t m_bCaretVisible = 0;
};
