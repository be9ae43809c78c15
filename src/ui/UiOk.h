#pragma once
#include "core/Rect.h"
#include "scene/Puzzle.h"

// The message dialog: the interface text whose key is the scene's argument, closed with Escape, Enter
// or its button. Closing the "nothingleft" message takes the player to the map of the node they are in.
class CUiOk : public CPuzzle {
public:
    static constexpr int kMessageSize = 256;

    CUiOk();
    ~CUiOk() override;

    void Init(const char* name, CScene* scene) override;
    void Render() override;
    void OnChar(int key) override;
    void OnClose() override;

    const char* GetMessage() const { return m_szMessage; }

private:
    char m_szMessage[kMessageSize] = {};
    RECT m_rcMessage;
};
