#include "game/AppScene.h"

#include "core/StringUtil.h"
#include "core/TextFile.h"
#include "game/AppPuzzleFactory.h"
#include "platform/AudioManager.h"
#include "scene/Puzzle.h"

#include <cstdio>

void CAppScene::CreatePuzzle() {
    if (!m_szPuzzleSpec[0])
        return;
    char words[4][32];
    SplitFields(m_szPuzzleSpec, " ", words[0], words[1], words[2], words[3]);
    if (m_pPuzzle || !words[0][0])
        return;
    CPuzzle* puzzle = CreateAppPuzzle(words[0]);
    if (!puzzle) {
        CScene::CreatePuzzle();
        return;
    }
    m_pPuzzle = puzzle;
    puzzle->Init(words[0], this);
}

void CAppScene::OnActivate() {
    // Scenes opened above another one (messages, close-ups, mini-games) leave the music alone.
    if (!g_pAudioManager || m_nDepth > 0)
        return;
    // The search lower-cases in place; the scene keeps its path as it was opened.
    char path[sizeof m_szPath];
    std::snprintf(path, sizeof path, "%s", m_szPath);
    char underworld[] = "uw_";
    char menu[] = "menu_";
    const bool firstHalf = StrStrNoCase(path, underworld) || StrStrNoCase(path, menu);
    g_pAudioManager->SetMusicHalf(firstHalf ? 0 : 1);
}
