#pragma once
#include "scene/Puzzle.h"

class CObj;

// The main menu: starts the music, checks and compacts the five player profiles when asked
// ("profiles"), and greets the current player. Its condition "player" holds while there is a current
// player, whose progress can be saved.
class CMenuMain : public CPuzzle {
public:
    CMenuMain();
    ~CMenuMain() override;

    void Init(const char* name, CScene* scene) override;
    void Render() override;
    void OnCommand(const char* command, const char* argument) override;
    bool TestCondition(const char* keyword, const char* argument) override;

private:
    void CheckProfiles();

    CObj* m_pProfileObject = nullptr; // not owned; may be null
};
