// Script verbs of the screen: fades of the screen and of objects, the letterbox, shaking, hints, the
// gamma level and full-screen movies.
#include "app/CommandWords.h"
#include "core/CommandRecord.h"
#include "core/DebugLog.h"
#include "core/EventLoop.h"
#include "core/State.h"
#include "core/ViewLayers.h"
#include "platform/Display.h"
#include "scene/Obj.h"
#include "scene/Puzzle.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"
#include "ui/Interface.h"

#include <algorithm>

namespace {

constexpr float kScreenFadeRate = 750.0f; // alpha units per second
constexpr int16_t kFadeToBlack = 1;
constexpr int16_t kFadeFromBlack = 2;

CEventLoop* Listener(CEventLoop& loop, bool waits) {
    return waits ? &loop : nullptr;
}

// "fade" in|out ["null" [alpha]]: the interface's full-screen fade, told to this interpreter in both
// forms. Without a second word a fade that would change nothing is skipped; "null" forces it.
Ends ScreenFade(CEventLoop& loop, const CommandRecord& c, bool waits) {
    if (!g_pInterface)
        return Missing(c, "interface");
    const bool in = IsWord(c.param1, "in");
    const bool forced = c.param2[0] != 0;
    if (!forced) {
        const int mode = g_pInterface->m_nFadeMode;
        const int alpha = int(g_pInterface->m_fFadeAlpha);
        if (in && mode == 0)
            return Ends::Now;
        if (!in && mode != 0 && alpha == 255)
            return Ends::Now;
    }
    g_pInterface->StartFade(in ? kFadeFromBlack : kFadeToBlack, &loop, kScreenFadeRate);
    if (forced && IsGiven(c.param3))
        g_pInterface->m_fFadeAlpha = float(std::clamp(WordInt(c.param3), 0, 255));
    return waits ? Ends::Later : Ends::Now;
}

// "fade" reads its words three ways: "white" or "black" colours the screen fade; "in" or "out" with no
// second word or with "null" fades the screen, and with any other second word fades that object in or
// out; anything else names an object to fade to an alpha over seconds.
Ends Fade(CEventLoop& loop, const CommandRecord& c, bool waits) {
    if (IsWord(c.param1, "white") || IsWord(c.param1, "black")) {
        if (!g_pInterface)
            return Missing(c, "interface");
        g_pInterface->m_bFadeWhite = IsWord(c.param1, "white");
        return Ends::Now;
    }
    const bool inOrOut = IsWord(c.param1, "in") || IsWord(c.param1, "out");
    if (inOrOut && (!c.param2[0] || IsWord(c.param2, "null")))
        return ScreenFade(loop, c, waits);
    if (inOrOut) {
        CObj* object = FindObjectOrThis(loop, c.param2);
        if (!object)
            return Ends::Now;
        if (IsWord(c.param1, "in"))
            object->FadeIn(Listener(loop, waits));
        else
            object->FadeOut(Listener(loop, waits));
        return Ends::Later;
    }
    if (IsWord(c.param2, "in") || IsWord(c.param2, "out")) {
        DebugLog("fade %s %s: \"in\" and \"out\" come first", c.param1, c.param2);
        return Ends::Now;
    }
    CObj* object = FindObjectOrThis(loop, c.param1);
    if (!object)
        return Ends::Now;
    object->FadeTo(Listener(loop, waits), WordFloat(c.param2), WordFloat(c.param3));
    return Ends::Later;
}

// "letterbox" in|out slide the bars and report; on|off set them at once.
Ends Letterbox(CEventLoop& loop, const CommandRecord& c, bool waits) {
    if (!g_pInterface)
        return Missing(c, "interface");
    if (IsWord(c.param1, "in") || IsWord(c.param1, "out")) {
        g_pInterface->SetLetterboxListener(IsWord(c.param1, "in") ? 1 : 3, Listener(loop, waits));
        return Ends::Later;
    }
    if (IsWord(c.param1, "on"))
        g_pInterface->SetLetterbox(2);
    else if (IsWord(c.param1, "off"))
        g_pInterface->SetLetterbox(0);
    return Ends::Now;
}

// "shake" seconds amplitude ["all"]: the first scene to stop shaking reports to the main interpreter.
Ends Shake(CEventLoop& loop, const CommandRecord& c, bool waits) {
    if (!g_pCurrentScene)
        return Ends::Now;
    const float seconds = WordFloat(c.param1);
    const float amplitude = WordFloat(c.param2);
    if (IsWord(c.param3, "all") && g_pSceneManager) {
        for (size_t i = 0; i < g_pSceneManager->GetSceneCount(); ++i)
            g_pSceneManager->GetScene(i)->StartShake(seconds, amplitude);
    } else {
        g_pCurrentScene->StartShake(seconds, amplitude);
    }
    if (waits)
        NoteMainOnlyReport(loop, c);
    return Ends::Later;
}

// "hint" reset | hog | object [item]
Ends Hint(CEventLoop&, const CommandRecord& c) {
    if (IsWord(c.param1, "reset")) {
        EmptyMeter(Meter::Hint);
    } else if (g_pCurrentScene) {
        CObj* target = nullptr;
        if (IsWord(c.param1, "hog"))
            target = g_pCurrentScene->GetPuzzle() ? g_pCurrentScene->GetPuzzle()->GetHintObject() : nullptr;
        else
            target = FindSceneObject(c.param1);
        if (target)
            g_pCurrentScene->ShowHint(target, c.param2);
    }
    if (g_pCurrentScene)
        ResetSceneViewLayer(g_pCurrentScene->FindObject("_border") != nullptr);
    return Ends::Now;
}

Ends Gamma(CEventLoop&, const CommandRecord&) {
    if (g_pState)
        AppApplyGamma(g_pState->m_options.gammaLevel);
    return Ends::Now;
}

// "movie" name ["noskip"]: the scene manager fades to black and plays it in a scene of its own; the
// movie player reads "noskip" from the running command.
Ends Movie(CEventLoop& loop, const CommandRecord& c) {
    if (!g_pSceneManager)
        return Missing(c, "scene manager");
    if (!IsGiven(c.param1)) {
        DebugLog("movie: no name, done at once");
        return Ends::Now;
    }
    NoteMainOnlyReport(loop, c);
    g_pSceneManager->ChangeScene(nullptr, c.param1);
    return Ends::Later;
}

} // namespace

void AddPresentationVerbs(const VerbAdder& verbs) {
    verbs.AddPair("fade", Fade);
    verbs.AddPair("letterbox", Letterbox);
    verbs.AddPair("shake", Shake);
    verbs.Add("hint", Hint);
    verbs.Add("gamma", Gamma);
    verbs.Add("movie", Movie);
}
