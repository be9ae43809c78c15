#include "core/EventLoop.h"

#include "core/Conditions.h"
#include "core/CoreSeams.h"
#include "core/DebugLog.h"
#include "core/NodeInfo.h"
#include "core/State.h"
#include "core/StringUtil.h"
#include "core/TextFile.h"
#include "core/VerbTable.h"
#include "core/ViewLayers.h"

#include <algorithm>
#include <cstring>
#include <vector>

CEventLoop* g_pEventLoop = nullptr;

namespace {

std::vector<CEventLoop*>& LiveInterpreters() {
    static std::vector<CEventLoop*> interpreters;
    return interpreters;
}

constexpr size_t kLineSize = 1024;
constexpr size_t kConditionSize = 260;
constexpr size_t kItemSize = 256;

// Verbs and keywords are compared without regard to case.
bool SameWord(const char* a, const char* b) {
    return EqualNoCase(a, b);
}

// A null word is an empty one.
const char* OrEmpty(const char* word) {
    return word ? word : "";
}

// The text of one guard: what follows its "(" up to the next ")", possibly over several items of the
// line. A guard longer than its buffer cannot be read as written, so it counts as false, like any
// condition that cannot be evaluated.
class ConditionText {
public:
    // Both return true when the piece closed the guard.
    bool Start(const char* afterParen) {
        m_text[0] = 0;
        m_cut = false;
        return Add(afterParen);
    }
    bool Continue(const char* item) {
        Add(",");
        return Add(item);
    }
    bool Evaluate() const {
        if (m_cut) {
            DebugLog("condition too long: %s", m_text);
            return false;
        }
        return EvaluateConditionList(m_text);
    }

private:
    bool Add(const char* piece) {
        const char* close = std::strchr(piece, ')');
        size_t length = close ? size_t(close - piece) : std::strlen(piece);
        size_t used = std::strlen(m_text);
        size_t room = sizeof m_text - 1 - used;
        if (length > room) {
            length = room;
            m_cut = true;
        }
        std::memcpy(m_text + used, piece, length);
        m_text[used + length] = 0;
        return close != nullptr;
    }

    char m_text[kConditionSize] = {};
    bool m_cut = false;
};

} // namespace

CEventLoop::CEventLoop() {
    if (!g_pEventLoop)
        g_pEventLoop = this;
    LiveInterpreters().push_back(this);
}

CEventLoopRef& CEventLoopRef::operator=(const CEventLoopRef& other) {
    Set(other.m_pLoop);
    return *this;
}

CEventLoopRef& CEventLoopRef::operator=(CEventLoop* loop) {
    Set(loop);
    return *this;
}

void CEventLoopRef::Set(CEventLoop* loop) {
    if (loop == m_pLoop)
        return;
    if (m_pLoop)
        std::erase(m_pLoop->m_holders, this);
    m_pLoop = loop;
    if (m_pLoop)
        m_pLoop->m_holders.push_back(this);
}

CEventLoop::~CEventLoop() {
    for (CEventLoopRef* holder : m_holders)
        holder->m_pLoop = nullptr;
    m_holders.clear();
    ClearEvents();
    auto& live = LiveInterpreters();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (g_pEventLoop == this)
        g_pEventLoop = nullptr;
}

void CEventLoop::ForgetThisObjectEverywhere(const CObj* object) {
    for (CEventLoop* loop : LiveInterpreters())
        if (loop->m_pThis == object)
            loop->m_pThis = nullptr;
}

void CEventLoop::RunScript(const char* line, CObj* thisObject) {
    if (thisObject)
        m_pThis = thisObject;
    if (!line)
        return;

    char copy[kLineSize];
    CopyBounded(copy, sizeof copy, line);
    if (std::strlen(line) >= sizeof copy)
        DebugLog("script line too long, cut: %s", copy);

    bool guard = true;
    bool collecting = false;
    ConditionText condition;

    // Commas are found by hand rather than with strtok: conditions and expanded events split strings
    // of their own while this line is still being walked.
    char* item = copy;
    while (item) {
        char* comma = std::strchr(item, ',');
        if (comma)
            *comma = 0;
        if (*item) {
            if (collecting) {
                if (condition.Continue(item)) {
                    guard = condition.Evaluate();
                    collecting = false;
                }
            } else if (const char* open = std::strchr(item, '(')) {
                if (condition.Start(open + 1))
                    guard = condition.Evaluate();
                else
                    collecting = true;
            } else if (guard) {
                AddCommand(item);
            }
        }
        item = comma ? comma + 1 : nullptr;
    }
}

