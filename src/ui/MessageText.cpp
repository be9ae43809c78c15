/*
 * Helpers shared by the message and question dialogs: they find the text box, copy an interface
 * text into a fixed buffer, queue that text for drawing and test whether the event loop is idle.
 */
#include "ui/MessageText.h"

#include "core/EventLoop.h"
#include "core/StringUtil.h"
#include "scene/Obj.h"
#include "scene/Scene.h"
#include "ui/Interface.h"

#include <string>

namespace {
constexpr int kMessageFont = 4;
constexpr uint32_t kMessageColour = 0xffc3a464;
constexpr int kMessageFormat = 0x100005;
} // namespace

RECT FindMessageRect(CScene* scene) {
    CObj* back = scene ? scene->FindObject("message_back") : nullptr;
    return back ? back->m_rcHit : RECT{};
}

void CopyInterfaceText(char* out, size_t outSize, const char* key) {
    std::string text;
    if (g_pInterface)
        g_pInterface->GetInterfaceText(key, text);
    CopyBounded(out, outSize, text);
}

// Only the first character is read to skip an empty message, so message must not be null.
void QueueMessage(CScene* scene, const RECT& rect, const char* message) {
    if (scene && message[0])
        scene->GetTextManager().AddText(kMessageFont, rect, kMessageColour, message, scene->GetAlpha(),
                                        kMessageFormat);
}

bool MainLoopIdle() {
    return !g_pEventLoop || !g_pEventLoop->IsBusy();
}
