#pragma once
#include "core/VerbTable.h"

#include <cstdint>
#include <functional>

class CEventLoop;
class CObj;
struct CommandRecord;

// Helpers every group of script verbs shares: reading words, finding objects, and how a handler
// says whether its command is done.

// A handler's command either completed in the call (Now) or was handed to a target that reports
// later (Later). A handler whose target may already have reported inside the call returns Later, so
// that no second completion reaches the command that has taken its place.
enum class Ends { Now, Later };

using CommandFn = std::function<Ends(CEventLoop& loop, const CommandRecord& command)>;
// For a verb with an "a" form: waits is false in the "a" form, which completes at once whatever the
// handler returns.
using PairedCommandFn = std::function<Ends(CEventLoop& loop, const CommandRecord& command, bool waits)>;

// Fills the verb table.
class VerbAdder {
public:
    explicit VerbAdder(std::function<void(const char* verb, VerbHandler handler)> add)
        : m_add(std::move(add)) {}
    void Add(const char* verb, CommandFn handler) const;
    // Adds the verb and the verb with a trailing "a".
    void AddPair(const char* verb, PairedCommandFn handler) const;

private:
    std::function<void(const char*, VerbHandler)> m_add;
};

// The verbs of each group.
void AddObjectVerbs(const VerbAdder& verbs);
void AddPresentationVerbs(const VerbAdder& verbs);
void AddSceneVerbs(const VerbAdder& verbs);
void AddStateVerbs(const VerbAdder& verbs);

// A word is given unless it is empty or "null".
bool IsGiven(const char* word);
// Keywords ignore case.
bool IsWord(const char* word, const char* keyword);
// Leading numbers, 0 when there is none.
int WordInt(const char* word);
// A word that is no finite float counts as 0, with a log line.
float WordFloat(const char* word);

// The n-th object of the current scene whose name contains the word, else whose default label equals
// it; null without a current scene or when the word is not given.
CObj* FindSceneObject(const char* word, int16_t n = 0, int32_t tag = 0);
// As FindSceneObject, but "this" stands for the interpreter's this object when it has one.
CObj* FindObjectOrThis(const CEventLoop& loop, const char* word);

// The inventory bar's hint and skip meters.
enum class Meter { Hint, Skip };
void EmptyMeter(Meter meter);

// Logs that the command's target does not exist; the command then completes at once.
Ends Missing(const CommandRecord& command, const char* target);
// Scenes, the dialogue box, the tutorial and video objects report only to the main interpreter: a
// private interpreter that runs such a command waits until its queue is cleared.
void NoteMainOnlyReport(const CEventLoop& loop, const CommandRecord& command);
