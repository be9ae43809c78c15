#include "ui/UiYesNo.h"

#include "core/EventLoop.h"
#include "core/State.h"
#include "scene/Scene.h"
#include "ui/MessageText.h"

#include <strings.h>

namespace {

// What answers run, by the question's key. "below" is a command handed at once to the overlay the question
// was opened above: the answer then holds even if the game ends while the question fades out. A null
// script or command does nothing; "tips" sets the tutorial's tips on (1) or off (0) first, -1 leaves them.
struct Answer {
    int tips;
    const char* script;
    const char* below = nullptr;
};
struct Question {
    const char* key;
    Answer yes;
    Answer no;
};

const char kClose[] = "scene close";

// clang-format off: one question a line
const Question kQuestions[] = {
    {"confirmquit", {-1, "fade out, quit"}, {-1, kClose}},
    {"confirmdel", {-1, kClose, "confirmdel"}, {-1, kClose}},
    {"confirmreset", {-1, kClose, "confirmdel"}, {-1, kClose}},
    {"nohintskip", {-1, "scene close, wait .5, skip"}, {-1, kClose}},
    {"asktutorial", {1, "scene close, wait .5, tutorial intro"}, {0, kClose}},
    {"skip_tut", {0, kClose}, {1, kClose}},
};
// clang-format on
const Answer kOtherYes{-1, nullptr};
const Answer kOtherNo{-1, kClose};

const Answer& AnswerFor(const char* key, bool yes) {
    for (const Question& question : kQuestions)
        if (strcasecmp(question.key, key) == 0)
            return yes ? question.yes : question.no;
    return yes ? kOtherYes : kOtherNo;
}

} // namespace

CUiYesNo::CUiYesNo() = default;

CUiYesNo::~CUiYesNo() = default;

void CUiYesNo::Init(const char* name, CScene* scene) {
    CPuzzle::Init(name, scene);
    m_rcMessage = FindMessageRect(scene);
    CopyInterfaceText(m_szMessage, sizeof m_szMessage, scene ? scene->GetArgument() : "");
}

void CUiYesNo::Render() {
    QueueMessage(m_pOwnerScene, m_rcMessage, m_szMessage);
}

void CUiYesNo::OnChar(int key) {
    if (!MainLoopIdle())
        return;
    if (key == 27)
        OnCommand("no", "");
    else if (key == 13)
        OnCommand("yes", "");
}

void CUiYesNo::OnCommand(const char* command, const char*) {
    if (!command || !m_pOwnerScene)
        return;
    const bool yes = strcasecmp(command, "yes") == 0;
    if (!yes && strcasecmp(command, "no") != 0)
        return;
    m_bAnswered = true;
    const Answer& answer = AnswerFor(m_pOwnerScene->GetArgument(), yes);
    if (answer.tips >= 0 && g_pState)
        g_pState->SetTutorialOff(answer.tips == 0);
    if (CPuzzle* below = answer.below ? GetOverlayBelow() : nullptr)
        below->OnCommand(answer.below, "");
    if (answer.script && g_pEventLoop)
        g_pEventLoop->RunScript(answer.script, nullptr);
}
