#pragma once
#include "core/Rect.h"
#include "scene/Puzzle.h"

// The question dialog: the interface text whose key is the scene's argument; "yes" and "no" run the
// answer scripts of that key.
class CUiYesNo : public CPuzzle {
public:
    static constexpr int kMessageSize = 256;

    CUiYesNo();
    ~CUiYesNo() override;

    void Init(const char* name, CScene* scene) override;
    void Render() override;
    void OnChar(int key) override;
    void OnCommand(const char* command, const char* argument) override;
    bool AwaitsAnswer() const override { return !m_bAnswered; }

    const char* GetMessage() const { return m_szMessage; }

private:
    char m_szMessage[kMessageSize] = {};
    RECT m_rcMessage;
    bool m_bAnswered = false;
};
