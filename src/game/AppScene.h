#pragma once
#include <cstdint>

#include "scene/Scene.h"

class CObj;

// The game's scene: every scene the scene manager opens is one. Builds the game's own overlays (the map
// screen and the mini-games) by name, and picks the half of the music playlist that suits the scene.
class CAppScene : public CScene {
public:
    CAppScene() = default;
    ~CAppScene() override = default;

    void CreatePuzzle() override;
    void OnActivate() override;
};