void CEventLoop::AddCommand(const char* item) {
    char text[kItemSize];
    CopyBounded(text, sizeof text, OrEmpty(item));

    CommandRecord words;
    SplitFields(text, " ", words.verb, words.param1, words.param2, words.param3, words.param4, words.param5,
                words.param6, words.param7, words.param8);
    if (!words.verb[0])
        return;
    DebugLog("add event: %s %s", words.verb, words.param1);

    if (SameWord(words.verb, "event") && !SameWord(words.param1, "scene")) {
        RunNamedEvent(words.param1);
        return;
    }
    QueueCommand(words.verb, words.param1, words.param2, words.param3, words.param4, words.param5,
                 words.param6, words.param7, words.param8);
}

void CEventLoop::QueueCommand(const char* verb, const char* param1, const char* param2, const char* param3,
                              const char* param4, const char* param5, const char* param6, const char* param7,
                              const char* param8) {
    auto record = std::make_unique<CommandRecord>();
    CopyBounded(record->verb, sizeof record->verb, OrEmpty(verb));
    CopyBounded(record->param1, sizeof record->param1, OrEmpty(param1));
    CopyBounded(record->param2, sizeof record->param2, OrEmpty(param2));
    CopyBounded(record->param3, sizeof record->param3, OrEmpty(param3));
    CopyBounded(record->param4, sizeof record->param4, OrEmpty(param4));
    CopyBounded(record->param5, sizeof record->param5, OrEmpty(param5));
    CopyBounded(record->param6, sizeof record->param6, OrEmpty(param6));
    CopyBounded(record->param7, sizeof record->param7, OrEmpty(param7));
    CopyBounded(record->param8, sizeof record->param8, OrEmpty(param8));
    m_queue.push_back(std::move(record));
}

void CEventLoop::RunNamedEvent(const char* name) {
    if (m_nEventDepth >= kMaxEventDepth) {
        DebugLog("event %s nested too deep, not expanded", name ? name : "");
        return;
    }
    char script[kLineSize] = {};
    if (g_pNodeInfo && name)
        g_pNodeInfo->GetNodeEvent(name, script);
    ++m_nEventDepth;
    RunScript(script, nullptr);
    --m_nEventDepth;
}

void CEventLoop::Update(float dt) {
    if (!m_bBusy) {
        if (!m_queue.empty())
            SpawnNextEvent();
        return;
    }
    if (m_fTimer <= 0.0f || !m_pCurrent)
        return;
    m_fTimer -= dt;
    if (m_fTimer > 0.0f)
        return;
    m_fTimer = 0.0f;
    char verb[sizeof m_pCurrent->verb];
    char param1[sizeof m_pCurrent->param1];
    CopyBounded(verb, sizeof verb, m_pCurrent->verb);
    CopyBounded(param1, sizeof param1, m_pCurrent->param1);
    EventDone(verb, param1);
}

void CEventLoop::SpawnNextEvent() {
    if (m_queue.empty())
        return;
    m_bBusy = true;
    m_pCurrent = m_queue.front().get();

    // The handler works on a copy: a command may clear this queue (a dialog's "action player" does),
    // which frees the record while the handler still reads its words.
    const CommandRecord command = *m_pCurrent;
    DebugLog("SpawnNextEvent%s: %s %s %s %s %s %s %s %s %s", this == g_pEventLoop ? "" : " (private)",
             command.verb, command.param1, command.param2, command.param3, command.param4, command.param5,
             command.param6, command.param7, command.param8);
    if (VerbHandler handler = FindVerbHandler(command.verb))
        handler(*this, command);
    else
        EventDone(command.verb, nullptr);
}

