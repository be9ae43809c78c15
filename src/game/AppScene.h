#pragma once
#include <cstdint>

#include "scene/Scene.h"

class CObj;

// The game's scene: every scene the scene manager opens is one. Builds the game's own overlays (the map
// screen and the mini-games) by name, shows hints and idle glints as particle objects loaded from object
// files, and picks the half of the music playlist that suits the scene.
class CAppScene : public CScene {
public:
    static constexpr int kMinHintSize = 100;
    static constexpr int kBarHintHalfSize = 50;
    static constexpr int kBarHintParticles = 4;

    CAppScene() = default;
    ~CAppScene() override;

    void CreatePuzzle() override;
    void ShowHint(CObj* target, const char* itemName) override;
    void ClearHint() override;
    void ShowGlint(int16_t x, int16_t y) override;
    void UpdateGlint(float seconds) override;
    void OnActivate() override;

    CObj* GetGlintObject() const { return m_pGlintObject; }
    CObj* GetSceneHintObject() const { return m_pSceneHintObject; }
    CObj* GetBarHintObject() const { return m_pBarHintObject; }

private:
    void ShowBarHint(const char* itemName);

    CObj* m_pGlintObject = nullptr;
    CObj* m_pSceneHintObject = nullptr;
    CObj* m_pBarHintObject = nullptr;
};
