/*
 * Shows a message dialog. Init finds the message box and copies in the interface text keyed by the
 * scene's argument. Render queues that text each frame, and Escape or Enter closes the scene once
 * the main loop is idle. When a "nothingleft" message closes, OnClose sends the player to the map
 * of the current node.
 */
#include "ui/UiOk.h"

#include "core/EventLoop.h"
#include "core/State.h"
#include "scene/Scene.h"
#include "ui/MessageText.h"

#include <cstdio>
#include <strings.h>

CUiOk::CUiOk() = default;

CUiOk::~CUiOk() = default;

// Taken down with the other scenes, the message goes where they go.
void CUiOk::OnClose() {
    if (!m_pOwnerScene || strcasecmp(m_pOwnerScene->GetArgument(), "nothingleft") != 0)
        return;
    if (!g_pEventLoop || !g_pState)
        return;
    char line[64];
    // The node number is formatted into the script line, so the scene opened matches the node the
    // state holds.
    std::snprintf(line, sizeof line, "scene change map_node%d", int(g_pState->GetNode()));
    g_pEventLoop->RunScript(line, nullptr);
}

void CUiOk::Init(const char* name, CScene* scene) {
    CPuzzle::Init(name, scene);
    m_rcMessage = FindMessageRect(scene);
    if (scene && scene->GetArgument()[0])
        CopyInterfaceText(m_szMessage, sizeof m_szMessage, scene->GetArgument());
}

void CUiOk::Render() {
    QueueMessage(m_pOwnerScene, m_rcMessage, m_szMessage);
}

void CUiOk::OnChar(int key) {
    if (MainLoopIdle() && g_pEventLoop && (key == 27 || key == 13))
        g_pEventLoop->RunScript("scene close", nullptr);
}