void CEventLoop::EventDone(const char* verb, const char* arg) {
    if (!verb)
        return;
    DebugLog("event done: %s current event: %s", verb, m_pCurrent ? m_pCurrent->verb : "");
    if (!m_bBusy || !m_pCurrent)
        return;
    if (!SameWord(verb, m_pCurrent->verb))
        return;
    if (arg && !SameWord(arg, m_pCurrent->param1))
        return;
    CompleteCurrent();
}

void CEventLoop::CompleteCurrent() {
    if (SameWord(m_pCurrent->verb, "scene"))
        m_pThis = nullptr;
    m_queue.pop_front();
    m_pCurrent = nullptr;
    m_bBusy = false;
    // A countdown belongs to the command that set it: a skipped movie that reports its end before
    // the skip timer runs out must not leave the timer to complete the next command.
    m_fTimer = 0.0f;

    if (!m_queue.empty()) {
        // Fades and waits chain within the same call, so a fade out followed by a fade in shows no
        // frame at full black between them.
        const char* next = m_queue.front()->verb;
        if (SameWord(next, "fade") || SameWord(next, "waitfor"))
            SpawnNextEvent();
        return;
    }
    OnQueueEmpty();
}

void CEventLoop::OnQueueEmpty() {
    if (this == g_pEventLoop) {
        if (g_pNodeInfo) {
            g_pNodeInfo->UpdateJournal();
            g_pNodeInfo->OnQueueEmpty();
        }
        if (g_pState)
            g_pState->SaveProfile();
    }
    m_pThis = nullptr;
}

void CEventLoop::ClearEvents() {
    m_queue.clear();
    m_bBusy = false;
    m_pCurrent = nullptr;
    m_fTimer = 0.0f;
    m_pThis = nullptr;
}

bool CEventLoop::IsBusy() const {
    return m_bBusy || !m_queue.empty();
}

bool CEventLoop::IsCurrentCommand(const char* verb, const char* a, const char* b) const {
    if (!m_bBusy || !m_pCurrent || !verb)
        return false;
    return SameWord(m_pCurrent->verb, verb) && (!a || SameWord(m_pCurrent->param1, a)) &&
           (!b || SameWord(m_pCurrent->param2, b));
}

bool CEventLoop::IsWaitingForUser() const {
    if (!m_bBusy)
        return false;
    const IScriptTutorial* tutorial = ScriptTutorial();
    if (m_pCurrent && SameWord(m_pCurrent->verb, "tutorial") && tutorial && tutorial->IsInputAllowed())
        return true;
    const IScriptDialogue* dialogue = ScriptDialogue();
    return m_queue.size() == 1 && SameWord(m_queue.front()->verb, "conv") && dialogue &&
           dialogue->WaitsInTextMode();
}

void CEventLoop::OnMouseDown(short x, short y) {
    // The boxes hear the click also while this interpreter is idle: a conversation or a tip that a
    // private interpreter started (a dialogue line's script) reports to that one, and nothing else could
    // end it. Each receiver may run script that clears this queue, so the running command is looked at
    // afresh after every call out.
    const bool busy = m_bBusy;
    if (IScriptDialogue* dialogue = ScriptDialogue())
        dialogue->OnBusyClick(x, y);
    if (IScriptTutorial* tutorial = ScriptTutorial())
        tutorial->OnBusyClick(x, y);
    if (!busy)
        return;
    if (IScriptInventory* bar = ScriptInventory())
        bar->OnBusyClick(x, y);

    const IScriptScenes* scenes = ScriptScenes();
    if (IsCurrentCommand("movie") && m_fTimer == 0.0f && scenes &&
        scenes->IsOnMovieSkipButton(g_MouseX, g_MouseY)) {
        SkipMovie();
        return;
    }
    if (IsCurrentCommand("wait", nullptr, "click"))
        m_fTimer = 0.001f;
}

void CEventLoop::OnChar(int key) {
    if (key != 27 && key != ' ')
        return;
    if (IsBusy() && IsCurrentCommand("movie") && m_fTimer == 0.0f)
        SkipMovie();
}

void CEventLoop::SkipMovie() {
    m_fTimer = 0.25f;
    if (IScriptScenes* scenes = ScriptScenes())
        scenes->SetMusicRestart(true);
}
