#pragma once
#include <functional>

class CEventLoop;
struct CommandRecord;

// A verb's handler starts a command on the interpreter that runs it. It gets a copy of the record,
// so it may clear that interpreter's queue (which frees the original) and still read its words.
// It ends the command in one of three ways: EventDone with its verb before returning, the
// interpreter's timer, or handing the interpreter to a target that reports later.
using VerbHandler = std::function<void(CEventLoop& loop, const CommandRecord& command)>;

// The handler of a verb, matched without case; empty for a verb that the table does not know.
VerbHandler FindVerbHandler(const char* verb);

// Sets the handler of a verb, replacing the built-in one; an empty handler removes the verb.
// Tests drive the interpreter with fake targets this way and call ResetVerbTable afterwards.
void SetVerbHandler(const char* verb, VerbHandler handler);
void ResetVerbTable();
