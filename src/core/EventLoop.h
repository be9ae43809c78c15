#pragma once
#include "core/CommandRecord.h"

#include <deque>
#include <memory>
#include <vector>

class CObj;
class CEventLoop;

// An interpreter kept to hear the end of a command it handed over: by a tween, an animation, a fade, a
// take flight, a conversation or a tip. The interpreter empties every handle that holds it when it is
// destroyed, so a late report reaches neither a freed interpreter nor a new one made at its address.
// Everything that keeps an interpreter across frames keeps it in one of these.
class CEventLoopRef {
public:
    CEventLoopRef() = default;
    CEventLoopRef(CEventLoop* loop) { Set(loop); } // NOLINT: reads like the pointer it stands for
    CEventLoopRef(const CEventLoopRef& other) { Set(other.m_pLoop); }
    CEventLoopRef& operator=(const CEventLoopRef& other);
    CEventLoopRef& operator=(CEventLoop* loop);
    ~CEventLoopRef() { Set(nullptr); }

    operator CEventLoop*() const { return m_pLoop; }
    CEventLoop* operator->() const { return m_pLoop; }

private:
    void Set(CEventLoop* loop);

    CEventLoop* m_pLoop = nullptr;
    friend class CEventLoop;
};

// The interpreter of the script language. A line is a comma-separated list of commands, optionally
// guarded by parenthesised condition lists; the commands that pass are queued and run one at a time.
// A command either completes inside its dispatch, runs the interpreter's timer, or hands the
// interpreter to a target that reports back through EventDone.
class CEventLoop {
public:
    CEventLoop();
    virtual ~CEventLoop();
    CEventLoop(const CEventLoop&) = delete;
    CEventLoop& operator=(const CEventLoop&) = delete;

    // Queues the commands of a line. A non-null thisObject replaces the this object of every
    // command still waiting; null keeps it.
    void RunScript(const char* line, CObj* thisObject);
    // Splits one command item into words and queues it, or expands it when it names a node event.
    void AddCommand(const char* item);
    // Appends one record; null words are empty, long words are cut to their field.
    void QueueCommand(const char* verb, const char* param1 = nullptr, const char* param2 = nullptr,
                      const char* param3 = nullptr, const char* param4 = nullptr,
                      const char* param5 = nullptr, const char* param6 = nullptr,
                      const char* param7 = nullptr, const char* param8 = nullptr);
    // Queues the commands of the named node event in place of the command that named it.
    void RunNamedEvent(const char* name);

    void Update(float dt);
    void SpawnNextEvent();
    // The completion report of a command: verb and, when not null, param1 must match the running one.
    void EventDone(const char* verb, const char* arg);
    void ClearEvents();

    bool IsBusy() const;
    bool IsCurrentCommand(const char* verb, const char* a = nullptr, const char* b = nullptr) const;
    bool IsWaitingForUser() const;

    void OnMouseDown(short x, short y);
    void OnChar(int key);

    CObj* GetThisObject() const { return m_pThis; }
    void SetThisObject(CObj* object) { m_pThis = object; }
    // Every live interpreter, the private ones of dialogue lines and keyframe objects included,
    // drops the object as "this": it is about to be deleted.
    static void ForgetThisObjectEverywhere(const CObj* object);

    // The countdown of the running command, in seconds; 0 means none.
    float GetTimer() const { return m_fTimer; }
    void SetTimer(float seconds) { m_fTimer = seconds; }

    // Nested event expansions stop here, so an event that names itself cannot exhaust the stack.
    static constexpr int kMaxEventDepth = 32;

private:
    void CompleteCurrent();
    void OnQueueEmpty();
    void SkipMovie();

    bool m_bBusy = false;
    CommandRecord* m_pCurrent = nullptr;
    std::deque<std::unique_ptr<CommandRecord>> m_queue;
    float m_fTimer = 0.0f;
    CObj* m_pThis = nullptr;
    int m_nEventDepth = 0;
    // The handles that hold this interpreter; emptied when it is destroyed.
    std::vector<CEventLoopRef*> m_holders;

    friend class CEventLoopRef;
};

// The main interpreter: the first one constructed while none exists.
extern CEventLoop* g_pEventLoop;
